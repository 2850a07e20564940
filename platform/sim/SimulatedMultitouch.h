#pragma once

#include "platform/MultitouchFramework.h"
#include "platform/sim/SimulatedTrackpad.h"

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace corvane {

namespace platform::sim {

// The simulated desktop's multitouch framework: its trackpads, what the program registered and
// started on them, and the failures tests inject (a framework that does not load, a missing
// function, a device list that cannot be made). Thread-safe: frames may be fed on any thread
// while the main thread starts and stops devices.
class SimulatedMultitouch final : public MultitouchFramework {
public:
    static constexpr std::string_view frameworkPath =
        "/System/Library/PrivateFrameworks/MultitouchSupport.framework/MultitouchSupport";

    // A new trackpad, appended to the device list.
    SimulatedTrackpad& addTrackpad(bool builtIn);
    // Appends a null entry to the device list.
    void addNullEntry();

    void setLoadable(bool loadable);
    // Makes the named function (e.g. "MTDeviceStop") missing from, or present in, the framework.
    void removeFunction(std::string name);
    void restoreFunction(const std::string& name);
    // Makes "MTDeviceCreateList" answer no list.
    void setDeviceListAvailable(bool available);

    // The program's calls, in order: "load <path>", "MTDeviceCreateList",
    // "MTRegisterContactFrameCallback <n>", "MTDeviceStart <n> <mode>",
    // "MTUnregisterContactFrameCallback <n>", "MTDeviceStop <n>" (n: the trackpad's number).
    std::vector<std::string> calls() const;
    void clearCalls();
    bool isStarted(const SimulatedTrackpad& trackpad) const;
    std::size_t callbackCount(const SimulatedTrackpad& trackpad) const;

    bool load(std::string_view path) override;
    std::optional<CreateListFunction> deviceCreateList() override;
    std::optional<CallbackFunction> registerContactFrameCallback() override;
    std::optional<CallbackFunction> unregisterContactFrameCallback() override;
    std::optional<StartFunction> deviceStart() override;
    std::optional<StopFunction> deviceStop() override;
    std::optional<IsBuiltInFunction> deviceIsBuiltIn() override;

private:
    friend class SimulatedTrackpad;

    struct DeviceState {
        std::vector<ContactFrameCallback> callbacks;
        bool started = false;
        std::int32_t frameNumber = 0;
    };

    bool available(const char* function) const;
    // The trackpad behind a device reference handed out by this framework, or null.
    const SimulatedTrackpad* trackpad(MultitouchDevice device) const;
    std::string label(MultitouchDevice device) const;
    void record(std::string call);
    int deliver(const SimulatedTrackpad& trackpad, const void* records, std::int32_t count, double timestamp);

    mutable std::mutex mutex_;
    std::deque<SimulatedTrackpad> trackpads_;
    std::vector<const SimulatedTrackpad*> list_;
    std::map<const SimulatedTrackpad*, DeviceState> states_;
    std::set<std::string, std::less<>> missing_;
    bool loadable_ = true;
    bool loaded_ = false;
    bool listAvailable_ = true;
    std::vector<std::string> calls_;
};

} // namespace platform::sim

} // namespace corvane
