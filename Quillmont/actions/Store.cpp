#include "Quillmont/actions/Store.h"

#include "Quillmont/actions/ActionFeedback.h"
#include "Quillmont/actions/ActionRunner.h"
#include "Quillmont/actions/AllApplications.h"
#include "Quillmont/actions/AutoScroller.h"
#include "Quillmont/actions/ConfigurationFile.h"
#include "Quillmont/actions/GesturePerformer.h"
#include "Quillmont/actions/KeyPoster.h"
#include "Quillmont/actions/SettingsTable.h"
#include "Quillmont/actions/SystemActions.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/Log.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/Diagnostics.h"
#include "platform/EventServices.h"
#include "platform/Files.h"
#include "platform/LockChecks.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

using Field = Store::Field;

// A name serves as a user-defaults key, so no two may be alike.
constexpr bool distinctNames() {
    for (std::size_t i = 0; i < Store::fieldCount; ++i) {
        auto name = storeFieldName(static_cast<Field>(i));
        if (name.empty()) return false;
        for (std::size_t j = i + 1; j < Store::fieldCount; ++j) {
            if (name == storeFieldName(static_cast<Field>(j))) return false;
        }
    }
    return true;
}
static_assert(distinctNames());
static_assert(storeFieldName(Field::swipeDistance) == "swipeDistance");

static_assert(settings::swipeDistance.fallback == Store::defaultSwipeDistance);
static_assert(std::ranges::equal(settings::tilingStyles, PrimaryTilingStyleCases::rawValues));

const std::string& fivePinchInName() {
    static const std::string name = Gesture::fiveFingerPinchIn.name();
    return name;
}

// The gestures with a built-in default, the pinches that open the app launcher.
bool hasBuiltInDefault(std::string_view key) {
    static const std::string fourPinchIn = Gesture::fourFingerPinchIn.name();
    return key == fourPinchIn || key == fivePinchInName();
}

const Action& showAppsDefault() {
    static const Action action{.preset = ActionKind::showApps};
    return action;
}

} // namespace

std::string_view Store::name(Field field) { return storeFieldName(field); }

Store::Store(const platform::Services& services, GesturePipeline& pipeline)
    : defaults_(services.requirePreferences().standard()),
      files_(services.requireFiles()),
      diagnostics_(services.requireDiagnostics()),
      workspace_(services.requireWorkspace()),
      pipeline_(pipeline),
      probes_(services),
      configURL_(files_.folder(platform::Files::Folder::applicationSupport) /
                 ConfigurationFile::applicationSupportPath),
      defaultConfiguration_(ConfigurationFile::defaultTextFor(services.requireSystemInfo().desktopFamily())),
      accessibility_(services.requireAccessibility()),
      keyPoster_(std::make_unique<KeyPoster>(services.requireEvents(), services.requireScheduler())),
      systemActions_(std::make_unique<SystemActions>(*this, services, *keyPoster_)),
      allApplications_(std::make_unique<AllApplications>(*this, services)),
      shortcutLoop_(std::make_unique<ShortcutLoop>(*this, services, *keyPoster_)),
      autoScroller_(std::make_unique<AutoScroller>(*this, services)),
      feedback_(std::make_unique<ActionFeedback>(*this, services)),
      runner_(std::make_unique<ActionRunner>(*this, services, *keyPoster_, *allApplications_, *shortcutLoop_)),
      performer_(std::make_unique<GesturePerformer>(*this, services, *keyPoster_, *feedback_, *runner_)) {
    services_ = services;
    readSettings();
    // Layouts that do not decode are named in the window manager's log.
    Log log(files_, services.requireScheduler());
    savedWindowLayouts_ = SavedWindowLayout::load(defaults_, log);
}

