#include "platform/host/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

namespace corvane {

namespace platform::host {

namespace {

// The write end of the installed instance's pipe; read by the handler only.
volatile std::sig_atomic_t writeEnd = -1;

extern "C" void onSignal(int signal) {
    int savedErrno = errno;
    auto byte = static_cast<unsigned char>(signal);
    // Non-blocking: with the pipe full a signal is already on its way.
    [[maybe_unused]] auto written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> received, QObject* parent)
    : QObject(parent), received_(std::move(received)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    writeEnd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        if (::read(pipe_[0], &byte, 1) != 1) {
            return;
        }
        restore();
        notifier_->setEnabled(false);
        if (received_) {
            received_(byte);
        }
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A signal the process was started to ignore (SIGINT for a background job) stays ignored.
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        ::sigaction(handled[i], nullptr, &previous_[i]);
        if (previous_[i].sa_handler != SIG_IGN) {
            ::sigaction(handled[i], &action, nullptr);
        }
    }
    installed_ = true;
}

TerminationSignals::~TerminationSignals() {
    restore();
    writeEnd = -1;
    delete notifier_;
    for (int fd : pipe_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void TerminationSignals::restore() {
    if (!installed_) {
        return;
    }
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        ::sigaction(handled[i], &previous_[i], nullptr);
    }
    installed_ = false;
}

} // namespace platform::host

} // namespace corvane
