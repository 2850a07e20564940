#pragma once

#include <QObject>

#include <csignal>
#include <functional>
#include <iterator>

class QSocketNotifier;

namespace corvane {

namespace platform::host {

// Turns SIGINT, SIGTERM, SIGHUP (the terminal or the session went away) and SIGQUIT into a call
// on the Qt main thread, so that Ctrl+C, a kill or a closed terminal runs the application's
// normal shutdown instead of ending it on the spot. The handler only writes the
// signal's number to a pipe (all a signal handler may safely do); the event loop reads it. Once
// one signal has arrived the previous handlers are back, so a second one ends a shutdown that
// hangs. A signal that the process was started to ignore stays ignored. One instance at a
// time; the handlers are installed while it lives. Main thread.
class TerminationSignals final : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> received, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void restore();

    std::function<void(int)> received_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    static constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction previous_[std::size(handled)]{};
    bool installed_ = false;
};

} // namespace platform::host

} // namespace corvane