Store::Store(const platform::Services& services, GesturePipeline& pipeline, WindowManager& windowManager,
             PinOnTop& pinOnTop)
    : Store(services, pipeline) {
    windowManager_ = &windowManager;
    pinOnTop_ = &pinOnTop;
    // Switching tiling on repopulates through this bridge, which brings back what it minimized.
    windowManager.setTilingRepopulator(
        [weak = std::weak_ptr<Store*>(lifetime_)](bool primary, bool secondary, bool useQuadrants) {
            if (auto self = weak.lock()) (*self)->repopulateTiling(primary, secondary, useQuadrants);
        });
}

Store::~Store() = default;

void Store::readSettings() {
    const auto& d = defaults_;
    showGestureFeedback_ = settings::showGestureFeedback.read(d);
    gestureHaptics_ = settings::gestureHaptics.read(d);
    gestureHapticPulses_ = settings::gestureHapticPulses.read(d);

    lentoraEnabled_ = settings::lentoraEnabled.read(d);
    lentoraAutoTile_ = settings::lentoraAutoTile.read(d);
    lentoraAutoTileSecondary_ = settings::lentoraAutoTileSecondary.read(d, lentoraAutoTile_);
    lentoraPrimaryTilingStyle_ = *PrimaryTilingStyle::fromRawValue(settings::lentoraPrimaryTilingStyle.read(d));
    lentoraPrimaryLimit_ = settings::lentoraPrimaryLimit.read(d);
    lentoraSecondaryRows_ = settings::lentoraSecondaryRows.read(d);
    lentoraSecondaryColumns_ = settings::lentoraSecondaryColumns.read(d);

    listenForSnaps_ = settings::listenForSnaps.read(d);
    showTrackpadOverlay_ = settings::showTrackpadOverlay.read(d);
    showDockHoverPreviews_ = settings::showDockHoverPreviews.read(d);
    showDockBrowserTabs_ = settings::showDockBrowserTabs.read(d);
    showDemoOverlay_ = settings::showDemoOverlay.read(d);
    // The overlay starts movable exactly when it starts shown.
    moveTrackpadOverlay_ = settings::showTrackpadOverlay.read(d);
    showQuadrantWindowPreview_ = settings::showQuadrantWindowPreview.read(d);

    animateSystemPinches_ = settings::animateSystemPinches.read(d);
    pauseGesturesWhileTyping_ = settings::pauseGesturesWhileTyping.read(d);
    palmDetection_ = settings::palmDetection.read(d);
    edgeDetection_ = settings::edgeDetection.read(d);
    swipeDistance_ = settings::swipeDistance.read(d);

    // A start that finds only the primary auto-tiling switch gives the secondary one the same
    // value once; from then on it keeps its own.
    if (!defaults_.object(settings::lentoraAutoTileSecondary.key)) {
        settings::lentoraAutoTileSecondary.write(defaults_, lentoraAutoTileSecondary_);
    }
}

Connection Store::observeWillChange(std::function<void(Field)> observer) {
    return willChange_.connect(std::move(observer));
}

Connection Store::observePerformedGesture(std::function<void(const Gesture&)> observer) {
    return performer_->observePerformed(std::move(observer));
}

void Store::announce(Field field) {
    if constexpr (platform::LockChecks::enabled) {
        platform::LockChecks::assertNoLeafLockHeld("Store::" + std::string(name(field)));
    }
    willChange_.emit(field);
}

template <typename T>
void Store::assign(Field field, T& member, T value) {
    announce(field);
    member = std::move(value);
}

template <typename Setting, typename T>
void Store::assignPersistent(const Setting& setting, T& member, T value) {
    assign(*setting.field, member, value);
    setting.write(defaults_, member);
}

// ---- Settings

void Store::setShowGestureFeedback(bool value) {
    assignPersistent(settings::showGestureFeedback, showGestureFeedback_, value);
}
void Store::setGestureHaptics(bool value) { assignPersistent(settings::gestureHaptics, gestureHaptics_, value); }
void Store::setGestureHapticPulses(std::int64_t value) {
    assignPersistent(settings::gestureHapticPulses, gestureHapticPulses_, value);
}

