/*
 * Answers accessibility requests (attributes, actions, the element at a point) from the window
 * list of a desktop's route. An element decodes into a kind and a number: a process for an
 * application, the route's window id for a window or close button. Frame changes are gathered:
 * moveFrame records the wanted frame in moves_, sendMoves sends it from the main queue, changed
 * and checkMoves watch for the answer, and settleMove tells the observers how it ended. Until the
 * desktop answers, frameOf gives the asked frame. Posted tasks and timers hold a weak pointer, so
 * they do nothing once the object is gone.
 */
#include "platform/DesktopWindowsAccessibility.h"

#include "platform/AXNames.h"

#include <signal.h>
#include <algorithm>
#include <cerrno>
#include <cmath>

namespace corvane {

namespace platform {

namespace {

using Kind = WindowElement::Kind;

AXResult<AXValue> answer(AXValue value) { return {AXError::success, std::move(value)}; }

// The value is left out, so callers must look at the error before they read it.
AXResult<AXValue> failure(AXError error) { return {error, std::nullopt}; }

// Whether the desktop gave the frame asked for: compositors round logical pixels their own way.
bool reachedFrame(const std::optional<Rect>& frame, const Rect& asked) {
    // A route that tells no frames can never confirm a move, so such a move ends as not reached.
    if (!frame) return false;
    // Origin and size are compared separately, each within one pixel: asked for a width of 800, a
    // window of 799 counts as there, one of 798 does not.
    auto near = [](double a, double b) { return std::abs(a - b) <= 1.0; };
    return near(frame->minX(), asked.minX()) && near(frame->minY(), asked.minY()) &&
           near(frame->width(), asked.width()) && near(frame->height(), asked.height());
}

} // namespace

// lifetime_ owns a small cell holding `this`. Callbacks keep a weak pointer to the cell and lock
// it before use, which fails once the object is destroyed. The subscription comes last, when the
// members it relies on are set up; options_.windows must not be null.
DesktopWindowsAccessibility::DesktopWindowsAccessibility(Options options)
    : options_(std::move(options)), lifetime_(std::make_shared<DesktopWindowsAccessibility*>(this)) {
    // The news that may answer a frame request: looked at once the route has handled it.
    changes_ = options_.windows->observeChanges([this] { changed(); });
}

// Ends the news and the timers of moves still open, whose observers then hear no outcome. Tasks
// already posted to the main queue are not cancelled here: their weak pointer stops them.
DesktopWindowsAccessibility::~DesktopWindowsAccessibility() {
    changes_.cancel();
    for (auto& [id, move] : moves_) move.timer.cancel();
}

std::string DesktopWindowsAccessibility::cannotMoveLine(const std::string& routeName) {
    return routeName + " does not let programs move windows";
}

// Given several bits at once, this is true as soon as the route has one of them.
bool DesktopWindowsAccessibility::can(std::uint32_t ability) const {
    return (options_.windows->abilities() & ability) != 0;
}

// Trust here means that the route answers now, so it can come and go while the program runs. The
// calls that check it first return apiDisabled in the meantime.
bool DesktopWindowsAccessibility::isTrusted() { return options_.windows->available(); }

// There is no permission to ask for, so the argument is ignored and the present state is returned.
bool DesktopWindowsAccessibility::requestTrust(bool) { return isTrusted(); }

std::string DesktopWindowsAccessibility::untrustedReason() {
    return options_.windows->available() ? std::string() : options_.windows->unavailableReason();
}

AXElement DesktopWindowsAccessibility::systemWideElement() { return WindowElement::systemWide(); }

AXElement DesktopWindowsAccessibility::applicationElement(std::int32_t processIdentifier) {
    return WindowElement::application(processIdentifier);
}

// Searches a fresh list from the route, so a window that has closed gives none. Each hit also
// notes the process in processes_, from which processIdentifier can answer after the window is
// gone.
std::optional<DesktopWindow> DesktopWindowsAccessibility::window(std::uint32_t id) {
    for (auto& window : options_.windows->windows()) {
        if (window.id == id) {
            processes_[id] = window.pid;
            return std::move(window);
        }
    }
    return std::nullopt;
}

// Gives the process's normal windows in the route's own order, so front() is the frontmost (or
// last focused) one. Panels, pop-ups and the like are left out. Like window(), it notes the
// processes for later.
std::vector<DesktopWindow> DesktopWindowsAccessibility::windowsOf(std::int32_t pid) {
    // A window whose process is not known belongs to no application.
    if (pid <= 0) return {};
    auto windows = options_.windows->windows();
    std::erase_if(windows, [pid](const DesktopWindow& window) { return window.pid != pid || !window.normal; });
    for (const auto& window : windows) processes_[window.id] = window.pid;
    return windows;
}

// Prefers the window with the focus, then the first one not minimised. An application in the
// background therefore still has a focused window to report; one whose windows are all minimised
// has none.
std::optional<DesktopWindow> DesktopWindowsAccessibility::focusedWindowOf(std::int32_t pid) {
    auto own = windowsOf(pid);
    for (const auto& window : own) {
        if (window.focused) return window;
    }
    for (const auto& window : own) {
        if (!window.minimized) return window;
    }
    return std::nullopt;
}

bool DesktopWindowsAccessibility::applicationRuns(std::int32_t pid) {
    // Zero and negative numbers would make kill address process groups or every process instead of
    // one.
    if (pid <= 0) return false;
    if (!windowsOf(pid).empty()) return true;
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
    // does exist but may not be signalled, so it counts as running. This keeps an application
    // without windows answerable.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// The caller has already checked that the process runs. noValue means the attribute exists but has
// nothing to give now, attributeUnsupported that applications do not have it here.
AXResult<AXValue> DesktopWindowsAccessibility::applicationAttribute(std::int32_t pid, std::string_view attribute) {
    if (attribute == AXAttribute::role) return answer(AXRole::application);
    if (attribute == AXAttribute::title) {
        // The name lookup is optional; without it, or when it finds nothing, the title has no
        // value.
        auto name = options_.applicationName ? options_.applicationName(pid) : std::nullopt;
        return name ? answer(*name) : failure(AXError::noValue);
    }
    if (attribute == AXAttribute::windows || attribute == AXAttribute::children) {
        std::vector<AXElement> elements;
        for (const auto& window : windowsOf(pid)) elements.push_back(windowElement(window.id));
        return answer(std::move(elements));
    }
    if (attribute == AXAttribute::focusedWindow || attribute == AXAttribute::mainWindow) {
        auto window = focusedWindowOf(pid);
        return window ? answer(windowElement(window->id)) : failure(AXError::noValue);
    }
    if (attribute == AXAttribute::hidden) {
        auto own = windowsOf(pid);
        // Hidden is derived, as the route has no such state: every normal window is minimised. The
        // check for an empty list matters because all_of is true for no windows, which would call
        // a windowless application hidden.
        bool hidden = !own.empty() &&
                      std::all_of(own.begin(), own.end(), [](const DesktopWindow& window) { return window.minimized; });
        return answer(hidden);
    }
    if (attribute == AXAttribute::frontmost) {
        auto own = windowsOf(pid);
        return answer(std::any_of(own.begin(), own.end(), [](const DesktopWindow& window) { return window.focused; }));
    }
    return failure(AXError::attributeUnsupported);
}

// Answers from the window as the caller just looked it up; only the frame attributes go through
// frameOf, which may put a pending request in place of the reported frame.
AXResult<AXValue> DesktopWindowsAccessibility::windowAttribute(const DesktopWindow& window,
                                                               std::string_view attribute) {
    if (attribute == AXAttribute::role) return answer(AXRole::window);
    if (attribute == AXAttribute::subrole) return answer(window.normal ? AXSubrole::standardWindow : "AXUnknown");
    if (attribute == AXAttribute::title) return answer(window.title);
    if (attribute == AXAttribute::position || attribute == AXAttribute::size || attribute == AXAttribute::frame) {
        auto frame = frameOf(window);
        if (!frame) return failure(AXError::noValue);
        if (attribute == AXAttribute::position) return answer(frame->origin);
        if (attribute == AXAttribute::size) return answer(frame->size);
        return answer(*frame);
    }
    if (attribute == AXAttribute::minimized) return answer(window.minimized);
    if (attribute == AXAttribute::fullScreen) return answer(window.fullScreen);
    if (attribute == AXAttribute::main || attribute == AXAttribute::focused) return answer(window.focused);
    if (attribute == AXAttribute::closeButton) return answer(closeButtonElement(window.id));
    if (attribute == AXAttribute::children) return answer(std::vector<AXElement>{closeButtonElement(window.id)});
    if (attribute == AXAttribute::parent) return answer(applicationElement(window.pid));
    // These buttons are known attributes without an element behind them, hence noValue; only the
    // close button can be pressed, through performAction.
    if (attribute == AXAttribute::fullScreenButton || attribute == AXAttribute::zoomButton ||
        attribute == AXAttribute::minimizeButton) {
        return failure(AXError::noValue);
    }
    return failure(AXError::attributeUnsupported);
}

AXResult<AXValue> DesktopWindowsAccessibility::copyAttributeValue(AXElement element, std::string_view attribute) {
    if (!isTrusted()) return failure(AXError::apiDisabled);
    WindowElement target = WindowElement::decode(element);
    switch (target.kind) {
    case Kind::none:
        return failure(AXError::illegalArgument);
    case Kind::systemWide:
        if (attribute == AXAttribute::role) return answer(AXRole::systemWide);
        if (attribute == AXAttribute::focusedApplication) {
            for (const auto& window : options_.windows->windows()) {
                // A focused window whose process is unknown cannot be turned into an application
                // element, so it is passed over.
                if (window.focused && window.pid > 0) return answer(applicationElement(window.pid));
            }
            return failure(AXError::noValue);
        }
        return failure(AXError::attributeUnsupported);
    case Kind::application: {
        auto pid = static_cast<std::int32_t>(target.value);
        if (!applicationRuns(pid)) return failure(AXError::cannotComplete);
        return applicationAttribute(pid, attribute);
    }
    case Kind::window: {
        auto found = window(target.value);
        if (!found) return failure(AXError::invalidUIElement);
        return windowAttribute(*found, attribute);
    }
    case Kind::closeButton: {
        auto found = window(target.value);
        if (!found) return failure(AXError::invalidUIElement);
        if (attribute == AXAttribute::role) return answer(AXRole::button);
        // The attribute's name doubles as the subrole of the button.
        if (attribute == AXAttribute::subrole) return answer(AXAttribute::closeButton);
        if (attribute == AXAttribute::window || attribute == AXAttribute::parent) {
            return answer(windowElement(found->id));
        }
        // The route tells the frame of the window but not where its buttons are.
        if (attribute == AXAttribute::position || attribute == AXAttribute::size) return failure(AXError::noValue);
        return failure(AXError::attributeUnsupported);
    }
    }
    return failure(AXError::illegalArgument);
}

// Says what the route's abilities allow, not whether a request would succeed for this window. The
// attributes that are known but fixed give false; unknown ones give an error.
AXResult<bool> DesktopWindowsAccessibility::isAttributeSettable(AXElement element, std::string_view attribute) {
    if (!isTrusted()) return {AXError::apiDisabled, std::nullopt};
    WindowElement target = WindowElement::decode(element);
    auto settable = [](bool yes) { return AXResult<bool>{AXError::success, yes}; };
    switch (target.kind) {
    case Kind::application: {
        auto pid = static_cast<std::int32_t>(target.value);
        if (!applicationRuns(pid)) return {AXError::cannotComplete, std::nullopt};
        if (attribute == AXAttribute::hidden) return settable(can(DesktopWindows::Ability::minimize));
        if (attribute == AXAttribute::frontmost) return settable(can(DesktopWindows::Ability::activate));
        if (attribute == AXAttribute::role || attribute == AXAttribute::title || attribute == AXAttribute::windows ||
            attribute == AXAttribute::children || attribute == AXAttribute::focusedWindow ||
            attribute == AXAttribute::mainWindow) {
            return settable(false);
        }
        return {AXError::attributeUnsupported, std::nullopt};
    }
    case Kind::window: {
        if (!window(target.value)) return {AXError::invalidUIElement, std::nullopt};
        if (attribute == AXAttribute::position || attribute == AXAttribute::size) {
            return settable(can(DesktopWindows::Ability::frames));
        }
        if (attribute == AXAttribute::minimized) return settable(can(DesktopWindows::Ability::minimize));
        if (attribute == AXAttribute::fullScreen) return settable(can(DesktopWindows::Ability::fullScreen));
        if (attribute == AXAttribute::main || attribute == AXAttribute::focused) {
            return settable(can(DesktopWindows::Ability::activate));
        }
        if (isReadOnlyWindowAttribute(attribute)) return settable(false);
        return {AXError::attributeUnsupported, std::nullopt};
    }
    case Kind::closeButton:
        if (!window(target.value)) return {AXError::invalidUIElement, std::nullopt};
        return {AXError::attributeUnsupported, std::nullopt};
    case Kind::systemWide:
        if (attribute == AXAttribute::role || attribute == AXAttribute::focusedApplication) return settable(false);
        return {AXError::attributeUnsupported, std::nullopt};
    case Kind::none:
        break;
    }
    return {AXError::illegalArgument, std::nullopt};
}

// Resolves the element, then hands over to setApplicationAttribute or setWindowAttribute. For
// requests that reach the route, success means that it took them, not that the window has changed.
AXError DesktopWindowsAccessibility::setAttributeValue(AXElement element, std::string_view attribute,
                                                       const AXValue& value) {
    if (!isTrusted()) return AXError::apiDisabled;
    WindowElement target = WindowElement::decode(element);
    switch (target.kind) {
    case Kind::application: {
        auto pid = static_cast<std::int32_t>(target.value);
        if (!applicationRuns(pid)) return AXError::cannotComplete;
        return setApplicationAttribute(pid, attribute, value);
    }
    case Kind::window: {
        auto found = window(target.value);
        if (!found) return AXError::invalidUIElement;
        return setWindowAttribute(*found, element, attribute, value);
    }
    case Kind::closeButton:
        if (!window(target.value)) return AXError::invalidUIElement;
        return AXError::attributeUnsupported;
    case Kind::systemWide:
        return AXError::attributeUnsupported;
    case Kind::none:
        break;
    }
    return AXError::illegalArgument;
}

// Turns hiding, showing and bringing forward an application into requests for its single windows,
// since the route knows only windows.
AXError DesktopWindowsAccessibility::setApplicationAttribute(std::int32_t pid, std::string_view attribute,
                                                             const AXValue& value) {
    if (attribute != AXAttribute::hidden && attribute != AXAttribute::frontmost) return AXError::attributeUnsupported;
    if (!value.boolean()) return AXError::illegalArgument;
    DesktopWindows& windows = *options_.windows;
    auto own = windowsOf(pid);
    bool asked = false;
    if (attribute == AXAttribute::frontmost) {
        // Setting frontmost to false does nothing, and neither does bringing forward an
        // application without windows; both still count as success.
        if (!*value.boolean() || own.empty()) return AXError::success;
        return windows.activate(own.front().id) ? AXError::success : AXError::cannotComplete;
    }
    if (*value.boolean()) {
        for (const auto& window : own) {
            // The request stands left of `||` so that it is made for each window. The other way
            // round, the first accepted request would short-circuit the rest and leave their
            // windows open.
            if (!window.minimized) asked = windows.setMinimized(window.id, true) || asked;
        }
    } else {
        // Back to front, so that the frontmost ends up in front.
        for (auto it = own.rbegin(); it != own.rend(); ++it) {
            if (it->minimized) asked = windows.setMinimized(it->id, false) || asked;
        }
    }
    // Judged from the list taken before the requests. Hiding two windows that are both minimised
    // already asks nothing and succeeds, as does an application without windows; if a window
    // needed the change and no request was accepted, the result is cannotComplete. One accepted
    // request is enough for success.
    bool nothingToDo = std::none_of(own.begin(), own.end(),
                                    [&](const DesktopWindow& window) { return window.minimized != *value.boolean(); });
    return asked || nothingToDo ? AXError::success : AXError::cannotComplete;
}

// A value of the wrong type gives illegalArgument. A state the window already has succeeds without
// a request, so setting it again causes no work on the desktop.
AXError DesktopWindowsAccessibility::setWindowAttribute(const DesktopWindow& window, AXElement element,
                                                        std::string_view attribute, const AXValue& value) {
    DesktopWindows& windows = *options_.windows;
    if (attribute == AXAttribute::position) {
        if (!value.point()) return AXError::illegalArgument;
        // Only one half of the frame is given; moveFrame fills in the other from the pending or
        // present frame.
        return moveFrame(window, element, *value.point(), std::nullopt);
    }
    if (attribute == AXAttribute::size) {
        if (!value.size()) return AXError::illegalArgument;
        return moveFrame(window, element, std::nullopt, *value.size());
    }
    if (isReadOnlyWindowAttribute(attribute)) return AXError::attributeUnsupported;
    if (attribute != AXAttribute::minimized && attribute != AXAttribute::fullScreen && attribute != AXAttribute::main &&
        attribute != AXAttribute::focused) {
        return AXError::attributeUnsupported;
    }
    if (!value.boolean()) return AXError::illegalArgument;
    const bool on = *value.boolean();
    auto asked = [](bool accepted) { return accepted ? AXError::success : AXError::cannotComplete; };
    if (attribute == AXAttribute::minimized) {
        if (window.minimized == on) return AXError::success;
        return asked(windows.setMinimized(window.id, on));
    }
    if (attribute == AXAttribute::fullScreen) {
        if (window.fullScreen == on) return AXError::success;
        return asked(windows.setFullScreen(window.id, on));
    }
    // "AXMain", "AXFocused": only becoming so does anything.
    if (!on || window.focused) return AXError::success;
    return asked(windows.activate(window.id));
}

// Lets reads agree with writes that are still under way. A move counts as pending while it is
// unsent, or while the reported frame still equals the one from just before sending. As soon as
// the desktop reports a different frame, that real one is given, even if it is not the one asked
// for.
std::optional<Rect> DesktopWindowsAccessibility::frameOf(const DesktopWindow& window) const {
    auto move = moves_.find(window.id);
    // Asked for and not answered yet: the window is on its way there.
    if (move != moves_.end() && (!move->second.sent || window.frame == move->second.before)) {
        return move->second.asked;
    }
    return window.frame;
}

// Records the wanted frame and returns at once; the request goes out later from sendMoves. For a
// window at (0, 0) sized 400 by 300, setting the position (100, 0) records (100, 0, 400, 300).
// Setting the size 800 by 600 next starts from that pending frame and records (100, 0, 800, 600),
// so a single request carries both.
AXError DesktopWindowsAccessibility::moveFrame(const DesktopWindow& window, AXElement element,
                                               std::optional<Point> origin, std::optional<Size> size) {
    if (!can(DesktopWindows::Ability::frames)) {
        // Halves, quarters and tiling would each fail in silence: the user hears why, once.
        if (!saidCannotMove_ && options_.diagnostics) {
            saidCannotMove_ = true;
            options_.diagnostics->line(cannotMoveLine(options_.windows->name()));
        }
        return AXError::cannotComplete;
    }
    const std::uint32_t id = window.id;
    // Taken through frameOf and not from window.frame, or a size set right after a position would
    // bring back the old origin.
    auto current = frameOf(window);
    // What the window's other half is cannot be made up.
    if (!current && !(origin && size)) return AXError::cannotComplete;
    const Rect asked(origin ? *origin : current->origin, size ? *size : current->size);
    auto found = moves_.find(id);
    Move* earlier = found != moves_.end() ? &found->second : nullptr;
    // Asked for already: the request is still to go, or on its way.
    if (earlier && asked == earlier->asked) return AXError::success;
    // Already there, so normally nothing needs to go out. A tiled window is excepted because the
    // request also makes it float. If an earlier request has been sent, the window may yet move to
    // that frame, so this one must follow it even though the frames match now.
    if (window.frame && asked == *window.frame && !window.tiled) {
        if (!earlier) return AXError::success;
        // Back where it is before anything went out: nothing is to go.
        if (!earlier->sent) {
            moves_.erase(found);
            return AXError::success;
        }
    }
    // The timer knows only the window's id, so left running it would settle the new move at the
    // old one's time.
    if (earlier) earlier->timer.cancel();
    // Replaces an earlier move altogether, and observers hear no outcome for that one. A deadline
    // of 0 means not set yet; sendMoves reads `before` again when the request really goes out.
    moves_[id] =
        Move{.element = element, .asked = asked, .sent = false, .before = window.frame, .deadline = 0, .timer = {}};
    // One task serves all moves recorded before it runs, however many windows they concern.
    if (!sendPosted_) {
        sendPosted_ = true;
        options_.mainQueue->post([weak = std::weak_ptr<DesktopWindowsAccessibility*>(lifetime_)] {
            if (auto self = weak.lock()) (*self)->sendMoves();
        });
    }
    return AXError::success;
}

// Sends the moves that have not gone out yet; those already sent stay in moves_ and are skipped.
void DesktopWindowsAccessibility::sendMoves() {
    // Cleared first, so that a move recorded from here on posts a task of its own.
    sendPosted_ = false;
    // Gathered and settled after the loop, because settleMove erases from moves_ and calls
    // observers that may ask for new moves.
    std::vector<std::uint32_t> refused;
    for (auto& [id, move] : moves_) {
        if (move.sent) continue;
        auto current = window(id);
        // Marked before setFrame is called, since changed() ignores news while no move is marked
        // as sent.
        move.sent = true;
        // Some time may have passed since moveFrame, and `before` has to be the frame just before
        // the request: a later difference from it is taken as the desktop's answer.
        move.before = current ? current->frame : std::nullopt;
        if (!current || !options_.windows->setFrame(id, move.asked)) {
            refused.push_back(id);
            continue;
        }
        // The timeout set for the element limits how long the answer may take.
        arm(id, move, timeouts_.of(move.element));
    }
    // A window gone, or a request the route did not take: the window stays where it is.
    for (std::uint32_t id : refused) settleMove(id);
}

// Starts the wait for an answer. The deadline is fixed once: sent at uptime 10 with 1.5 seconds,
// it is 11.5, and checkMoves may shorten the wait but not pass it. The timer carries the id and
// not a reference to the move, which may be replaced or erased meanwhile.
void DesktopWindowsAccessibility::arm(std::uint32_t id, Move& move, double seconds) {
    move.timer.cancel();
    if (move.deadline == 0) move.deadline = options_.mainQueue->uptime() + seconds;
    move.timer = options_.mainQueue->after(seconds,
                                           [weak = std::weak_ptr<DesktopWindowsAccessibility*>(lifetime_), id] {
                                               if (auto self = weak.lock()) (*self)->settleMove(id);
                                           });
}

// Bursts of news lead to one check, as a further one is posted only after checkMoves has begun.
// News without a sent move is ignored, since nothing waits for it.
void DesktopWindowsAccessibility::changed() {
    if (checkPosted_ || std::none_of(moves_.begin(), moves_.end(), [](const auto& move) { return move.second.sent; })) {
        return;
    }
    // Never back into the route from its own news: looked at from the main queue.
    checkPosted_ = true;
    options_.mainQueue->post([weak = std::weak_ptr<DesktopWindowsAccessibility*>(lifetime_)] {
        if (auto self = weak.lock()) (*self)->checkMoves();
    });
}

// Sorts each sent move by what the window shows now: gone or at the asked frame, it is settled at
// once; still at the old frame, it goes on waiting for its timer; at some other frame, it gets a
// short time to come to rest.
void DesktopWindowsAccessibility::checkMoves() {
    // Reset before looking, so that news arriving during the check posts another one.
    checkPosted_ = false;
    std::vector<std::uint32_t> settled;
    for (auto& [id, move] : moves_) {
        if (!move.sent) continue;
        auto current = window(id);
        if (!current || reachedFrame(current->frame, move.asked)) {
            settled.push_back(id);
            continue;
        }
        if (current->frame == move.before) continue;
        // The desktop answered with another frame: once it kept it for a moment, that is its
        // answer (but no later than the deadline).
        double left = move.deadline - options_.mainQueue->uptime();
        // Each check that finds such a frame starts the short wait anew, so a window being
        // animated is not judged halfway.
        move.timer.cancel();
        // With a settle time of 0.2 seconds and 0.05 left, the wait is 0.05; past the deadline it
        // is 0, never negative.
        move.timer = options_.mainQueue->after(std::max(0.0, std::min(options_.settleTime, left)),
                                               [weak = std::weak_ptr<DesktopWindowsAccessibility*>(lifetime_),
                                                id = id] {
                                                   if (auto self = weak.lock()) (*self)->settleMove(id);
                                               });
    }
    // Settled after the loop for the same reason as in sendMoves: moves_ must not change while it
    // is walked.
    for (std::uint32_t id : settled) settleMove(id);
}

// Ends a move, whether it was reached, refused or timed out, and reports the frame the window has
// now. A window that is gone gives no ended frame and reached = false.
void DesktopWindowsAccessibility::settleMove(std::uint32_t id) {
    auto found = moves_.find(id);
    // The move may have been settled by another route already, for instance by a check just before
    // its timer fired.
    if (found == moves_.end()) return;
    // Taken out of moves_ before anyone is told, so that frameOf gives the real frame again and an
    // observer can ask for a new move of the same window without it being erased here.
    Move move = std::move(found->second);
    moves_.erase(found);
    move.timer.cancel();
    FrameOutcome outcome{.window = move.element, .asked = move.asked, .ended = std::nullopt, .reached = false};
    if (auto current = window(id)) {
        outcome.ended = current->frame;
        outcome.reached = reachedFrame(current->frame, move.asked);
    }
    // An observer may add or end a subscription.
    auto observers = observers_;
    // Runs over the copy, so an observer that is unsubscribed during this round is still called
    // for this outcome.
    for (const auto& [key, observer] : observers) observer(outcome);
}

// Keys count upward, so ending an old subscription cannot remove a newer observer. The weak
// pointer lets a subscription outlive this object. Only moves settled from now on are reported.
Subscription DesktopWindowsAccessibility::observeFrameOutcomes(std::function<void(const FrameOutcome&)> observer) {
    const std::uint64_t key = nextObserver_++;
    observers_.emplace(key, std::move(observer));
    return Subscription([weak = std::weak_ptr<DesktopWindowsAccessibility*>(lifetime_), key] {
        if (auto self = weak.lock()) (*self)->observers_.erase(key);
    });
}

// Windows can be raised and close buttons pressed, nothing else. The element is checked before the
// action, so a window that is gone gives invalidUIElement whatever the action is.
AXError DesktopWindowsAccessibility::performAction(AXElement element, std::string_view action) {
    if (!isTrusted()) return AXError::apiDisabled;
    WindowElement target = WindowElement::decode(element);
    DesktopWindows& windows = *options_.windows;
    switch (target.kind) {
    case Kind::window: {
        auto found = window(target.value);
        if (!found) return AXError::invalidUIElement;
        if (action != AXAction::raise) return AXError::actionUnsupported;
        return windows.raise(found->id) ? AXError::success : AXError::cannotComplete;
    }
    case Kind::closeButton:
        if (!window(target.value)) return AXError::invalidUIElement;
        if (action != AXAction::press) return AXError::actionUnsupported;
        // Success means that the window was asked to close; it may stay open.
        return windows.close(target.value) ? AXError::success : AXError::cannotComplete;
    case Kind::application: {
        auto pid = static_cast<std::int32_t>(target.value);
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

// Gives the first window in the route's order that contains the point, for the whole system or one
// application. A window with a pending move counts where it was asked to go.
AXResult<AXElement> DesktopWindowsAccessibility::elementAtPosition(AXElement application, Point point) {
    if (!isTrusted()) return {AXError::apiDisabled, std::nullopt};
    WindowElement target = WindowElement::decode(application);
    if (target.kind != Kind::systemWide && target.kind != Kind::application) {
        return {AXError::illegalArgument, std::nullopt};
    }
    // Front to back.
    for (const auto& window : options_.windows->windows()) {
        // Panels and pop-ups are looked through, so a window beneath one can still be found.
        if (!window.normal || window.minimized) continue;
        auto frame = frameOf(window);
        // A window whose frame the desktop does not tell cannot be hit.
        if (!frame || !frame->contains(point)) continue;
        // The frontmost window there hides the ones behind it, of this application or not.
        if (target.kind == Kind::application && window.pid != static_cast<std::int32_t>(target.value)) break;
        processes_[window.id] = window.pid;
        return {AXError::success, windowElement(window.id)};
    }
    return {AXError::noValue, std::nullopt};
}

// Takes effect for requests sent afterwards: sendMoves reads the timeout when a request goes out,
// and a move already waiting keeps its deadline.
AXError DesktopWindowsAccessibility::setMessagingTimeout(AXElement element, double seconds) {
    return timeouts_.set(element, seconds);
}

// Works without trust, unlike the other reads. An application element carries its process itself,
// so whether that still runs is not checked.
AXResult<std::int32_t> DesktopWindowsAccessibility::processIdentifier(AXElement element) {
    WindowElement target = WindowElement::decode(element);
    switch (target.kind) {
    case Kind::application:
        return {AXError::success, static_cast<std::int32_t>(target.value)};
    case Kind::window:
    case Kind::closeButton: {
        if (auto found = window(target.value)) return {AXError::success, found->pid};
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

// The number is the route's id for the window, given only while the window is listed. Close
// buttons carry the same number but are refused.
AXResult<std::uint32_t> DesktopWindowsAccessibility::windowNumber(AXElement element) {
    if (!isTrusted()) return {AXError::apiDisabled, std::nullopt};
    WindowElement target = WindowElement::decode(element);
    if (target.kind != Kind::window) return {AXError::illegalArgument, std::nullopt};
    if (!window(target.value)) return {AXError::invalidUIElement, std::nullopt};
    return {AXError::success, target.value};
}

} // namespace platform

} // namespace corvane
