/*
 * Tests TerminationSignals on the process's real signal handlers. Each test first pins the
 * handlers with ScopedHandler, then builds the object under test and reads the handlers back
 * through currentHandler. The first raises a signal inside the running Qt event loop, which the
 * callback ends; the second checks which handlers are left alone.
 */
#include "platform/host/TerminationSignals.h"
#include "support/QtApplication.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace corvane {

namespace {

// A null new action makes sigaction report the current one without changing it.
sighandler_t currentHandler(int signal) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// Sets the signal's handler for the test's length, whatever the test runner left.
class ScopedHandler {
public:
    ScopedHandler(int signal, sighandler_t handler) : signal_(signal) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, &previous_);
    }
    ~ScopedHandler() { ::sigaction(signal_, &previous_, nullptr); }

private:
    int signal_;
    struct sigaction previous_ {};
};

} // namespace

TEST(TerminationSignals, ASignalRunsTheCallbackOnTheEventLoopOnceAndGivesBackTheHandlers) {
    ensureQtApplication();
    ScopedHandler interrupt(SIGINT, SIG_DFL);
    ScopedHandler terminate(SIGTERM, SIG_DFL);
    ScopedHandler hangUp(SIGHUP, SIG_DFL);
    ScopedHandler quit(SIGQUIT, SIG_DFL);
    // A closed terminal (SIGHUP) and SIGQUIT shut down as cleanly as Ctrl+C and a kill.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        std::vector<int> received;
        {
            platform::host::TerminationSignals termination([&](int number) {
                received.push_back(number);
                QCoreApplication::quit();
            });
            EXPECT_NE(currentHandler(signal), SIG_DFL);
            // Queued before exec, so the signal is raised from within the running loop; the quit
            // in the callback is what lets exec return.
            QTimer::singleShot(0, [signal] { ::raise(signal); });
            EXPECT_EQ(QCoreApplication::exec(), 0);
            EXPECT_EQ(received, std::vector<int>{signal});
            // A second signal would end a shutdown that hangs, the usual way.
            for (int each : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) EXPECT_EQ(currentHandler(each), SIG_DFL) << each;
        }
        EXPECT_EQ(currentHandler(signal), SIG_DFL);
    }
}

TEST(TerminationSignals, ASignalTheProcessIgnoresStaysIgnored) {
    ensureQtApplication();
    ScopedHandler interrupt(SIGINT, SIG_IGN);
    ScopedHandler terminate(SIGTERM, SIG_DFL);
    // nohup's.
    ScopedHandler hangUp(SIGHUP, SIG_IGN);
    // Built after the ScopedHandlers, so it is destroyed before they put the runner's handlers
    // back.
    platform::host::TerminationSignals termination([](int) {});
    EXPECT_EQ(currentHandler(SIGINT), SIG_IGN);
    EXPECT_EQ(currentHandler(SIGHUP), SIG_IGN);
    // SIGTERM was at its default, so the two ignored signals do not keep it from being handled.
    EXPECT_NE(currentHandler(SIGTERM), SIG_DFL);
}

} // namespace corvane