void Store::setSavedWindowLayouts(std::vector<SavedWindowLayout> value) {
    assign(Field::savedWindowLayouts, savedWindowLayouts_, std::move(value));
    SavedWindowLayout::save(savedWindowLayouts_, defaults_);
}

void Store::setLentoraEnabled(bool value) { assignPersistent(settings::lentoraEnabled, lentoraEnabled_, value); }
void Store::setLentoraAutoTile(bool value) { assignPersistent(settings::lentoraAutoTile, lentoraAutoTile_, value); }
void Store::setLentoraAutoTileSecondary(bool value) {
    assignPersistent(settings::lentoraAutoTileSecondary, lentoraAutoTileSecondary_, value);
}
void Store::setLentoraPrimaryTilingStyle(PrimaryTilingStyle value) {
    assign(Field::lentoraPrimaryTilingStyle, lentoraPrimaryTilingStyle_, value);
    settings::lentoraPrimaryTilingStyle.write(defaults_, value.rawValue());
}
void Store::setLentoraPrimaryLimit(std::int64_t value) {
    assignPersistent(settings::lentoraPrimaryLimit, lentoraPrimaryLimit_, value);
}
void Store::setLentoraSecondaryRows(std::int64_t value) {
    assignPersistent(settings::lentoraSecondaryRows, lentoraSecondaryRows_, value);
}
void Store::setLentoraSecondaryColumns(std::int64_t value) {
    assignPersistent(settings::lentoraSecondaryColumns, lentoraSecondaryColumns_, value);
}

void Store::setListenForSnaps(bool value) { assignPersistent(settings::listenForSnaps, listenForSnaps_, value); }

void Store::setShowTrackpadOverlay(bool value) {
    assign(Field::showTrackpadOverlay, showTrackpadOverlay_, value);
    setMoveTrackpadOverlay(value);
    settings::showTrackpadOverlay.write(defaults_, value);
}

void Store::setShowDockHoverPreviews(bool value) {
    assignPersistent(settings::showDockHoverPreviews, showDockHoverPreviews_, value);
}
void Store::setShowDockBrowserTabs(bool value) {
    assignPersistent(settings::showDockBrowserTabs, showDockBrowserTabs_, value);
}
void Store::setShowDemoOverlay(bool value) { assignPersistent(settings::showDemoOverlay, showDemoOverlay_, value); }
void Store::setShowQuadrantWindowPreview(bool value) {
    assignPersistent(settings::showQuadrantWindowPreview, showQuadrantWindowPreview_, value);
}
void Store::setAnimateSystemPinches(bool value) {
    assignPersistent(settings::animateSystemPinches, animateSystemPinches_, value);
}
void Store::setPauseGesturesWhileTyping(bool value) {
    assignPersistent(settings::pauseGesturesWhileTyping, pauseGesturesWhileTyping_, value);
}
void Store::setPalmDetection(bool value) { assignPersistent(settings::palmDetection, palmDetection_, value); }
void Store::setEdgeDetection(bool value) { assignPersistent(settings::edgeDetection, edgeDetection_, value); }

void Store::setSwipeDistance(double value) {
    assignPersistent(settings::swipeDistance, swipeDistance_, value);
    auto state = pipeline_.lock();
    state->changeRecognizerOptions().swipeDistance = static_cast<float>(value);
}

// ---- Status and run-time state

