/*
 * Answers accessibility queries and requests about applications and windows by decoding an element
 * into a kind and a value, looking up the window or process behind it and turning requests into
 * calls on X11Windows. Minimizing, full screen, focusing and raising wait inside the call, up to
 * the element's timeout. Position and size do not: moveFrame() records a Move, sendMoves() sends
 * what one turn of the main queue gathered, and checkMoves() or moveDeadline() ends it through
 * settleMove(), which tells the observers. Without a main queue the request goes out at once and
 * no outcome is reported. Posted work and timers reach the object through a weak pointer to
 * lifetime_, so they do nothing once it is gone.
 */
#include "platform/host/x11/X11Accessibility.h"

#include "platform/host/x11/X11Geometry.h"
#include "platform/host/x11/XcbAccess.h"

#include <signal.h>
#include <algorithm>
#include <cerrno>
#include <cmath>

namespace corvane {

namespace platform::host {

namespace {

using Window = X11Windows::Window;
using Clock = std::chrono::steady_clock;

AXResult<AXValue> answer(AXValue value) { return {AXError::success, std::move(value)}; }

AXResult<AXValue> failure(AXError error) { return {error, std::nullopt}; }

// Types without a counterpart, the desktop among them, come out as AXUnknown.
std::string subrole(const Window& window) {
    using Type = X11Windows::Type;
    switch (window.type) {
    case Type::normal:
        return "AXStandardWindow";
    case Type::dialog:
        return "AXDialog";
    case Type::utility:
    case Type::toolbar:
    case Type::menu:
        return "AXFloatingWindow";
    default:
        return "AXUnknown";
    }
}

} // namespace

// lifetime_ holds this object's address behind a shared pointer. Callbacks that may run late keep
// a weak pointer to it and give up when it can no longer be locked.
X11Accessibility::X11Accessibility(Options options)
    : options_(std::move(options)), lifetime_(std::make_shared<X11Accessibility*>(this)) {
    // The news that may answer a frame request: checked once the events at hand are handed over.
    events_ = options_.windows->connection().addEventHandler([this](const XEventRef& event) {
        // Only news that can change a window's frame, state or existence matters here. Property
        // changes belong to it, as window managers publish frame extents and states as properties.
        switch (event.type) {
        case XCB_CONFIGURE_NOTIFY:
        case XCB_PROPERTY_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_UNMAP_NOTIFY:
            break;
        default:
            return;
        }
        // One check serves a whole burst of events, so nothing is posted while one is pending, nor
        // when no move that has been sent awaits its answer.
        if (checkPosted_ || !options_.mainQueue ||
            std::none_of(moves_.begin(), moves_.end(), [](const auto& move) { return move.second.sent; })) {
            return;
        }
        checkPosted_ = true;
        options_.mainQueue->post([weak = std::weak_ptr<X11Accessibility*>(lifetime_)] {
            if (auto self = weak.lock()) (*self)->checkMoves();
        });
    });
}

X11Accessibility::~X11Accessibility() {
    // The event handler holds the bare object pointer, so it has to be cancelled here; work
    // already posted is covered by lifetime_.
    events_.cancel();
    for (auto& [id, move] : moves_) move.timer.cancel();
}

AXElement X11Accessibility::windowElement(std::uint32_t window) { return WindowElement::window(window); }

AXElement X11Accessibility::closeButtonElement(std::uint32_t window) { return WindowElement::closeButton(window); }

X11Accessibility::Decoded X11Accessibility::decode(AXElement element) { return WindowElement::decode(element); }

// Trust means that a window manager is running, since it has to carry out the requests. While
// there is none, the calls that check this answer apiDisabled.
bool X11Accessibility::isTrusted() { return options_.windows->windowManagerRuns(); }

// There is no permission to ask the user for, so the argument has no effect.
bool X11Accessibility::requestTrust(bool) { return isTrusted(); }

AXElement X11Accessibility::systemWideElement() { return WindowElement::systemWide(); }

AXElement X11Accessibility::applicationElement(std::int32_t processIdentifier) {
    return WindowElement::application(processIdentifier);
}

std::vector<Window> X11Accessibility::windowsOf(std::int32_t pid) {
    // A window whose process is not known belongs to no application.
    if (pid <= 0) return {};
    auto stacking = options_.windows->stacking();
    std::vector<Window> result;
    // Front to back.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        const Window& window = *it;
        if (window.pid != pid || !window.belongsToApplication()) continue;
        // Remembered so that processIdentifier() can still answer after the window has gone.
        processes_[window.id] = window.pid;
        result.push_back(window);
    }
    return result;
}

// The active window wins when it belongs to the process. Otherwise it is the first one shown on
// the current desktop, which is the frontmost, as windowsOf() lists front to back.
std::optional<Window> X11Accessibility::focusedWindowOf(std::int32_t pid) {
    X11Windows& windows = *options_.windows;
    if (auto active = windows.activeWindow()) {
        auto window = windows.window(*active);
        if (window && window->pid == pid && window->belongsToApplication()) return window;
    }
    auto desktop = windows.currentDesktop();
    for (const Window& window : windowsOf(pid)) {
        if (window.isShown(desktop)) return window;
    }
    return std::nullopt;
}

bool X11Accessibility::applicationRuns(std::int32_t pid) {
    // To kill(), zero and negative numbers mean process groups, not one process.
    if (pid <= 0) return false;
    auto stacking = options_.windows->stacking();
    if (std::any_of(stacking.begin(), stacking.end(), [&](const Window& window) { return window.pid == pid; })) {
        return true;
    }
    // Signal 0 delivers nothing and only tests whether the process exists; EPERM means that it
    // does but belongs to another user. A process that owns a listed window was accepted above
    // without this test.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool X11Accessibility::supportsFullScreen() { return options_.windows->supports("_NET_WM_STATE_FULLSCREEN"); }

double X11Accessibility::timeout(AXElement element) const { return timeouts_.of(element); }

AXResult<AXValue> X11Accessibility::applicationAttribute(std::int32_t pid, std::string_view attribute) {
    if (attribute == "AXRole") return answer("AXApplication");
    if (attribute == "AXTitle") {
        // A missing name lookup and a lookup that finds nothing both end as noValue.
        auto name = options_.applicationName ? options_.applicationName(pid) : std::nullopt;
        return name ? answer(*name) : failure(AXError::noValue);
    }
    if (attribute == "AXWindows" || attribute == "AXChildren") {
        std::vector<AXElement> elements;
        for (const Window& window : windowsOf(pid)) elements.push_back(windowElement(window.id));
        return answer(std::move(elements));
    }
    if (attribute == "AXFocusedWindow" || attribute == "AXMainWindow") {
        auto window = focusedWindowOf(pid);
        return window ? answer(windowElement(window->id)) : failure(AXError::noValue);
    }
    if (attribute == "AXHidden") {
        auto windows = windowsOf(pid);
        // all_of is true for an empty list, so the first test keeps an application without windows
        // from counting as hidden.
        bool hidden = !windows.empty() &&
                      std::all_of(windows.begin(), windows.end(), [](const Window& window) { return window.hidden; });
        return answer(hidden);
    }
    if (attribute == "AXFrontmost") {
        auto active = options_.windows->activeWindow();
        auto window = active ? options_.windows->window(*active) : std::nullopt;
        return answer(window && window->pid == pid);
    }
    return failure(AXError::attributeUnsupported);
}

AXResult<AXValue> X11Accessibility::windowAttribute(const Window& window, std::string_view attribute) {
    X11Screens& screens = *options_.screens;
    if (attribute == "AXRole") return answer("AXWindow");
    if (attribute == "AXSubrole") return answer(subrole(window));
    if (attribute == "AXTitle") return answer(window.name);
    // frameOf() works in pixels and callers in points. While a move is on its way it gives the
    // frame that move aims for, so a caller that reads back right after setting sees its own
    // change.
    if (attribute == "AXPosition") return answer(screens.toPoints(frameOf(window)).origin);
    if (attribute == "AXSize") return answer(screens.toPoints(frameOf(window)).size);
    if (attribute == "AXFrame") return answer(screens.toPoints(frameOf(window)));
    if (attribute == "AXMinimized") return answer(window.hidden);
    if (attribute == "AXFullScreen") {
        if (!supportsFullScreen()) return failure(AXError::attributeUnsupported);
        return answer(window.fullScreen);
    }
    if (attribute == "AXMain" || attribute == "AXFocused") {
        // Without an active window the comparison is false, not an error.
        return answer(options_.windows->activeWindow() == window.id);
    }
    if (attribute == "AXCloseButton") return answer(closeButtonElement(window.id));
    if (attribute == "AXChildren") return answer(std::vector<AXElement>{closeButtonElement(window.id)});
    if (attribute == "AXParent") return answer(applicationElement(window.pid));
    // Known attributes for which there is no element here, hence noValue rather than
    // attributeUnsupported.
    if (attribute == "AXFullScreenButton" || attribute == "AXZoomButton" || attribute == "AXMinimizeButton") {
        return failure(AXError::noValue);
    }
    return failure(AXError::attributeUnsupported);
}

// The order of the checks decides the error: first trust, then the kind of element, then whether
// its window or process still exists, and the attribute's name last. An unknown attribute of a
// closed window is thus invalidUIElement.
AXResult<AXValue> X11Accessibility::copyAttributeValue(AXElement element, std::string_view attribute) {
    if (!isTrusted()) return failure(AXError::apiDisabled);
    Decoded target = decode(element);
    X11Windows& windows = *options_.windows;
    switch (target.kind) {
    case Kind::none:
        return failure(AXError::illegalArgument);
    case Kind::systemWide:
        if (attribute == "AXRole") return answer("AXSystemWide");
        if (attribute == "AXFocusedApplication") {
            auto active = windows.activeWindow();
            auto window = active ? windows.window(*active) : std::nullopt;
            return window && window->pid > 0 ? answer(applicationElement(window->pid)) : failure(AXError::noValue);
        }
        return failure(AXError::attributeUnsupported);
    case Kind::application: {
        auto pid = static_cast<std::int32_t>(target.value);
        if (!applicationRuns(pid)) return failure(AXError::cannotComplete);
        return applicationAttribute(pid, attribute);
    }
    case Kind::window: {
        auto window = windows.window(target.value);
        if (!window) return failure(AXError::invalidUIElement);
        processes_[window->id] = window->pid;
        return windowAttribute(*window, attribute);
    }
    case Kind::closeButton: {
        auto window = windows.window(target.value);
        if (!window) return failure(AXError::invalidUIElement);
        if (attribute == "AXRole") return answer("AXButton");
        if (attribute == "AXSubrole") return answer("AXCloseButton");
        if (attribute == "AXWindow" || attribute == "AXParent") return answer(windowElement(window->id));
        // The button counts as having a place and a size, but none is kept here, so the answer is
        // noValue.
        if (attribute == "AXPosition" || attribute == "AXSize") return failure(AXError::noValue);
        return failure(AXError::attributeUnsupported);
    }
    }
    return failure(AXError::illegalArgument);
}

// Must be kept in step with setApplicationAttribute() and setWindowAttribute(): what is settable
// here has to be handled there.
AXResult<bool> X11Accessibility::isAttributeSettable(AXElement element, std::string_view attribute) {
    if (!isTrusted()) return {AXError::apiDisabled, std::nullopt};
    Decoded target = decode(element);
    X11Windows& windows = *options_.windows;
    switch (target.kind) {
    case Kind::application: {
        auto pid = static_cast<std::int32_t>(target.value);
        if (!applicationRuns(pid)) return {AXError::cannotComplete, std::nullopt};
        if (attribute == "AXHidden" || attribute == "AXFrontmost") return {AXError::success, true};
        if (attribute == "AXRole" || attribute == "AXTitle" || attribute == "AXWindows" || attribute == "AXChildren" ||
            attribute == "AXFocusedWindow" || attribute == "AXMainWindow") {
            return {AXError::success, false};
        }
        return {AXError::attributeUnsupported, std::nullopt};
    }
    case Kind::window: {
        auto window = windows.window(target.value);
        if (!window) return {AXError::invalidUIElement, std::nullopt};
        // A window of fixed size reports false here, yet setting its size still succeeds:
        // moveFrame() drops the size and keeps the window as it is.
        if (attribute == "AXSize") return {AXError::success, !isFixedSize(window->hints)};
        if (attribute == "AXFullScreen") {
            if (!supportsFullScreen()) return {AXError::attributeUnsupported, std::nullopt};
            return {AXError::success, true};
        }
        if (attribute == "AXPosition" || attribute == "AXMinimized" || attribute == "AXMain" ||
            attribute == "AXFocused") {
            return {AXError::success, true};
        }
        if (isReadOnlyWindowAttribute(attribute)) return {AXError::success, false};
        return {AXError::attributeUnsupported, std::nullopt};
    }
    case Kind::closeButton:
        // A button lives as long as its window, so a closed window is reported before the
        // attribute is turned down.
        if (!windows.window(target.value)) return {AXError::invalidUIElement, std::nullopt};
        return {AXError::attributeUnsupported, std::nullopt};
    case Kind::systemWide:
        if (attribute == "AXRole" || attribute == "AXFocusedApplication") return {AXError::success, false};
        return {AXError::attributeUnsupported, std::nullopt};
    case Kind::none:
        break;
    }
    return {AXError::illegalArgument, std::nullopt};
}

AXError X11Accessibility::setAttributeValue(AXElement element, std::string_view attribute, const AXValue& value) {
    if (!isTrusted()) return AXError::apiDisabled;
    Decoded target = decode(element);
    switch (target.kind) {
    case Kind::application: {
        auto pid = static_cast<std::int32_t>(target.value);
        if (!applicationRuns(pid)) return AXError::cannotComplete;
        return setApplicationAttribute(pid, attribute, value);
    }
    case Kind::window: {
        auto window = options_.windows->window(target.value);
        if (!window) return AXError::invalidUIElement;
        // The element goes along with the window because the waits and the frame request take
        // their timeout from it.
        return setWindowAttribute(*window, element, attribute, value);
    }
    case Kind::closeButton:
        if (!options_.windows->window(target.value)) return AXError::invalidUIElement;
        return AXError::attributeUnsupported;
    case Kind::systemWide:
        return AXError::attributeUnsupported;
    case Kind::none:
        break;
    }
    return AXError::illegalArgument;
}

AXError X11Accessibility::setApplicationAttribute(std::int32_t pid, std::string_view attribute, const AXValue& value) {
    // The name is checked before the value, so an attribute that cannot be set gives
    // attributeUnsupported even when the value has the wrong type.
    if (attribute != "AXHidden" && attribute != "AXFrontmost") return AXError::attributeUnsupported;
    if (!value.boolean()) return AXError::illegalArgument;
    X11Windows& windows = *options_.windows;
    auto own = windowsOf(pid);
    std::vector<std::uint32_t> ids;
    for (const Window& window : own) ids.push_back(window.id);
    // Only true does anything: it activates the application's frontmost window, without waiting
    // for it. False, or an application without windows, succeeds with no request.
    if (attribute == "AXFrontmost") {
        if (*value.boolean() && !ids.empty()) windows.activate(ids.front());
        return AXError::success;
    }
    if (*value.boolean()) {
        for (const Window& window : own) {
            if (!window.hidden) windows.iconify(window.id);
        }
    } else {
        // Back to front, so that the frontmost ends up active.
        for (auto it = own.rbegin(); it != own.rend(); ++it) {
            if (it->hidden) windows.activate(it->id);
        }
    }
    bool hide = *value.boolean();
    // One timeout covers all the windows together. A window that closes meanwhile counts as done,
    // and the call reports success even if the time runs out first.
    windows.waitUntil(timeout(applicationElement(pid)), [&] {
        return std::all_of(ids.begin(), ids.end(), [&](std::uint32_t id) {
            const Window* window = windows.known(id);
            return !window || window->hidden == hide;
        });
    });
    return AXError::success;
}

AXError X11Accessibility::setWindowAttribute(const Window& window, AXElement element, std::string_view attribute,
                                             const AXValue& value) {
    X11Windows& windows = *options_.windows;
    const std::uint32_t id = window.id;
    if (attribute == "AXPosition") {
        if (!value.point()) return AXError::illegalArgument;
        return moveFrame(window, element, *value.point(), std::nullopt);
    }
    if (attribute == "AXSize") {
        if (!value.size()) return AXError::illegalArgument;
        return moveFrame(window, element, std::nullopt, *value.size());
    }
    // Attributes that can only be read and unknown ones give the same error, before the value is
    // looked at.
    if (isReadOnlyWindowAttribute(attribute)) return AXError::attributeUnsupported;
    if (attribute != "AXMinimized" && attribute != "AXFullScreen" && attribute != "AXMain" &&
        attribute != "AXFocused") {
        return AXError::attributeUnsupported;
    }
    if (!value.boolean()) return AXError::illegalArgument;
    const bool on = *value.boolean();
    if (attribute == "AXMinimized") {
        // A window already in the wanted state gets no request, so there is no change to wait for;
        // full screen does the same below.
        if (window.hidden == on) return AXError::success;
        if (on) {
            windows.iconify(id);
            settle(id, element, [](const Window& changed) { return changed.hidden; });
        } else {
            // Shown again by activating it, as a click on its task-bar button would.
            windows.activate(id);
            // Both conditions are needed: the window may be visible again before it has become the
            // active one.
            settle(id, element,
                   [&](const Window& changed) { return !changed.hidden && windows.knownActiveWindow() == id; });
        }
        return AXError::success;
    }
    if (attribute == "AXFullScreen") {
        if (!supportsFullScreen()) return AXError::attributeUnsupported;
        if (window.fullScreen == on) return AXError::success;
        windows.changeState(id, on, "_NET_WM_STATE_FULLSCREEN");
        settle(id, element, [on](const Window& changed) { return changed.fullScreen == on; });
        return AXError::success;
    }
    // "AXMain", "AXFocused": only becoming so does anything.
    if (!on || windows.activeWindow() == id) return AXError::success;
    windows.activate(id);
    // Ends when the window is active, has gone or the timeout has passed; all three are reported
    // as success.
    windows.waitUntil(timeout(element), [&] { return windows.knownActiveWindow() == id || !windows.known(id); });
    return AXError::success;
}

// The frame a caller should see. With a window at x 100 that was asked to go to 300, this gives
// 300 until the bounds differ from those noted at sending. If the window manager then puts it at
// 280, it gives 280, whatever was asked for.
Rect X11Accessibility::frameOf(const Window& window) const {
    auto move = moves_.find(window.id);
    // Asked for and not answered yet: the window is on its way there.
    if (move != moves_.end() && (!move->second.sent || window.bounds() == move->second.before)) {
        return move->second.expected;
    }
    return window.bounds();
}

// Records where the window should go; sendMoves() sends it. A later call in the same turn builds
// on the earlier one, so setting the position and then the size goes out as one request with both.
// Success means that the request was taken, not that the window got there; the observers hear
// that.
AXError X11Accessibility::moveFrame(const Window& window, AXElement element, std::optional<Point> origin,
                                    std::optional<Size> size) {
    X11Screens& screens = *options_.screens;
    const std::uint32_t id = window.id;
    // A window whose size is fixed keeps it.
    if (size && isFixedSize(window.hints)) size.reset();
    // The extents are the window manager's borders and title bar. With 2 left, 2 right, 30 at the
    // top and 2 at the bottom, a frame of 804 by 632 pixels leaves a client of 800 by 600.
    const double horizontal = window.extentLeft + window.extentRight;
    const double vertical = window.extentTop + window.extentBottom;
    // What was asked for earlier in this turn, or is on its way, is where this change starts.
    auto found = moves_.find(id);
    Move* earlier = found != moves_.end() ? &found->second : nullptr;
    const Rect current = frameOf(window);
    Point frameOrigin = current.origin;
    // Starts from the size asked for earlier, not from what the hints made of it, so a following
    // change of position does not adjust an adjusted size. A window that has ended up elsewhere
    // starts from its own client size.
    Size requested = earlier && current == earlier->expected ? earlier->requested : window.client.size;
    if (origin) {
        Point frame = screens.toPixels(*origin);
        // X places windows on whole pixels. Rounding here also lets the exact comparisons of
        // frames below and in frameOf() work.
        frameOrigin = Point{std::round(frame.x), std::round(frame.y)};
    }
    if (size) {
        Rect frame = screens.toPixels(Rect(Point{}, *size));
        // X refuses a window without width or height. A frame of 3 pixels with borders of 4 would
        // leave -1, which becomes 1.
        requested = Size{std::max(1.0, std::round(frame.width() - horizontal)),
                         std::max(1.0, std::round(frame.height() - vertical))};
    }
    const Size clientSize = acceptedSize(requested, window.hints);
    // Built from the size the hints accept, so it is the frame the window can really take, which
    // may differ from the one asked for.
    const Rect expected(frameOrigin, Size{clientSize.width + horizontal, clientSize.height + vertical});
    const bool maximized = window.maximizedVertically || window.maximizedHorizontally;
    // Asked for already: the request is still to go, or on its way, or was answered.
    if (earlier && expected == earlier->expected) return AXError::success;
    // A maximised window goes on even when the frame is the same, since its state has to be taken
    // away. So does one whose earlier move was already sent: that request cannot be called back,
    // and only a second one returns the window to its place.
    if (expected == window.bounds() && !maximized) {
        if (!earlier) return AXError::success;
        // Back where it is before anything went out: nothing is to go.
        if (!earlier->sent) {
            moves_.erase(found);
            return AXError::success;
        }
    }
    // The old timer finds its move by window, so left running it would fire on the new request.
    if (earlier) earlier->timer.cancel();
    Move& move = moves_[id];
    // The whole record is replaced: an earlier request that was sent counts as unsent again, and
    // the fallback in moveDeadline() is available once more. The deadline is set only when the
    // request goes out.
    move = Move{.element = element,
                .frameOrigin = frameOrigin,
                .requested = requested,
                .clientSize = clientSize,
                .expected = expected,
                .unmaximize = maximized,
                .sent = false,
                .configured = false,
                .before = window.bounds(),
                .deadline = 0,
                .timer = {}};
    // With no queue there is no later turn to gather changes for, so the request goes out within
    // this call.
    if (!options_.mainQueue) {
        sendMoves();
        return AXError::success;
    }
    // One posted call sends the moves of all windows, so further changes in the same turn only
    // update moves_.
    if (!sendPosted_) {
        sendPosted_ = true;
        options_.mainQueue->post([weak = std::weak_ptr<X11Accessibility*>(lifetime_)] {
            if (auto self = weak.lock()) (*self)->sendMoves();
        });
    }
    return AXError::success;
}

void X11Accessibility::sendMoves() {
    // Cleared first, so that a change made from here on posts a new call.
    sendPosted_ = false;
    X11Windows& windows = *options_.windows;
    for (auto it = moves_.begin(); it != moves_.end();) {
        auto& [id, move] = *it;
        // Moves from earlier turns that still wait for their answer stay in the map and must not
        // be sent twice.
        if (move.sent) {
            ++it;
            continue;
        }
        const Window* window = windows.known(id);
        // The window closed before its request went out; the move is dropped without an outcome.
        if (!window) {
            it = moves_.erase(it);
            continue;
        }
        // The window manager's own maximised state would hold the window where it is.
        if (move.unmaximize) {
            // Has to come before the move, which a maximised window may not follow.
            windows.changeState(id, false, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
        }
        // The size the hints allow: fluxbox gives whatever size it is asked for.
        windows.moveResize(id, move.frameOrigin, move.clientSize);
        move.sent = true;
        // The window may have moved between the request and its sending. Later checks take any
        // difference from these bounds as the window manager's answer, so they must be the ones at
        // sending.
        move.before = window->bounds();
        // No timer can run without a queue, so nothing would ever end the move; it is forgotten at
        // once, and frameOf() goes back to the real bounds.
        if (!options_.mainQueue) {
            it = moves_.erase(it);
            continue;
        }
        arm(id, move, timeout(move.element));
        ++it;
    }
}

// Timer and deadline are replaced together, so a move has one timer at a time. The callback
// carries the window's id and not the Move, which may have been replaced or erased by then.
void X11Accessibility::arm(std::uint32_t id, Move& move, double seconds) {
    move.timer.cancel();
    move.deadline = options_.mainQueue->uptime() + seconds;
    move.timer = options_.mainQueue->after(seconds, [weak = std::weak_ptr<X11Accessibility*>(lifetime_), id] {
        if (auto self = weak.lock()) (*self)->moveDeadline(id);
    });
}

void X11Accessibility::checkMoves() {
    // Cleared before the work, so that events arriving from here on can post another check.
    checkPosted_ = false;
    X11Windows& windows = *options_.windows;
    windows.refresh();
    // Finished moves are gathered first: settleMove() erases from moves_ and runs observers that
    // may add to it, neither of which the loop over the map would survive.
    std::vector<std::uint32_t> settled;
    for (auto& [id, move] : moves_) {
        if (!move.sent) continue;
        const Window* window = windows.known(id);
        if (!window || reachedFrame(window->bounds(), move.expected, window->hints)) {
            settled.push_back(id);
            continue;
        }
        // Still where it was at sending: no answer yet, and the timer already set goes on.
        if (window->bounds() == move.before) continue;
        // The window manager answered with something else: once it has been quiet for a
        // moment, that is its answer (but no later than the deadline).
        double left = move.deadline - options_.mainQueue->uptime();
        // The time left falls below zero when the news is handled after the deadline; the timer is
        // then set to zero, not to a negative time.
        arm(id, move, std::max(0.0, std::min(options_.settleTime, left)));
    }
    // Looked up again for each one, as an observer called for an earlier window may have changed
    // what is known.
    for (std::uint32_t id : settled) settleMove(id, windows.known(id));
}

// A window that has reached its frame, moved elsewhere or gone is settled. One that has not
// stirred gets a second request of another kind and a new full timeout, once. A request nobody
// answers can thus take two timeouts before it is reported as not reached.
void X11Accessibility::moveDeadline(std::uint32_t id) {
    auto found = moves_.find(id);
    if (found == moves_.end()) return;
    Move& move = found->second;
    X11Windows& windows = *options_.windows;
    windows.refresh();
    const Window* window = windows.known(id);
    if (window && !reachedFrame(window->bounds(), move.expected, window->hints) && window->bounds() == move.before &&
        !move.configured) {
        // The window manager did nothing with the request: the client's own configure request
        // is what some of them (sway's) do act on.
        windows.configure(id, move.frameOrigin, move.clientSize);
        // Keeps the second request from being repeated at the next deadline.
        move.configured = true;
        arm(id, move, timeout(move.element));
        return;
    }
    settleMove(id, window);
}

// Ends a move and reports it. The entry leaves the map before the observers run, so one that asks
// for a new frame for the same window starts afresh.
void X11Accessibility::settleMove(std::uint32_t id, const Window* window) {
    auto found = moves_.find(id);
    if (found == moves_.end()) return;
    Move move = std::move(found->second);
    moves_.erase(found);
    move.timer.cancel();
    X11Screens& screens = *options_.screens;
    // `asked` is the frame after the size hints, not the caller's raw numbers. `ended` stays empty
    // when the window has gone.
    FrameOutcome outcome{.window = move.element,
                         .asked = screens.toPoints(move.expected),
                         .ended = std::nullopt,
                         .reached = false};
    if (window) {
        outcome.ended = screens.toPoints(window->bounds());
        outcome.reached = reachedFrame(window->bounds(), move.expected, window->hints);
    }
    // An observer may add or end a subscription.
    auto observers = observers_;
    // Going through the copy means that an observer removed during this round still hears this
    // outcome.
    for (const auto& [key, observer] : observers) observer(outcome);
}

// Keys count up and are not reused, so ending one subscription cannot remove another's observer. A
// subscription may outlive this object; ending it then does nothing.
Subscription X11Accessibility::observeFrameOutcomes(std::function<void(const FrameOutcome&)> observer) {
    const std::uint64_t key = nextObserver_++;
    observers_.emplace(key, std::move(observer));
    return Subscription([weak = std::weak_ptr<X11Accessibility*>(lifetime_), key] {
        if (auto self = weak.lock()) (*self)->observers_.erase(key);
    });
}

// Waits after a request until the window is as wanted, has gone, or has changed in some other way
// and then been left alone for settleTime. The last case spares the caller the full timeout when
// the window manager decides differently. Nothing is returned: callers report success however the
// wait ended.
void X11Accessibility::settle(std::uint32_t id, AXElement element, const std::function<bool(const Window&)>& reached) {
    X11Windows& windows = *options_.windows;
    const std::uint64_t before = windows.changes(id);
    const auto quiet = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.settleTime));
    windows.waitUntil(timeout(element), [&] {
        const Window* window = windows.known(id);
        if (!window || reached(*window)) return true;
        // The window manager answered with something else (a size of its own, a place kept on
        // the screen): once it has been quiet for a moment, that is its answer.
        return windows.changes(id) != before && Clock::now() - windows.lastChange(id) >= quiet;
    });
}

AXError X11Accessibility::performAction(AXElement element, std::string_view action) {
    if (!isTrusted()) return AXError::apiDisabled;
    Decoded target = decode(element);
    X11Windows& windows = *options_.windows;
    switch (target.kind) {
    case Kind::window: {
        auto window = windows.window(target.value);
        if (!window) return AXError::invalidUIElement;
        if (action != "AXRaise") return AXError::actionUnsupported;
        const std::uint32_t id = window->id;
        // In front already when no window that is shown stands above it.
        auto frontmost = [&] {
            auto stacking = windows.stacking();
            auto desktop = windows.currentDesktop();
            // Goes from the front backwards. Windows that are not shown, that belong to no
            // application or that are kept above the others do not count, so a window with only a
            // panel and a minimized window over it is already in front.
            for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
                if (it->id == id) return true;
                if (it->belongsToApplication() && !it->above && it->isShown(desktop)) return false;
            }
            return false;
        };
        if (frontmost()) return AXError::success;
        windows.raise(id);
        // Asks for the stacking order anew each time and also stops when the window closes.
        windows.waitUntil(timeout(element), [&] { return !windows.known(id) || frontmost(); });
        return AXError::success;
    }
    case Kind::closeButton:
        if (!windows.window(target.value)) return AXError::invalidUIElement;
        if (action != "AXPress") return AXError::actionUnsupported;
        // Success means that closing was asked for; the call does not wait for the window to go.
        windows.close(target.value);
        return AXError::success;
    case Kind::application: {
        auto pid = static_cast<std::int32_t>(target.value);
        // A process that has ended gives cannotComplete, whatever the action; a running one
        // supports none.
        if (!applicationRuns(pid)) return AXError::cannotComplete;
        return AXError::actionUnsupported;
    }
    case Kind::systemWide:
        return AXError::actionUnsupported;
    case Kind::none:
        break;
    }
    return AXError::illegalArgument;
}

