/*
 * Answers Accessibility calls out of the state of the simulated desktop, which the desktop, its
 * applications, windows and elements hold. Reads, writes, actions and hit tests first pass the
 * handle through reachable(), which yields a valid element or the error to return. A read or write
 * may then be turned down by a refusal set on the desktop; otherwise the attributes computed from
 * the live window or application answer first, and the values stored on the element come after
 * them. Attempts to write or act are noted on the desktop with their result, and the successful
 * ones also become effects.
 */
#include "platform/sim/SimulatedAccessibility.h"

#include "platform/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"

#include <array>
#include <utility>

namespace corvane {

namespace platform::sim {

namespace {

AXResult<AXValue> answer(AXValue value) { return AXResult<AXValue>{AXError::success, std::move(value)}; }

// The attribute exists but holds nothing now. This is a final answer, unlike the std::nullopt of
// standardAttribute(), which sends the lookup on to the stored values.
AXResult<AXValue> noValue() { return AXResult<AXValue>{AXError::noValue, std::nullopt}; }

AXResult<AXValue> elementOrNoValue(const SimulatedWindow* window) {
    return window ? answer(window->elementHandle()) : noValue();
}

// Used both to look up a single button and to list a window's children, so the order here is also
// the order of the buttons among the children.
constexpr std::array<std::pair<std::string_view, SimulatedWindow::Button>, 3> buttonAttributes{{
    {AXAttribute::closeButton, SimulatedWindow::Button::close},
    {AXAttribute::minimizeButton, SimulatedWindow::Button::minimize},
    {AXAttribute::zoomButton, SimulatedWindow::Button::zoom},
}};

// The zoom button has two faces: where the window supports full screen it reports the full-screen
// subrole, otherwise the zoom subrole. It leaves the switch to reach that choice; the other two
// buttons have one fixed subrole.
std::string_view buttonSubrole(const SimulatedWindow& window, SimulatedWindow::Button button) {
    switch (button) {
    case SimulatedWindow::Button::close:
        return AXAttribute::closeButton;
    case SimulatedWindow::Button::minimize:
        return AXAttribute::minimizeButton;
    case SimulatedWindow::Button::zoom:
        break;
    }
    return window.isFullScreenSupported() ? AXAttribute::fullScreenButton : AXAttribute::zoomButton;
}

std::vector<AXElement> windowElements(const SimulatedApplication& application) {
    std::vector<AXElement> elements;
    for (SimulatedWindow* window : application.windows()) {
        elements.push_back(window->elementHandle());
    }
    return elements;
}

} // namespace

bool SimulatedAccessibility::isTrusted() { return desktop_.trusted_; }

Accessibility::TrustSource SimulatedAccessibility::trustSource() { return desktop_.trustSource_; }

// Empty while trusted, even if the desktop still holds a reason.
std::string SimulatedAccessibility::untrustedReason() {
    return isTrusted() ? std::string() : desktop_.untrustedReason_;
}

// Asking never grants anything here: it returns the present trust and at most counts a prompt.
bool SimulatedAccessibility::requestTrust(bool prompt) {
    // Counts each request that would show the prompt, so two prompting calls while untrusted add
    // 2, and calls without `prompt` or with trust add 0.
    if (prompt && !desktop_.trusted_) {
        ++desktop_.trustPrompts_;
    }
    return desktop_.trusted_;
}

AXElement SimulatedAccessibility::systemWideElement() { return desktop_.systemWide_->handle(); }

// Gives a handle for any process identifier and never fails; whether an application stands behind
// it shows only when the handle is used. A running application has its own element, and other
// identifiers get a placeholder.
AXElement SimulatedAccessibility::applicationElement(std::int32_t processIdentifier) {
    if (SimulatedApplication* application = desktop_.application(processIdentifier);
        application && application->isRunning()) {
        return application->element().handle();
    }
    // One placeholder is kept for each process identifier, so asking twice for the same absent
    // process gives equal handles instead of a new element each time.
    auto& orphan = desktop_.orphanApplicationElements_[processIdentifier];
    if (!orphan) {
        SimulatedElement& element = desktop_.createElement(processIdentifier, SimulatedElement::Role::application);
        // Invalid and without an application, which reachable() reports as cannotComplete.
        element.valid_ = false;
        orphan = element.handle();
    }
    return orphan;
}

// The gate in front of the calls that need trust. On success the value is a non-null pointer to a
// valid element, so callers dereference twice: once for the optional, once for the pointer. The
// order of checks decides the error: without trust even an unknown handle answers apiDisabled, not
// illegalArgument.
AXResult<SimulatedElement*> SimulatedAccessibility::reachable(AXElement handle) {
    if (!desktop_.trusted_) {
        return {AXError::apiDisabled, std::nullopt};
    }
    SimulatedElement* element = desktop_.element(handle);
    if (!element) {
        return {AXError::illegalArgument, std::nullopt};
    }
    if (!element->isValid()) {
        // Tells a process that cannot be talked to from an element that went away: an invalid
        // application element with no application behind it gives cannotComplete, any other
        // invalid element gives invalidUIElement.
        bool application = element->role() == SimulatedElement::Role::application && !element->application_;
        return {application ? AXError::cannotComplete : AXError::invalidUIElement, std::nullopt};
    }
    return {AXError::success, element};
}

// Computes an attribute from live state. The outer optional says whether the name is standard for
// this role: std::nullopt lets the caller try the stored values, while a filled result is the
// answer even when it carries an error. The element must be valid, because the application and
// window pointers are used without a check.
std::optional<AXResult<AXValue>> SimulatedAccessibility::standardAttribute(SimulatedElement& element,
                                                                           std::string_view attribute) {
    switch (element.role()) {
    case SimulatedElement::Role::systemWide:
        if (attribute == AXAttribute::role) {
            return answer(AXRole::systemWide);
        }
        if (attribute == AXAttribute::focusedApplication) {
            SimulatedApplication* frontmost = desktop_.frontmost();
            return frontmost ? answer(frontmost->element().handle()) : noValue();
        }
        return std::nullopt;
    case SimulatedElement::Role::application: {
        // Placeholders have no application, but they are invalid, and both reachable() and the
        // check in hit() keep invalid elements from getting here.
        SimulatedApplication& application = *element.application_;
        if (attribute == AXAttribute::role) {
            return answer(AXRole::application);
        }
        if (attribute == AXAttribute::title) {
            return application.name() ? answer(*application.name()) : noValue();
        }
        if (attribute == AXAttribute::windows) {
            return answer(windowElements(application));
        }
        if (attribute == AXAttribute::children) {
            // Windows come first, then the children added to the element itself.
            auto children = windowElements(application);
            children.insert(children.end(), element.children().begin(), element.children().end());
            return answer(std::move(children));
        }
        // The simulation keeps one focused window per application, and it serves as the main
        // window too.
        if (attribute == AXAttribute::focusedWindow || attribute == AXAttribute::mainWindow) {
            return elementOrNoValue(application.focusedWindow());
        }
        if (attribute == AXAttribute::hidden) {
            return answer(application.isHidden());
        }
        if (attribute == AXAttribute::frontmost) {
            return answer(desktop_.frontmost() == &application);
        }
        return std::nullopt;
    }
    case SimulatedElement::Role::window: {
        SimulatedWindow& window = *element.window_;
        if (attribute == AXAttribute::role) {
            return answer(AXRole::window);
        }
        if (attribute == AXAttribute::subrole) {
            // An empty subrole stands for a window that has none.
            return window.subrole().empty() ? noValue() : answer(window.subrole());
        }
        if (attribute == AXAttribute::title) {
            return answer(window.title());
        }
        if (attribute == AXAttribute::position) {
            return answer(window.frame().origin);
        }
        if (attribute == AXAttribute::size) {
            return answer(window.frame().size);
        }
        if (attribute == AXAttribute::frame) {
            return answer(window.frame());
        }
        if (attribute == AXAttribute::minimized) {
            return answer(window.isMinimized());
        }
        if (attribute == AXAttribute::fullScreen) {
            // A window that cannot go full screen lacks the attribute altogether, so the error is
            // attributeUnsupported and not noValue.
            if (!window.isFullScreenSupported()) {
                return AXResult<AXValue>{AXError::attributeUnsupported, std::nullopt};
            }
            return answer(window.isFullScreen());
        }
        if (attribute == AXAttribute::main || attribute == AXAttribute::focused) {
            // Relative to the window's own application: this can be true for a window of an
            // application that is not frontmost.
            return answer(window.application().focusedWindow() == &window);
        }
        // Without title bar buttons, the button names and the children fall through to
        // std::nullopt, and copyAttributeValue() answers from what the element itself holds.
        if (window.hasTitleBarButtons()) {
            for (const auto& [name, button] : buttonAttributes) {
                if (attribute == name) {
                    return answer(window.button(button)->handle());
                }
            }
            if (attribute == AXAttribute::fullScreenButton) {
                if (!window.isFullScreenSupported()) {
                    return noValue();
                }
                // The same element that the zoom attribute gives, so a window that supports full
                // screen offers one button under two names.
                return answer(window.button(SimulatedWindow::Button::zoom)->handle());
            }
            if (attribute == AXAttribute::children) {
                std::vector<AXElement> children;
                // The buttons are not among the element's own children, so they are put in front:
                // a window with two added children lists five.
                for (const auto& entry : buttonAttributes) {
                    children.push_back(window.button(entry.second)->handle());
                }
                children.insert(children.end(), element.children().begin(), element.children().end());
                return answer(std::move(children));
            }
        }
        return std::nullopt;
    }
    case SimulatedElement::Role::button: {
        SimulatedWindow& window = *element.window_;
        if (attribute == AXAttribute::role) {
            return answer(AXRole::button);
        }
        if (attribute == AXAttribute::subrole) {
            return answer(std::string(buttonSubrole(window, element.button_)));
        }
        if (attribute == AXAttribute::position) {
            // Worked out from the window at each read, so the button follows when the window moves
            // or is resized.
            return answer(window.buttonFrame(element.button_).origin);
        }
        if (attribute == AXAttribute::size) {
            return answer(window.buttonFrame(element.button_).size);
        }
        return std::nullopt;
    }
    case SimulatedElement::Role::custom:
        return std::nullopt;
    }
    return std::nullopt;
}

// Goes by role and attribute name alone, whatever state the window is in. True and false are
// final; std::nullopt means the stored attributes decide.
std::optional<bool> SimulatedAccessibility::standardSettable(SimulatedElement& element, std::string_view attribute) {
    switch (element.role()) {
    case SimulatedElement::Role::systemWide:
        if (attribute == AXAttribute::role || attribute == AXAttribute::focusedApplication) {
            return false;
        }
        return std::nullopt;
    case SimulatedElement::Role::application:
        if (attribute == AXAttribute::hidden || attribute == AXAttribute::frontmost) {
            return true;
        }
        if (attribute == AXAttribute::role || attribute == AXAttribute::title || attribute == AXAttribute::windows ||
            attribute == AXAttribute::children || attribute == AXAttribute::focusedWindow ||
            attribute == AXAttribute::mainWindow) {
            return false;
        }
        return std::nullopt;
    case SimulatedElement::Role::window:
        if (attribute == AXAttribute::position || attribute == AXAttribute::size ||
            attribute == AXAttribute::minimized || attribute == AXAttribute::fullScreen ||
            attribute == AXAttribute::main || attribute == AXAttribute::focused) {
            return true;
        }
        if (attribute == AXAttribute::role || attribute == AXAttribute::subrole || attribute == AXAttribute::title ||
            attribute == AXAttribute::frame) {
            return false;
        }
        return std::nullopt;
    case SimulatedElement::Role::button:
        if (attribute == AXAttribute::role || attribute == AXAttribute::subrole || attribute == AXAttribute::position ||
            attribute == AXAttribute::size) {
            return false;
        }
        return std::nullopt;
    case SimulatedElement::Role::custom:
        return std::nullopt;
    }
    return std::nullopt;
}

// Carries out a write to live state. std::nullopt means the attribute is not standard here and
// writeAttribute() should go on to the stored ones; any error is final. The type of the value is
// checked before anything changes, so a wrong type leaves the state as it was.
std::optional<AXError> SimulatedAccessibility::setStandardAttribute(SimulatedElement& element,
                                                                    std::string_view attribute, const AXValue& value) {
    auto settable = standardSettable(element, attribute);
    if (!settable) {
        return std::nullopt;
    }
    if (!*settable) {
        return AXError::attributeUnsupported;
    }
    if (element.role() == SimulatedElement::Role::application) {
        SimulatedApplication& application = *element.application_;
        if (!value.boolean()) {
            return AXError::illegalArgument;
        }
        if (attribute == AXAttribute::hidden) {
            // Only true has an effect on the frontmost attribute: writing false changes nothing
            // and still succeeds, since it names no other application to bring forward.
            application.setHidden(*value.boolean());
        } else if (*value.boolean()) {
            desktop_.makeFrontmost(application);
        }
        return AXError::success;
    }
    // Only windows are left: the system-wide element and buttons have no settable standard
    // attribute, and custom elements have no standard ones, so they returned above.
    SimulatedWindow& window = *element.window_;
    if (attribute == AXAttribute::position) {
        if (!value.point()) {
            return AXError::illegalArgument;
        }
        // The window decides which origin it takes, and success does not promise the requested
        // one; a caller learns the outcome by reading the position back. The size is kept.
        window.setFrame(Rect(window.acceptedOrigin(*value.point()), window.frame().size));
        return AXError::success;
    }
    if (attribute == AXAttribute::size) {
        if (!value.size()) {
            return AXError::illegalArgument;
        }
        // As with the position, the window decides the size it accepts, and the origin stays.
        window.setFrame(Rect(window.frame().origin, window.acceptedSize(*value.size())));
        return AXError::success;
    }
    // The attributes that remain (minimized, full screen, main, focused) all take a boolean.
    if (!value.boolean()) {
        return AXError::illegalArgument;
    }
    if (attribute == AXAttribute::minimized) {
        window.setMinimized(*value.boolean());
    } else if (attribute == AXAttribute::fullScreen) {
        // standardSettable() knows only the role and the name, so the window's own support is
        // checked here.
        if (!window.isFullScreenSupported()) {
            return AXError::attributeUnsupported;
        }
        // The window answers at once and changes state when its transition ends.
        window.requestFullScreen(*value.boolean());
    } else if (*value.boolean()) { // AXMain, AXFocused
        // Writing false to either attribute succeeds without moving the focus.
        window.application().focus(window);
    }
    return AXError::success;
}

AXResult<AXValue> SimulatedAccessibility::copyAttributeValue(AXElement handle, std::string_view attribute) {
    auto target = reachable(handle);
    if (!target.ok()) {
        return {target.error, std::nullopt};
    }
    SimulatedElement& element = **target.value;
    // Comes after reachable(), so missing trust or a dead element outranks a refusal, and before
    // the lookups, so a refusal can hide even a standard attribute.
    if (auto refused = desktop_.refusal(desktop_.readRefusals_, handle, attribute)) {
        return {*refused, std::nullopt};
    }
    if (auto standard = standardAttribute(element, attribute)) {
        return *standard;
    }
    // Reached for elements whose children are not computed above, such as custom elements and
    // windows without title bar buttons. An element with no children gives an empty list, not an
    // error.
    if (attribute == AXAttribute::children) {
        return answer(element.children());
    }
    if (auto stored = element.stored(attribute)) {
        return answer(*stored);
    }
    return {AXError::attributeUnsupported, std::nullopt};
}

AXResult<bool> SimulatedAccessibility::isAttributeSettable(AXElement handle, std::string_view attribute) {
    auto target = reachable(handle);
    if (!target.ok()) {
        return {target.error, std::nullopt};
    }
    SimulatedElement& element = **target.value;
    if (auto standard = standardSettable(element, attribute)) {
        return {AXError::success, *standard};
    }
    // An attribute is known if it has a value or is marked settable. A value without the mark
    // answers false, a mark without a value yet answers true, and a name with neither is
    // unsupported.
    if (element.stored(attribute) || element.isStoredSettable(attribute)) {
        return {AXError::success, element.isStoredSettable(attribute)};
    }
    return {AXError::attributeUnsupported, std::nullopt};
}

// Does the write without noting it; setAttributeValue() wraps it so that every way out is noted in
// one place.
AXError SimulatedAccessibility::writeAttribute(AXElement handle, std::string_view attribute, const AXValue& value) {
    auto target = reachable(handle);
    if (!target.ok()) {
        return target.error;
    }
    SimulatedElement& element = **target.value;
    if (auto refused = desktop_.refusal(desktop_.writeRefusals_, handle, attribute)) {
        return *refused;
    }
    if (auto standard = setStandardAttribute(element, attribute, value)) {
        return *standard;
    }
    if (!element.isStoredSettable(attribute)) {
        return AXError::attributeUnsupported;
    }
    // The setter runs before the value is stored and can veto it: on an error the old value stays
    // and the caller gets that error.
    if (auto setter = element.setters_.find(attribute); setter != element.setters_.end()) {
        if (AXError result = setter->second(value); result != AXError::success) {
            return result;
        }
    }
    element.attributes_.insert_or_assign(std::string(attribute), value);
    return AXError::success;
}

AXError SimulatedAccessibility::setAttributeValue(AXElement handle, std::string_view attribute, const AXValue& value) {
    AXError result = writeAttribute(handle, attribute, value);
    // Failed and refused writes are noted too, with their error; only successful ones become
    // effects.
    desktop_.attributeWrites_.push_back({handle, std::string(attribute), value, result});
    if (result == AXError::success) {
        // The description is made after the write, so a custom element whose identifier was just
        // changed appears under the new one.
        desktop_.recordEffect(AttributeChangeEffect{describe(handle), std::string(attribute), value});
    }
    return result;
}

AXResult<AXElement> SimulatedAccessibility::elementAtPosition(AXElement handle, Point point) {
    auto target = reachable(handle);
    if (!target.ok()) {
        return {target.error, std::nullopt};
    }
    SimulatedElement& element = **target.value;
    const bool everyApplication = element.role() == SimulatedElement::Role::systemWide;
    // Hit tests start from the system-wide element or an application; windows, buttons and custom
    // elements are refused.
    if (!everyApplication && element.role() != SimulatedElement::Role::application) {
        return {AXError::illegalArgument, std::nullopt};
    }
    // The system-wide element answers with whatever is in front at the point, of any application.
    std::vector<AXElement> candidates;
    // hit() takes the first candidate that contains the point, so the order of windowOrder()
    // decides which of two overlapping windows answers.
    for (SimulatedWindow* window : desktop_.windowOrder()) {
        if ((everyApplication || &window->application() == element.application_) && window->isOnScreen()) {
            candidates.push_back(window->elementHandle());
        }
    }
    // Placed after the windows, so a window covering the same point wins over the application's
    // other children.
    if (!everyApplication) candidates.insert(candidates.end(), element.children().begin(), element.children().end());
    if (auto found = hit(candidates, point)) {
        return {AXError::success, *found};
    }
    return {AXError::noValue, std::nullopt};
}

// Finds the deepest element under the point. For a window at (0, 0) sized 100 by 100 with a child
// at (10, 10) sized 20 by 20, the point (15, 15) gives the child and (50, 50) the window. The
// point goes down unchanged, so children use the same coordinates as their parents, and a child is
// found only where its parent also contains the point.
std::optional<AXElement> SimulatedAccessibility::hit(const std::vector<AXElement>& candidates, Point point) {
    for (AXElement handle : candidates) {
        SimulatedElement* element = desktop_.element(handle);
        if (!element || !element->isValid()) {
            continue;
        }
        // Reads past refusals, so an element whose position a caller may not read can still be
        // hit. A standard attribute without a value falls back to the stored one.
        auto read = [&](std::string_view attribute) -> std::optional<AXValue> {
            if (auto standard = standardAttribute(*element, attribute); standard && standard->value) {
                return standard->value;
            }
            return element->stored(attribute);
        };
        auto position = read(AXAttribute::position);
        auto size = read(AXAttribute::size);
        // An element without a usable frame cannot be hit, and its children are not searched
        // either.
        if (!position || !size || !position->point() || !size->size()) {
            continue;
        }
        if (!Rect(*position->point(), *size->size()).contains(point)) {
            continue;
        }
        // Once a candidate contains the point, later siblings are not tried, even if nothing
        // deeper matches.
        auto deeper = hit(element->children(), point);
        return deeper ? deeper : handle;
    }
    return std::nullopt;
}

AXError SimulatedAccessibility::performAction(AXElement handle, std::string_view action) {
    AXError result = AXError::actionUnsupported;
    auto target = reachable(handle);
    if (!target.ok()) {
        result = target.error;
    } else {
        SimulatedElement& element = **target.value;
        // A handler set on the element comes before the built-in raise and press and replaces
        // them, which lets it make either one fail. If nothing matches, the result stays
        // actionUnsupported.
        if (auto handler = element.actions_.find(action); handler != element.actions_.end()) {
            result = handler->second();
        } else if (element.role() == SimulatedElement::Role::window && action == AXAction::raise) {
            element.window_->bringToFront();
            element.window_->application().focus(*element.window_);
            result = AXError::success;
        } else if (element.role() == SimulatedElement::Role::button && action == AXAction::press) {
            // A press the window cannot act on (a running transition) still answers success.
            element.window_->press(element.button_);
            result = AXError::success;
        }
    }
    // Noted once the action has run, whatever its result, so effects recorded while it ran come
    // before its own.
    desktop_.performedActions_.push_back({handle, std::string(action), result});
    if (result == AXError::success) {
        desktop_.recordEffect(PerformedActionEffect{describe(handle), std::string(action)});
    }
    return result;
}

// Does not go through reachable(), so it works without trust and on elements that are no longer
// valid. Zero is accepted, negative values are not.
AXError SimulatedAccessibility::setMessagingTimeout(AXElement handle, double seconds) {
    SimulatedElement* element = desktop_.element(handle);
    if (!element) {
        return AXError::illegalArgument;
    }
    if (seconds < 0) {
        return AXError::illegalArgument;
    }
    element->messagingTimeout_ = seconds;
    return AXError::success;
}

AXResult<std::int32_t> SimulatedAccessibility::processIdentifier(AXElement handle) {
    SimulatedElement* element = desktop_.element(handle);
    // The system-wide element belongs to no single process, so it has no identifier to give.
    if (!element || element->role() == SimulatedElement::Role::systemWide) {
        return {AXError::illegalArgument, std::nullopt};
    }
    // The process is part of the handle, so it answers even after the element went away.
    return {AXError::success, element->processIdentifier()};
}

// Text for effects and messages. It needs neither trust nor a valid element, and an unknown handle
// still gets a text from its identity.
std::string SimulatedAccessibility::describe(AXElement handle) const {
    SimulatedElement* element = desktop_.element(handle);
    if (!element) {
        return "element " + std::to_string(handle.identity());
    }
    std::string process = "pid " + std::to_string(element->processIdentifier());
    switch (element->role()) {
    case SimulatedElement::Role::systemWide:
        return "the system-wide element";
    case SimulatedElement::Role::application:
        // A placeholder has no application, and an application may have no bundle identifier; both
        // are described by the process identifier alone.
        if (element->application_ && element->application_->bundleIdentifier()) {
            return "application " + *element->application_->bundleIdentifier() + " (" + process + ")";
        }
        return "application (" + process + ")";
    case SimulatedElement::Role::window:
        // Reads like: window 12 “Notes” (pid 501).
        return "window " + std::to_string(element->window_->number()) + " \u201c" + element->window_->title() +
               "\u201d (" + process + ")";
    case SimulatedElement::Role::button:
        return std::string(buttonSubrole(*element->window_, element->button_)) + " of window " +
               std::to_string(element->window_->number()) + " (" + process + ")";
    case SimulatedElement::Role::custom:
        break;
    }
    std::string text = "element " + std::to_string(handle.identity());
    // Appends the stored role and then the identifier, skipping one that is absent or not text, as
    // in: element 7 AXGroup sidebar (pid 501).
    for (const char* naming : {AXAttribute::role, AXAttribute::identifier}) {
        if (auto value = element->stored(naming); value && value->text()) {
            text += " " + *value->text();
        }
    }
    return text + " (" + process + ")";
}

bool SimulatedAccessibility::canReadWindowNumbers() { return desktop_.windowNumbersAvailable_; }

AXResult<std::uint32_t> SimulatedAccessibility::windowNumber(AXElement handle) {
    // Checked before trust, so where window numbers are unavailable the answer is notImplemented
    // even for an untrusted program.
    if (!desktop_.windowNumbersAvailable_) {
        return {AXError::notImplemented, std::nullopt};
    }
    auto target = reachable(handle);
    if (!target.ok()) {
        return {target.error, std::nullopt};
    }
    SimulatedElement& element = **target.value;
    if (element.role() != SimulatedElement::Role::window) {
        return {AXError::illegalArgument, std::nullopt};
    }
    if (!element.window_->isNumberReadable()) {
        // Success with 0 means the window keeps its number to itself, so callers must check for 0
        // as well as for an error.
        return {AXError::success, 0u};
    }
    return {AXError::success, element.window_->number()};
}

} // namespace platform::sim

} // namespace corvane