void Store::setConfigError(std::optional<std::string> value) {
    assign(Field::configError, configError_, std::move(value));
}
void Store::setSleepStatus(std::optional<std::string> value) {
    assign(Field::sleepStatus, sleepStatus_, std::move(value));
}
void Store::setDeviceCount(std::int64_t value) { assign(Field::deviceCount, deviceCount_, value); }
void Store::setIsAutoScrolling(bool value) { assign(Field::isAutoScrolling, isAutoScrolling_, value); }
void Store::setAutoScrollStatus(std::optional<std::string> value) {
    assign(Field::autoScrollStatus, autoScrollStatus_, std::move(value));
}
void Store::setGesturesPaused(bool value) { assign(Field::gesturesPaused, gesturesPaused_, value); }
void Store::setLentoraStatus(std::string value) { assign(Field::lentoraStatus, lentoraStatus_, std::move(value)); }
void Store::setSnapStatus(std::optional<std::string> value) {
    assign(Field::snapStatus, snapStatus_, std::move(value));
}
void Store::setMoveTrackpadOverlay(bool value) { assign(Field::moveTrackpadOverlay, moveTrackpadOverlay_, value); }
void Store::setIsShortcutLoopRunning(bool value) {
    assign(Field::isShortcutLoopRunning, isShortcutLoopRunning_, value);
}

void Store::setLastGesture(std::optional<std::string> value) {
    assign(Field::lastGesture, lastGesture_, std::move(value));
}

void Store::setFlashing(std::optional<std::string> value) { assign(Field::flashing, flashing_, std::move(value)); }
void Store::setTypingMonitorAvailable(bool value) {
    assign(Field::typingMonitorAvailable, typingMonitorAvailable_, value);
}

// ---- Assignments and the configuration file

void Store::setActions(ActionMap value) { assign(Field::actions, actions_, std::move(value)); }

Error Store::corruptFileError() {
    return Error{"The file couldn\u2019t be opened because it isn\u2019t in the correct format."};
}

void Store::reload() {
    platform::LockChecks::assertNoLeafLockHeld("Store::reload");
    Status created = Ok{};
    if (!files_.exists(configURL_)) {
        created = files_.createDirectories(configURL_.parent_path());
        if (created) created = files_.writeAtomically(configURL_, defaultConfiguration_);
    }
    // A default file that could not be written (a full or read-only disk) is shown with the
    // write's own error, not as a missing file.
    auto loaded = created ? loadConfiguration(configURL_) : Result<ActionMap>(created.error());
    if (loaded) {
        setActions(std::move(loaded).value());
        configLoaded_ = true;
        setConfigError(std::nullopt);
        return;
    }
    configLoaded_ = false;
    std::string message = "Config file has an error, keeping previous settings: " + loaded.error().description;
    diagnostics_.line(message);
    setConfigError(std::move(message));
}

Result<Store::ActionMap> Store::loadConfiguration(const std::filesystem::path& url) {
    auto text = files_.read(url);
    if (!text) return text.error();
    return ConfigurationFile::decode(*text);
}

std::string Store::encoded(const ActionMap& actions) { return ConfigurationFile::encode(actions); }

Status Store::save(ActionMap actions) {
    auto written = files_.writeAtomically(configURL_, encoded(actions));
    if (!written) return written;
    setActions(std::move(actions));
    configLoaded_ = true;
    setConfigError(std::nullopt);
    return Ok{};
}

void Store::set(std::optional<Action> action, const std::string& key) {
    platform::LockChecks::assertNoLeafLockHeld("Store::set");
    if (!configLoaded_) return;
    // A key with a built-in default keeps an empty record, so it stays cleared.
    if (!action && defaultAction(key)) action = Action{};
    // The file is written from the assignments as they will be; only once it is written does
    // the one entry change in place.
    auto written = files_.writeAtomically(configURL_,
                                          ConfigurationFile::encodeEdited(actions_, key, action ? &*action : nullptr));
    if (!written) {
        setConfigError("Couldn't save settings: " + written.error().description);
        return;
    }
    announce(Field::actions);
    if (action) {
        actions_.insert_or_assign(key, std::move(*action));
    } else {
        actions_.erase(key);
    }
    configLoaded_ = true;
    setConfigError(std::nullopt);
}