// Finds the frontmost shown window under a point. The system-wide element accepts a window of any
// process, an application element only its own.
AXResult<AXElement> X11Accessibility::elementAtPosition(AXElement application, Point point) {
    if (!isTrusted()) return {AXError::apiDisabled, std::nullopt};
    Decoded target = decode(application);
    if (target.kind != Kind::systemWide && target.kind != Kind::application) {
        return {AXError::illegalArgument, std::nullopt};
    }
    X11Windows& windows = *options_.windows;
    // The caller's point is in points, window bounds are in pixels.
    Point pixels = options_.screens->toPixels(point);
    auto stacking = windows.stacking();
    auto desktop = windows.currentDesktop();
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        const Window& window = *it;
        // The desktop window is left out because it would answer for every empty spot of the
        // screen.
        if (window.type == X11Windows::Type::desktop || !window.isShown(desktop)) continue;
        if (!window.bounds().contains(pixels)) continue;
        // The frontmost window there hides the ones behind it, of this application or not.
        if (target.kind == Kind::application && window.pid != static_cast<std::int32_t>(target.value)) break;
        processes_[window.id] = window.pid;
        return {AXError::success, windowElement(window.id)};
    }
    return {AXError::noValue, std::nullopt};
}

// The time set here is what timeout() later gives the waits and the frame requests made through
// that element.
AXError X11Accessibility::setMessagingTimeout(AXElement element, double seconds) {
    return timeouts_.set(element, seconds);
}

