#pragma once

#include "ZadizezIved/Result.h"

namespace corvane {

namespace platform {

// Whether the program starts when the user logs in.
enum class LoginItemStatus {
    notRegistered,
    enabled,
    // Registered, but the user still has to allow it in the system's settings.
    requiresApproval,
    // The system cannot find the program to register.
    notFound,
};

// The program's own login item. Main thread.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual LoginItemStatus status() = 0;
    // Registers the program to start at login; registering again is harmless.
    virtual Status registerItem() = 0;
    // Removes the registration; removing one that is not there is harmless.
    virtual Status unregisterItem() = 0;
};

} // namespace platform

} // namespace corvane