std::set<std::string> Store::gestureProfileIDs() const {
    std::set<std::string> ids;
    for (const auto& [key, action] : actions_) {
        std::string_view k = key;
        if (k.starts_with(ConfigurationFile::profileMarkerPrefix)) {
            ids.emplace(k.substr(ConfigurationFile::profileMarkerPrefix.size()));
        } else if (k.starts_with(ConfigurationFile::profileGesturePrefix)) {
            auto rest = k.substr(ConfigurationFile::profileGesturePrefix.size());
            ids.emplace(rest.substr(0, rest.find(':')));
        }
    }
    return ids;
}

bool Store::hasGestureProfile(const std::string& bundleID) const {
    if (actions_.contains(std::string(ConfigurationFile::profileMarkerPrefix) + bundleID)) return true;
    // An assignment names its application up to the first ":" after the prefix.
    if (bundleID.find(':') != std::string::npos) return false;
    const std::string prefix = std::string(ConfigurationFile::profileGesturePrefix) + bundleID + ":";
    auto first = actions_.lower_bound(prefix);
    return first != actions_.end() && first->first.starts_with(prefix);
}

Store::ActionMap Store::gestureOverrides(const std::string& bundleID) const {
    std::string prefix = std::string(ConfigurationFile::profileGesturePrefix) + bundleID + ":";
    ActionMap overrides;
    for (auto it = actions_.lower_bound(prefix); it != actions_.end() && it->first.starts_with(prefix); ++it) {
        overrides.emplace(it->first.substr(prefix.size()), it->second);
    }
    return overrides;
}

Status Store::pasteGestureOverrides(const ActionMap& overrides, const std::string& bundleID) {
    platform::LockChecks::assertNoLeafLockHeld("Store::pasteGestureOverrides");
    if (!configLoaded_) return corruptFileError();
    ActionMap edited = actions_;
    for (const auto& [gesture, action] : overrides) {
        edited[std::string(ConfigurationFile::profileGesturePrefix) + bundleID + ":" + gesture] = action;
    }
    return save(std::move(edited));
}

Status Store::exportConfiguration(const std::filesystem::path& url) {
    platform::LockChecks::assertNoLeafLockHeld("Store::exportConfiguration");
    if (!configLoaded_) return corruptFileError();
    ActionMap exported = actions_;
    for (auto& [key, action] : exported) {
        // The receiving Mac may keep the application elsewhere; its bundle identifier finds it.
        if (!action.appBundleID && action.app) action.appBundleID = workspace_.bundleIdentifier(*action.app);
    }
    return files_.writeAtomically(url, encoded(exported));
}

Status Store::importConfiguration(const std::filesystem::path& url) {
    platform::LockChecks::assertNoLeafLockHeld("Store::importConfiguration");
    auto imported = loadConfiguration(url);
    if (!imported) return imported.error();
    if (!configLoaded_ && files_.exists(configURL_)) {
        // The file that failed to load may still be repaired by hand; keep it before the import
        // writes over it, and write nothing when it cannot be kept.
        auto backup = configURL_;
        backup += ".bak";
        if (auto kept = files_.copy(configURL_, backup); !kept) return kept;
    }
    ActionMap merged = actions_;
    for (auto& [key, action] : *imported) merged.insert_or_assign(key, std::move(action));
    return save(std::move(merged));
}

// ---- Resolving a gesture

bool Store::appliesInsideApplications(ActionKind kind) {
    switch (kind) {
    case ActionKind::inherit:
    case ActionKind::none:
    case ActionKind::keys:
    case ActionKind::shortcutLoop:
    case ActionKind::app:
    case ActionKind::shell:
    case ActionKind::previousPage:
    case ActionKind::nextPage:
        return false;
    default:
        return true;
    }
}

const std::optional<std::string>& Store::appsLauncherPath() const {
    if (!appsLauncherPath_) {
        appsLauncherPath_.emplace();
        for (const char* path : {"/System/Applications/Apps.app", "/System/Applications/Launchpad.app"}) {
            if (files_.exists(path)) {
                *appsLauncherPath_ = path;
                break;
            }
        }
    }
    return *appsLauncherPath_;
}

