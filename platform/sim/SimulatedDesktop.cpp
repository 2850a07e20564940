/*
 * Owns the state of a whole simulated desktop and hands it out through the platform's service
 * interfaces. Elements, applications and windows are held by unique pointers, so the references
 * passed around stay valid as the containers grow, while order_ only lists windows front to back.
 * Mouse input updates the pointer, focus and stacking order before input monitoring hears of it; a
 * key goes to the hot keys first and to monitoring only if none takes it. A change of frontmost
 * application reaches observers later, through the main queue. Accessibility refusals and records
 * are kept here as well.
 */
#include "platform/sim/SimulatedDesktop.h"

#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedScreens.h"
#include "platform/sim/SimulatedWindowServer.h"

#include "ZadizezIved/KeyCombo.h"

#include <algorithm>

namespace corvane {

namespace platform::sim {

namespace {

// Null when the caller names a home folder, so a temporary one is created just when it is needed.
std::unique_ptr<TemporaryFolder> temporaryHomeUnless(const std::optional<std::filesystem::path>& home) {
    return home ? nullptr : std::make_unique<TemporaryFolder>();
}

constexpr double menuBarHeight = 25;

} // namespace

SimulatedDesktop::SimulatedDesktop() : SimulatedDesktop(Options{}) {}

// home_ reads temporaryHome_->path(), so temporaryHome_ has to be initialized before it. In the
// same way files_ needs home_, and mainQueue_ falls back to the address of scheduler_.
SimulatedDesktop::SimulatedDesktop(Options options)
    : temporaryHome_(temporaryHomeUnless(options.home)),
      home_(options.home ? *options.home : temporaryHome_->path()),
      scheduler_(options.startUptime),
      files_(home_),
      diagnostics_(options.echoDiagnostics),
      mainQueue_(options.mainQueue ? options.mainQueue : &scheduler_),
      trusted_(options.trusted),
      observers_(std::make_shared<std::map<std::uint64_t, std::function<void(const RunningApplication&)>>>()),
      workspace_(std::make_unique<SimulatedWorkspace>(*this)),
      accessibility_(std::make_unique<SimulatedAccessibility>(*this)),
      windowServer_(std::make_unique<SimulatedWindowServer>(*this)),
      screensPort_(std::make_unique<SimulatedScreens>(*this)) {
    // The system-wide element belongs to no process and gets identifier 0, the same value that
    // frontmost_ uses for none.
    systemWide_ = &createElement(0, SimulatedElement::Role::systemWide);
    thisApplication_ = &addApplication(
        ApplicationSpec(std::string(Preferences::standardDomain), "Corvane").bundle("/Applications/Corvane.app"));
}

SimulatedDesktop::~SimulatedDesktop() = default;

SimulatedWorkspace& SimulatedDesktop::workspace() { return *workspace_; }

Accessibility& SimulatedDesktop::accessibility() { return *accessibility_; }

WindowServer& SimulatedDesktop::windowServer() { return *windowServer_; }

Screens& SimulatedDesktop::screens() { return *screensPort_; }

Services SimulatedDesktop::services() {
    // The pointers are borrowed from this desktop, so the returned struct must not be used after
    // the desktop is gone.
    Services services;
    services.scheduler = &scheduler_;
    services.preferences = &preferences_;
    services.files = &files_;
    services.diagnostics = &diagnostics_;
    services.workspace = workspace_.get();
    services.accessibility = accessibility_.get();
    services.windowServer = windowServer_.get();
    services.screens = screensPort_.get();
    services.multitouch = &multitouch_;
    services.events = &events_;
    services.inputMonitoring = &inputMonitoring_;
    services.dock = &dock_;
    services.power = &power_;
    services.haptics = &haptics_;
    services.processes = &processes_;
    services.registry = &registry_;
    services.systemInfo = &systemInfo_;
    services.microphone = &microphone_;
    services.sound = &sound_;
    services.hotKeys = &hotKeys_;
    services.windowCapture = &windowCapture_;
    services.pointer = &pointer_;
    services.windowScreenshots = &windowScreenshots_;
    services.screenRecordingAccess = &screenRecordingAccess_;
    services.loginItem = &loginItem_;
    services.identifiers = &identifiers_;
    return services;
}

void SimulatedDesktop::recordEffect(Effect::Detail detail) { effects_.record(mainQueue_->uptime(), std::move(detail)); }

Screen SimulatedDesktop::addScreen(ScreenSpec spec) {
    Screen screen;
    screen.frame = spec.frame;
    // An explicit visible frame wins. Otherwise the first screen loses the menu bar strip and
    // later ones keep their full frame. Since y points up, cutting the height takes the strip off
    // the top: a frame at y 0 with height 900 becomes visible from 0 to 875. A frame lower than
    // the menu bar gets height 0, not a negative one.
    if (spec.visibleFrame) {
        screen.visibleFrame = *spec.visibleFrame;
    } else if (screens_.empty()) {
        screen.visibleFrame = Rect(spec.frame.minX(), spec.frame.minY(), spec.frame.width(),
                                   std::max(0.0, spec.frame.height() - menuBarHeight));
    } else {
        screen.visibleFrame = spec.frame;
    }
    if (!spec.noDisplayID) {
        screen.displayID = spec.displayID ? *spec.displayID : nextDisplayID_;
        // Keeps automatic identifiers above those already given out: after an explicit 7 the next
        // is 8, and an explicit 3 after that leaves it at 8.
        nextDisplayID_ = std::max(nextDisplayID_, *screen.displayID + 1);
    }
    // The default name counts the screens present, so an unnamed screen added to one existing
    // screen is "Display 2".
    screen.name = spec.name.empty() ? "Display " + std::to_string(screens_.size() + 1) : spec.name;
    screens_.push_back(screen);
    return screen;
}

void SimulatedDesktop::removeScreen(std::size_t index) {
    if (index < screens_.size()) {
        screens_.erase(screens_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void SimulatedDesktop::setMainScreen(std::size_t index) { mainScreen_ = index; }

SimulatedElement& SimulatedDesktop::createElement(std::int32_t processIdentifier, SimulatedElement::Role role) {
    // Handles count upwards and are not reused, so an old handle cannot come to mean a newer
    // element.
    AXElement handle(nextElement_++);
    auto element = std::make_unique<SimulatedElement>(*this, handle, processIdentifier, role);
    SimulatedElement& created = *element;
    elements_.emplace(handle.identity(), std::move(element));
    return created;
}

SimulatedElement* SimulatedDesktop::element(AXElement handle) const {
    auto found = elements_.find(handle.identity());
    return found == elements_.end() ? nullptr : found->second.get();
}

SimulatedApplication& SimulatedDesktop::addApplication(ApplicationSpec spec) {
    RunningApplication info;
    // A given identifier leaves the automatic counter untouched.
    info.processIdentifier = spec.processIdentifier ? *spec.processIdentifier : nextProcessIdentifier_++;
    info.bundleIdentifier = std::move(spec.bundleIdentifier);
    info.name = std::move(spec.name);
    info.activationPolicy = spec.activationPolicy;
    info.bundlePath = spec.bundlePath;
    info.isHidden = spec.hidden;
    if (spec.bundlePath) {
        // Has to come before info is moved into the application below, because it still reads the
        // bundle identifier. The element, too, takes its process identifier from info first.
        installApplication(*spec.bundlePath, info.bundleIdentifier);
    }
    SimulatedElement& element = createElement(info.processIdentifier, SimulatedElement::Role::application);
    applications_.push_back(std::make_unique<SimulatedApplication>(*this, element, std::move(info)));
    // Element and application refer to each other. The application needs the element when it is
    // constructed, so the link back can be set only afterwards.
    element.application_ = applications_.back().get();
    return *applications_.back();
}

SimulatedApplication* SimulatedDesktop::application(std::int32_t processIdentifier) const {
    // The latest launch wins when a process identifier was reused.
    for (auto it = applications_.rbegin(); it != applications_.rend(); ++it) {
        // Applications that have quit stay in the list and are found as well; callers that need a
        // running one check isRunning() themselves, as frontmost() does.
        if ((*it)->processIdentifier() == processIdentifier) {
            return it->get();
        }
    }
    return nullptr;
}

std::vector<SimulatedApplication*> SimulatedDesktop::applications() const {
    std::vector<SimulatedApplication*> running;
    for (const auto& application : applications_) {
        if (application->isRunning()) {
            running.push_back(application.get());
        }
    }
    return running;
}

void SimulatedDesktop::makeFrontmost(SimulatedApplication& application) {
    if (!application.isRunning()) {
        return;
    }
    // Its windows come forward together, keeping their own order.
    auto own = application.windows();
    // Each orderFront() call puts its window on top, so going from back to front preserves the
    // order: for A above B, raising B and then A leaves A above B.
    for (auto it = own.rbegin(); it != own.rend(); ++it) {
        orderFront(**it);
    }
    // Checked after the windows are raised, so activating the frontmost application again still
    // brings its windows forward but sends observers no second notice.
    if (frontmost_ == application.processIdentifier()) {
        return;
    }
    frontmost_ = application.processIdentifier();
    RunningApplication info = application.info();
    // The posted task outlives this call and perhaps the desktop, so it holds the observer table
    // weakly and a copy of the application's details as they are now.
    std::weak_ptr observers = observers_;
    mainQueue_->post([observers, info] {
        auto table = observers.lock();
        if (!table) {
            return;
        }
        // An observer may end its own or another subscription while being told.
        std::vector<std::uint64_t> tokens;
        for (const auto& [token, observer] : *table) {
            tokens.push_back(token);
        }
        for (std::uint64_t token : tokens) {
            // Looking each token up again skips observers removed earlier in this round. One added
            // during the round is not in the token list and waits for the next change.
            if (auto found = table->find(token); found != table->end()) {
                // Calling a copy keeps the function alive if the observer removes its own table
                // entry while it runs.
                auto observer = found->second;
                observer(info);
            }
        }
    });
}

SimulatedApplication* SimulatedDesktop::frontmost() const {
    if (frontmost_ == 0) {
        return nullptr;
    }
    SimulatedApplication* found = application(frontmost_);
    // The identifier may belong to an application that has quit, which counts as no frontmost
    // application.
    return found && found->isRunning() ? found : nullptr;
}

// Returns true when a hot key took the press, in which case input monitoring is not told of it.
// The key-down is noted with events_ in both cases.
bool SimulatedDesktop::pressKey(std::uint16_t keyCode, std::uint64_t flags) {
    events_.noteUserKeyDown();
    // Hot keys are registered with the four modifier keys only.
    std::uint32_t modifiers = 0;
    if (flags & KeyCombo::maskCommand) {
        modifiers |= HotKeyService::cmdKey;
    }
    if (flags & KeyCombo::maskShift) {
        modifiers |= HotKeyService::shiftKey;
    }
    if (flags & KeyCombo::maskAlternate) {
        modifiers |= HotKeyService::optionKey;
    }
    if (flags & KeyCombo::maskControl) {
        modifiers |= HotKeyService::controlKey;
    }
    if (hotKeys_.press(keyCode, modifiers)) {
        return true;
    }
    inputMonitoring_.typeKey(keyCode, flags);
    return false;
}

void SimulatedDesktop::mouse(MouseAction action, Point at, std::uint64_t modifierFlags) {
    // A modifier change is reported ahead of the mouse event and only when it differs from the
    // last call, so listeners know the held keys before they see the click.
    if (modifierFlags != heldModifiers_) {
        heldModifiers_ = modifierFlags;
        inputMonitoring_.mouse({MonitoredEventType::flagsChanged, modifierFlags});
    }
    // Global coordinates to screen coordinates: y up from the first screen's bottom edge.
    const double height = screens_.empty() ? 0 : screens_.front().frame.height();
    pointer_.moveTo({at.x, height - at.y});

    // The drag case relies on this initial value and does not set the type itself.
    MonitoredEventType type = MonitoredEventType::leftMouseDragged;
    switch (action) {
    case MouseAction::down: {
        type = MonitoredEventType::leftMouseDown;
        pointer_.press(Pointer::leftButton);
        // Drops any drag left over from an earlier press that had no matching release.
        windowDrag_.reset();
        // This is a copy of the stacking order, so the iterator found in it stays valid while the
        // calls below rearrange order_. The search runs front to back, so the topmost window under
        // the point is hit.
        auto order = windowOrder();
        auto under = std::find_if(order.begin(), order.end(), [&](SimulatedWindow* window) {
            return window->isOnScreen() && window->frame().contains(at);
        });
        if (under != order.end()) {
            SimulatedWindow& window = **under;
            window.application().focus(window);
            makeFrontmost(window.application());
            // makeFrontmost() keeps the application's windows in their existing order, so the
            // clicked window has to be raised separately afterwards.
            window.bringToFront();
            if (at.y - window.frame().minY() < titleStripHeight) {
                // Remembers where in the title strip the window was gripped. A window at (100,
                // 200) pressed at (150, 205) gives the offset (50, 5), so dragging to (300, 400)
                // places it at (250, 395) before the menu bar limit.
                windowDrag_ = WindowDrag{window.number(), {at.x - window.frame().minX(), at.y - window.frame().minY()}};
            }
        }
        break;
    }
    case MouseAction::drag:
        if (windowDrag_) {
            // The drag stores a number, not a pointer, and looks the window up on each move; if it
            // has closed meanwhile, nothing moves.
            if (SimulatedWindow* window = this->window(windowDrag_->window); window && window->isOpen()) {
                double top = at.y - windowDrag_->offset.y;
                // The title bar stays below the menu bar of the screen under the pointer.
                const Point pointer = pointer_.location();
                for (const Screen& screen : screens_) {
                    const Rect& frame = screen.frame;
                    // Screen coordinates: the top edge is inside, the bottom edge is not.
                    if (pointer.x >= frame.minX() && pointer.x < frame.maxX() && pointer.y > frame.minY() &&
                        pointer.y <= frame.maxY()) {
                        // Converts the top of the visible area back to coordinates that grow
                        // downwards. With a first screen 900 high and visible up to 875, the
                        // window's top cannot go above 25. If the pointer is on no screen, no
                        // limit applies.
                        top = std::max(top, height - screen.visibleFrame.maxY());
                        break;
                    }
                }
                window->setFrame(
                    Rect(at.x - windowDrag_->offset.x, top, window->frame().width(), window->frame().height()));
            }
        }
        break;
    case MouseAction::up:
        type = MonitoredEventType::leftMouseUp;
        pointer_.release(Pointer::leftButton);
        windowDrag_.reset();
        break;
    }
    // Sent last, so a listener that looks at the pointer or the windows sees the state after this
    // event.
    inputMonitoring_.mouse({type, modifierFlags});
}

void SimulatedDesktop::installApplication(std::filesystem::path bundlePath,
                                          std::optional<std::string> bundleIdentifier) {
    files_.addPresentFolder(bundlePath);
    // Installing the same normalized path again replaces the recorded identifier.
    bundles_[bundlePath.lexically_normal()] = std::move(bundleIdentifier);
}

SimulatedWindow& SimulatedDesktop::createWindow(SimulatedApplication& application, Rect frame, std::string title) {
    SimulatedElement& element = createElement(application.processIdentifier(), SimulatedElement::Role::window);
    windows_.push_back(
        std::make_unique<SimulatedWindow>(*this, application, nextWindowNumber_++, element, frame, std::move(title)));
    SimulatedWindow& window = *windows_.back();
    element.window_ = &window;
    // A new window starts in front of all others. windows_ owns it, and order_ holds just a
    // pointer.
    order_.insert(order_.begin(), &window);
    return window;
}

void SimulatedDesktop::orderFront(SimulatedWindow& window) {
    // Removing the window first prevents a second entry for it in the order.
    removeFromOrder(window);
    order_.insert(order_.begin(), &window);
}

void SimulatedDesktop::removeFromOrder(SimulatedWindow& window) {
    order_.erase(std::remove(order_.begin(), order_.end(), &window), order_.end());
}

SimulatedWindow* SimulatedDesktop::window(std::uint32_t number) const {
    // Searches the owned windows rather than the stacking order, so a result is not necessarily
    // open.
    for (const auto& window : windows_) {
        if (window->number() == number) {
            return window.get();
        }
    }
    return nullptr;
}

std::vector<SimulatedWindow*> SimulatedDesktop::windowOrder() const { return order_; }

void SimulatedDesktop::refuseAttribute(std::optional<AXElement> element, std::string attribute, AXError error) {
    readRefusals_.push_back({element, std::move(attribute), error});
}

void SimulatedDesktop::refuseSetting(std::optional<AXElement> element, std::string attribute, AXError error) {
    writeRefusals_.push_back({element, std::move(attribute), error});
}

void SimulatedDesktop::clearAccessibilityFailures() {
    readRefusals_.clear();
    writeRefusals_.clear();
}

std::optional<AXError> SimulatedDesktop::refusal(const std::vector<Refusal>& refusals, AXElement element,
                                                 std::string_view attribute) const {
    for (const auto& candidate : refusals) {
        // A refusal without an element matches every element. The first match in the order of
        // registration wins, so a general refusal added earlier overrides a later one for a
        // specific element with the same attribute.
        if (candidate.attribute == attribute && (!candidate.element || *candidate.element == element)) {
            return candidate.error;
        }
    }
    return std::nullopt;
}

std::uint64_t SimulatedDesktop::addObserver(std::function<void(const RunningApplication&)> observer) {
    // Tokens increase and are not reused. As the table is sorted by token, observers are told in
    // the order they subscribed.
    std::uint64_t token = nextObserver_++;
    observers_->emplace(token, std::move(observer));
    return token;
}

void SimulatedDesktop::clearRecords() {
    // Clears the attribute writes and performed actions; the effect log and the refusals stay.
    attributeWrites_.clear();
    performedActions_.clear();
}

} // namespace platform::sim

} // namespace corvane
