#pragma once

#include "platform/LoginItem.h"

#include <optional>
#include <string>

namespace corvane {

namespace platform::sim {

// A login item the test inspects: registering makes it enabled (or, while approval is
// required, waiting for approval); each call can be made to fail once with a message.
class SimulatedLoginItem final : public LoginItem {
public:
    LoginItemStatus status() override { return status_; }
    Status registerItem() override;
    Status unregisterItem() override;

    void setStatus(LoginItemStatus status) { status_ = status; }
    // Registrations stay waiting for the user's approval.
    void setRequiresApproval(bool required) { requiresApproval_ = required; }
    // The next registration or removal fails with the message and changes nothing.
    void failNext(std::string message) { failure_ = std::move(message); }

private:
    LoginItemStatus status_ = LoginItemStatus::notRegistered;
    bool requiresApproval_ = false;
    std::optional<std::string> failure_;
};

} // namespace platform::sim

} // namespace corvane