std::optional<Action> Store::defaultAction(std::string_view key) const {
    if (hasBuiltInDefault(key) && appsLauncherPath()) return showAppsDefault();
    return std::nullopt;
}

std::optional<Action> Store::action(const std::string& key) const {
    if (auto found = actions_.find(key); found != actions_.end()) return found->second;
    return defaultAction(key);
}

bool Store::restoresDesktop(const std::string& gesture, const std::optional<std::string>& profile) {
    if (profile || gesture != fivePinchInName()) return false;
    ActionKind kind = ActionKind::forExecution(action(gesture));
    if (kind != ActionKind::showApps && kind != ActionKind::searchOrAsk) return false;
    // Only now look at the windows: the probe reads the whole window list.
    return probes_.desktopHasDisplacedWindows();
}

std::optional<Action> Store::activeGestureAction(const std::string& gesture,
                                                 const std::optional<std::string>& bundleID) const {
    const Action* action = Resolver(*this, bundleID).activeAction(gesture);
    return action ? std::optional<Action>(*action) : std::nullopt;
}

Store::Resolver::Resolver(const Store& store, const std::optional<std::string>& bundleID)
    : store_(store), bundleID_(bundleID) {
    if (bundleID_) {
        profileKey_.append(ConfigurationFile::profileGesturePrefix).append(*bundleID_).append(":");
        prefixLength_ = profileKey_.size();
    }
}

const Action* Store::Resolver::activeAction(const Gesture& gesture) const {
    return activeAction(gesture.fixedName().view(),
                        gesture == Gesture::fourFingerPinchIn || gesture == Gesture::fiveFingerPinchIn);
}

const Action* Store::Resolver::activeAction(std::string_view gesture) const {
    return activeAction(gesture, hasBuiltInDefault(gesture));
}

const Action* Store::Resolver::activeAction(std::string_view gesture, bool hasDefault) const {
    if (!bundleID_) return globalAction(gesture, hasDefault);
    profileKey_.resize(prefixLength_);
    profileKey_.append(gesture);
    if (auto own = store_.actions_.find(profileKey_); own != store_.actions_.end()) {
        // A linked gesture runs its global action; any other entry, even an empty one, is the
        // profile's own (an empty one blocks the global action in this application).
        if (own->second.inheritDefault == true) return globalAction(gesture, hasDefault);
        return &own->second;
    }
    const Action* global = globalAction(gesture, hasDefault);
    ActionKind kind = global ? ActionKind::forExecution(*global) : ActionKind(ActionKind::none);
    if (appliesInsideApplications(kind)) return global;
    // An application with a profile gets only what its profile assigns or links.
    if (!hasProfile_) hasProfile_ = store_.hasGestureProfile(*bundleID_);
    if (*hasProfile_) return nullptr;
    // Elsewhere only opening an application applies besides the system kinds.
    if (kind == ActionKind::app) return global;
    return nullptr;
}

const Action* Store::Resolver::globalAction(std::string_view gesture, bool hasDefault) const {
    globalKey_.assign(gesture);
    if (auto found = store_.actions_.find(globalKey_); found != store_.actions_.end()) return &found->second;
    if (hasDefault && store_.appsLauncherPath()) return &showAppsDefault();
    return nullptr;
}

// ---- Window-manager services

WindowManager& Store::windowManager() {
    if (!windowManager_) {
        ownWindowManager_ = std::make_unique<WindowManager>(services_);
        windowManager_ = ownWindowManager_.get();
    }
    return *windowManager_;
}

PinOnTop& Store::pinOnTop() {
    if (!pinOnTop_) {
        ownPinOnTop_ = std::make_unique<PinOnTop>(services_, windowManager());
        pinOnTop_ = ownPinOnTop_.get();
    }
    return *pinOnTop_;
}

// ---- Performing a gesture

