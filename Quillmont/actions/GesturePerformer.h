#pragma once

#include "Quillmont/actions/ActionKind.h"
#include "platform/MultitouchDevice.h"
#include "platform/Workspace.h"

#include <optional>
#include <string>

namespace corvane {

class ActionFeedback;
class KeyPoster;
class Store;
struct Action;

namespace platform {
class Accessibility;
class Diagnostics;
struct Services;
}

// The one door through which a recognized gesture becomes an action: the store's gates, the
// five-finger pinch and spread over the search panel or a pushed-aside desktop, choosing the
// record, restoring saved layouts, the label for the badge and haptics, and handing the record
// to the action runner. Main thread.
class GesturePerformer {
public:
    GesturePerformer(Store& store, const platform::Services& services, KeyPoster& keys, ActionFeedback& feedback);
    GesturePerformer(const GesturePerformer&) = delete;
    GesturePerformer& operator=(const GesturePerformer&) = delete;

    void perform(const std::string& trigger, std::optional<ActionKind> systemPinch,
                 std::optional<platform::MultitouchDevice> touchingDevice, bool global);

    // The label reported for a record of this kind.
    std::string label(const Action& action, ActionKind kind);

private:
    // A five-finger pinch or spread while the search or apps panel shows; true when handled.
    bool handledBySearchPanel(const std::string& trigger);
    void restoreLayout(const Action& action);

    Store& store_;
    platform::Workspace& workspace_;
    platform::Accessibility& accessibility_;
    platform::Diagnostics& diagnostics_;
    KeyPoster& keys_;
    ActionFeedback& feedback_;
};

} // namespace corvane
