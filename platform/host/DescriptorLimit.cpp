/*
 * Lifts the soft descriptor limit to the hard one, which an unprivileged process may do, and
 * reports a failed system call with its errno text.
 */
#include "platform/host/DescriptorLimit.h"

#include <sys/resource.h>
#include <cerrno>
#include <cstring>
#include <string>

namespace corvane {

namespace platform::host {

Status raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return Error{std::string("The descriptor limit cannot be read (") + std::strerror(errno) + ")."};
    if (limit.rlim_cur == limit.rlim_max) return Ok{};
    // Only the soft limit changes; the hard one goes back as read.
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return Error{std::string("The descriptor limit cannot be raised (") + std::strerror(errno) + ")."};
    return Ok{};
}

} // namespace platform::host

} // namespace corvane