// Works without a window manager too, as trust is not checked. A closed window is answered from
// processes_ if an earlier call noted its process, and is otherwise invalidUIElement.
AXResult<std::int32_t> X11Accessibility::processIdentifier(AXElement element) {
    Decoded target = decode(element);
    switch (target.kind) {
    case Kind::application:
        return {AXError::success, static_cast<std::int32_t>(target.value)};
    case Kind::window:
    case Kind::closeButton: {
        if (auto window = options_.windows->window(target.value)) {
            // Refreshed at each sighting, so the note follows the window that has this id now.
            processes_[window->id] = window->pid;
            return {AXError::success, window->pid};
        }
        // The process stays part of an element that went away.
        if (auto known = processes_.find(target.value); known != processes_.end()) {
            return {AXError::success, known->second};
        }
        return {AXError::invalidUIElement, std::nullopt};
    }
    case Kind::systemWide:
    case Kind::none:
        break;
    }
    return {AXError::illegalArgument, std::nullopt};
}

// The number is the X window id the element carries. A close button is turned down, although it
// carries its window's id as well.
AXResult<std::uint32_t> X11Accessibility::windowNumber(AXElement element) {
    if (!isTrusted()) return {AXError::apiDisabled, std::nullopt};
    Decoded target = decode(element);
    if (target.kind != Kind::window) return {AXError::illegalArgument, std::nullopt};
    if (!options_.windows->window(target.value)) return {AXError::invalidUIElement, std::nullopt};
    return {AXError::success, target.value};
}

} // namespace platform::host

} // namespace corvane
