#pragma once

#include "ZadizezIved/Result.h"

namespace corvane {

namespace platform::host {

// Raises this process's soft limit on open descriptors (RLIMIT_NOFILE) to its hard limit: the
// usual soft limit of 1,024 is soon reached by a program that watches devices, X, the bus and
// local sockets at once, and the hard limit is what the system allows it. The program uses
// poll, never select, so descriptors above 1,024 are fine. An error when the limit cannot be
// read or set.
Status raiseDescriptorLimit();

} // namespace platform::host

} // namespace corvane