void Store::perform(const Gesture& gesture, std::optional<ActionKind> systemPinch,
                    std::optional<platform::MultitouchDevice> touchingDevice, bool global) {
    performer_->perform(gesture, systemPinch, touchingDevice, global);
}

void Store::perform(const std::string& trigger, std::optional<ActionKind> systemPinch,
                    std::optional<platform::MultitouchDevice> touchingDevice, bool global) {
    performer_->perform(trigger, systemPinch, touchingDevice, global);
}

void Store::performSnap(std::int64_t count) {
    if (!listenForSnaps_) return;
    perform("finger-snap-" + std::to_string(count), std::nullopt, std::nullopt, true);
}

// ---- Gesture feedback

void Store::reportGestureAction(const std::string& label, bool haptics) { feedback_->report(label, haptics); }
const platform::WorkItem& Store::pendingHaptic() const { return feedback_->pendingHaptic(); }
void Store::cancelPendingHaptic() { feedback_->cancelPendingHaptic(); }
const platform::WorkItem& Store::clearHighlight() const { return feedback_->clearHighlight(); }

// ---- Running an action

void Store::runAction(const std::optional<Action>& action, const std::string& gesture,
                      const std::optional<platform::RunningApplication>& frontmost,
                      std::optional<platform::MultitouchDevice> touchingDevice) {
    runner_->run(action, ActionRunner::parsedKeys(action), gesture, frontmost, touchingDevice);
}

// ---- Shortcut loops

void Store::startShortcutLoop(const Action& action, const std::string& gesture,
                              const std::optional<platform::RunningApplication>& app,
                              std::optional<platform::MultitouchDevice> touchingDevice) {
    shortcutLoop_->start(action, ActionRunner::parsedKeys(action), gesture, app, touchingDevice);
}

void Store::stopShortcutLoop() { shortcutLoop_->stop(); }
const std::optional<ShortcutLoop::State>& Store::shortcutLoop() const { return shortcutLoop_->state(); }

// ---- Auto scroll

void Store::startAutoScroll(double after, std::optional<bool> up) { autoScroller_->start(after, up); }
void Store::stopAutoScroll() { autoScroller_->stop(); }
const platform::Timer& Store::autoScrollTimer() const { return autoScroller_->timer(); }

// ---- System actions

void Store::requestSleep() { systemActions_->requestSleep(); }
void Store::showNotifications() { systemActions_->showNotifications(); }
void Store::startChatGPTVoice() { systemActions_->startChatGPTVoice(); }

void Store::toggleDockAction(const std::string& name, const std::string& launcher,
                             const std::vector<std::string>& arguments) {
    systemActions_->toggleDockAction(name, launcher, arguments);
}

// ---- Tiling settings bridge

AutoTilingOptions Store::autoTilingOptions() const {
    return AutoTilingOptions{
        .primary = lentoraAutoTile_,
        .secondary = lentoraAutoTileSecondary_,
        .primaryStyle = lentoraPrimaryTilingStyle_,
        .primaryLimit = lentoraPrimaryLimit_,
        .secondaryRows = lentoraSecondaryRows_,
        .secondaryColumns = lentoraSecondaryColumns_,
    };
}

void Store::repopulateTiling(bool primary, bool secondary, bool useQuadrants) {
    // Windows brought back by the user or another program are no longer ours to restore; one
    // whose state cannot be read (closed since, say) stays.
    AXReader reader(accessibility_);
    std::erase_if(windowsMinimizedByCorvane_, [&](const WindowManager::MinimizedWindow& window) {
        return reader.boolean(window.element, platform::AXAttribute::minimized) == false;
    });
    auto restored = windowManager().repopulate(windowsMinimizedByCorvane_, primary, secondary, useQuadrants);
    std::erase_if(windowsMinimizedByCorvane_, [&](const WindowManager::MinimizedWindow& window) {
        return window.id && restored.contains(*window.id);
    });
}

} // namespace corvane
