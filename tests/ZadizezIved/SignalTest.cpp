/*
 * Connects observers that append to a vector, emits, and compares what was recorded. An observer
 * stays attached only while the Connection returned by connect lives, so the tests hold each one
 * in a variable.
 */
#include "ZadizezIved/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane {

TEST(Signal, CallsObserversInOrderUntilTheyDisconnect) {
    Signal<int> signal;
    std::vector<int> calls;
    auto first = signal.connect([&](int v) { calls.push_back(v); });
    auto second = signal.connect([&](int v) { calls.push_back(10 * v); });
    signal.emit(1);
    second.disconnect();
    signal.emit(2);
    {
        // The registration moves along, so the end of this block disconnects the first observer
        // and emit(4) reaches nobody.
        Connection moved = std::move(first);
        EXPECT_FALSE(first.connected());
        EXPECT_TRUE(moved.connected());
        signal.emit(3);
    }
    signal.emit(4);
    EXPECT_EQ(calls, (std::vector<int>{1, 10, 2, 3}));
    EXPECT_EQ(signal.observerCount(), 0u);
}

TEST(Signal, ObserversMayChangeTheListWhileItEmits) {
    Signal<> signal;
    std::vector<std::string> calls;
    Connection late;
    Connection second;
    // In the first emit this disconnects second before its turn, and late, connected midway, is
    // first called by the next emit.
    auto first = signal.connect([&] {
        calls.push_back("first");
        second.disconnect();
        if (!late.connected()) late = signal.connect([&] { calls.push_back("late"); });
    });
    second = signal.connect([&] { calls.push_back("second"); });
    signal.emit();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    signal.emit();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST(Signal, ConnectionsOutliveTheirSignal) {
    auto signal = std::make_unique<Signal<>>();
    auto connection = signal->connect([] {});
    signal.reset();
    EXPECT_FALSE(connection.connected());
    connection.disconnect();
}

} // namespace corvane
