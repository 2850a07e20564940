#include "Quillmont/model/SettingsModel.h"

#include "Quillmont/model/ConfigurationFile.h"
#include "Quillmont/model/Log.h"
#include "Quillmont/model/SettingsTable.h"
#include "platform/Diagnostics.h"
#include "platform/Files.h"
#include "platform/LockChecks.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "platform/SystemInfo.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace corvane {

namespace {

using Field = SettingsModel::Field;

// A name serves as a user-defaults key, so no two may be alike.
constexpr bool distinctNames() {
    for (std::size_t i = 0; i < SettingsModel::fieldCount; ++i) {
        auto name = storeFieldName(static_cast<Field>(i));
        if (name.empty()) return false;
        for (std::size_t j = i + 1; j < SettingsModel::fieldCount; ++j) {
            if (name == storeFieldName(static_cast<Field>(j))) return false;
        }
    }
    return true;
}
static_assert(distinctNames());
static_assert(storeFieldName(Field::swipeDistance) == "swipeDistance");

static_assert(settings::swipeDistance.fallback == SettingsModel::defaultSwipeDistance);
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

// A setting as the model keeps it, from what its entry reads, and its entry's stored form.
template <typename Entry, typename Kept>
Kept readSetting(const Entry& entry, const platform::Defaults& defaults, std::type_identity<Kept>) {
    return entry.read(defaults);
}
PrimaryTilingStyle readSetting(const settings::Choice& entry, const platform::Defaults& defaults,
                               std::type_identity<PrimaryTilingStyle>) {
    return *PrimaryTilingStyle::fromRawValue(entry.read(defaults));
}
// The layouts are read after the others, naming in the log those that do not decode.
std::vector<SavedWindowLayout> readSetting(const settings::Record&, const platform::Defaults&,
                                           std::type_identity<std::vector<SavedWindowLayout>>) {
    return {};
}

template <typename Entry, typename Kept>
void writeSetting(const Entry& entry, platform::Defaults& defaults, const Kept& value) {
    entry.write(defaults, value);
}
void writeSetting(const settings::Choice& entry, platform::Defaults& defaults, const PrimaryTilingStyle& value) {
    entry.write(defaults, value.rawValue());
}
void writeSetting(const settings::Record&, platform::Defaults& defaults,
                  const std::vector<SavedWindowLayout>& layouts) {
    SavedWindowLayout::save(layouts, defaults);
}

} // namespace

std::string_view SettingsModel::name(Field field) { return storeFieldName(field); }

SettingsModel::SettingsModel(const platform::Services& services)
    : defaults_(services.requirePreferences().standard()),
      files_(services.requireFiles()),
      diagnostics_(services.requireDiagnostics()),
      workspace_(services.requireWorkspace()),
      configURL_(files_.folder(platform::Files::Folder::applicationSupport) /
                 ConfigurationFile::applicationSupportPath),
      defaultConfiguration_(ConfigurationFile::defaultTextFor(services.requireSystemInfo().desktopFamily()))
#define CORVANE_SETTINGS_MODEL_READ(name, Name, Kept, ...) \
    , name##_(readSetting(settings::name, defaults_, std::type_identity<Kept>{}))
      // Each setting as its entry reads it.
      CORVANE_STORE_SETTINGS(CORVANE_SETTINGS_MODEL_READ)
#undef CORVANE_SETTINGS_MODEL_READ
{
    readSettings();
    // Layouts that do not decode are named in the window manager's log.
    Log log(files_, services.requireScheduler());
    savedWindowLayouts_ = SavedWindowLayout::load(defaults_, log);
}

SettingsModel::~SettingsModel() = default;

void SettingsModel::readSettings() {
    // Until it is stored itself, as a Boolean, the secondary auto-tiling switch reads as the
    // primary one does.
    lentoraAutoTileSecondary_ = settings::lentoraAutoTileSecondary.read(defaults_, lentoraAutoTile_);
    // The overlay starts movable exactly when it starts shown.
    moveTrackpadOverlay_ = showTrackpadOverlay_;

    // A start that finds only the primary auto-tiling switch gives the secondary one the same
    // value once; from then on it keeps its own.
    if (!defaults_.object(settings::lentoraAutoTileSecondary.key)) {
        settings::lentoraAutoTileSecondary.write(defaults_, lentoraAutoTileSecondary_);
    }
}

Connection SettingsModel::observeWillChange(std::function<void(Field)> observer) {
    return willChange_.connect(std::move(observer));
}

void SettingsModel::announce(Field field) {
    if constexpr (platform::LockChecks::enabled) {
        platform::LockChecks::assertNoLeafLockHeld("Store::" + std::string(name(field)));
    }
    willChange_.emit(field);
}

template <typename T>
void SettingsModel::assign(Field field, T& member, T value) {
    announce(field);
    member = std::move(value);
}

template <const auto& entry, typename T>
void SettingsModel::assignSetting(T& member, T value) {
    constexpr Field field = *entry.field;
    assign(field, member, std::move(value));
    // What some settings do besides: the overlay's movability follows its switch (announced
    // after it, before it is written), and the swipe distance, once written, goes on.
    if constexpr (field == Field::showTrackpadOverlay) setMoveTrackpadOverlay(member);
    writeSetting(entry, defaults_, member);
    if constexpr (field == Field::swipeDistance) swipeDistanceAssigned(member);
}

// ---- Settings

#define CORVANE_SETTINGS_MODEL_SETTER(name, Name, Kept, ...) \
    void SettingsModel::set##Name(Kept value) { assignSetting<settings::name>(name##_, std::move(value)); }
CORVANE_STORE_SETTINGS(CORVANE_SETTINGS_MODEL_SETTER)
#undef CORVANE_SETTINGS_MODEL_SETTER

void SettingsModel::swipeDistanceAssigned(double) {}

// ---- Status and run-time state

void SettingsModel::setConfigError(std::optional<std::string> value) {
    assign(Field::configError, configError_, std::move(value));
}
void SettingsModel::setSleepStatus(std::optional<std::string> value) {
    assign(Field::sleepStatus, sleepStatus_, std::move(value));
}
void SettingsModel::setDeviceCount(std::int64_t value) { assign(Field::deviceCount, deviceCount_, value); }
void SettingsModel::setIsAutoScrolling(bool value) { assign(Field::isAutoScrolling, isAutoScrolling_, value); }
void SettingsModel::setAutoScrollStatus(std::optional<std::string> value) {
    assign(Field::autoScrollStatus, autoScrollStatus_, std::move(value));
}
void SettingsModel::setGesturesPaused(bool value) { assign(Field::gesturesPaused, gesturesPaused_, value); }
void SettingsModel::setLentoraStatus(std::string value) {
    assign(Field::lentoraStatus, lentoraStatus_, std::move(value));
}
void SettingsModel::setSnapStatus(std::optional<std::string> value) {
    assign(Field::snapStatus, snapStatus_, std::move(value));
}
void SettingsModel::setMoveTrackpadOverlay(bool value) {
    assign(Field::moveTrackpadOverlay, moveTrackpadOverlay_, value);
}
void SettingsModel::setIsShortcutLoopRunning(bool value) {
    assign(Field::isShortcutLoopRunning, isShortcutLoopRunning_, value);
}

void SettingsModel::setLastGesture(std::optional<std::string> value) {
    assign(Field::lastGesture, lastGesture_, std::move(value));
}

void SettingsModel::setFlashing(std::optional<std::string> value) {
    assign(Field::flashing, flashing_, std::move(value));
}
void SettingsModel::setTypingMonitorAvailable(bool value) {
    assign(Field::typingMonitorAvailable, typingMonitorAvailable_, value);
}

// ---- Assignments and the configuration file

void SettingsModel::setActions(ActionMap value) { assign(Field::actions, actions_, std::move(value)); }

Error SettingsModel::corruptFileError() {
    return Error{"The file couldn\u2019t be opened because it isn\u2019t in the correct format."};
}

void SettingsModel::reload() {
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

Result<SettingsModel::ActionMap> SettingsModel::loadConfiguration(const std::filesystem::path& url) {
    auto text = files_.read(url);
    if (!text) return text.error();
    return ConfigurationFile::decode(*text);
}

std::string SettingsModel::encoded(const ActionMap& actions) { return ConfigurationFile::encode(actions); }

Status SettingsModel::save(ActionMap actions) {
    auto written = files_.writeAtomically(configURL_, encoded(actions));
    if (!written) return written;
    setActions(std::move(actions));
    configLoaded_ = true;
    setConfigError(std::nullopt);
    return Ok{};
}

void SettingsModel::set(std::optional<Action> action, const std::string& key) {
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

std::set<std::string> SettingsModel::gestureProfileIDs() const {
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

bool SettingsModel::hasGestureProfile(const std::string& bundleID) const {
    if (actions_.contains(std::string(ConfigurationFile::profileMarkerPrefix) + bundleID)) return true;
    // An assignment names its application up to the first ":" after the prefix.
    if (bundleID.find(':') != std::string::npos) return false;
    const std::string prefix = std::string(ConfigurationFile::profileGesturePrefix) + bundleID + ":";
    auto first = actions_.lower_bound(prefix);
    return first != actions_.end() && first->first.starts_with(prefix);
}

SettingsModel::ActionMap SettingsModel::gestureOverrides(const std::string& bundleID) const {
    std::string prefix = std::string(ConfigurationFile::profileGesturePrefix) + bundleID + ":";
    ActionMap overrides;
    for (auto it = actions_.lower_bound(prefix); it != actions_.end() && it->first.starts_with(prefix); ++it) {
        overrides.emplace(it->first.substr(prefix.size()), it->second);
    }
    return overrides;
}

Status SettingsModel::pasteGestureOverrides(const ActionMap& overrides, const std::string& bundleID) {
    platform::LockChecks::assertNoLeafLockHeld("Store::pasteGestureOverrides");
    if (!configLoaded_) return corruptFileError();
    ActionMap edited = actions_;
    for (const auto& [gesture, action] : overrides) {
        edited[std::string(ConfigurationFile::profileGesturePrefix) + bundleID + ":" + gesture] = action;
    }
    return save(std::move(edited));
}

Status SettingsModel::exportConfiguration(const std::filesystem::path& url) {
    platform::LockChecks::assertNoLeafLockHeld("Store::exportConfiguration");
    if (!configLoaded_) return corruptFileError();
    ActionMap exported = actions_;
    for (auto& [key, action] : exported) {
        // The receiving Mac may keep the application elsewhere; its bundle identifier finds it.
        if (!action.appBundleID && action.app) action.appBundleID = workspace_.bundleIdentifier(*action.app);
    }
    return files_.writeAtomically(url, encoded(exported));
}

Status SettingsModel::importConfiguration(const std::filesystem::path& url) {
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

bool SettingsModel::appliesInsideApplications(ActionKind kind) {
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

const std::optional<std::string>& SettingsModel::appsLauncherPath() const {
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

std::optional<Action> SettingsModel::defaultAction(std::string_view key) const {
    if (hasBuiltInDefault(key) && appsLauncherPath()) return showAppsDefault();
    return std::nullopt;
}

std::optional<Action> SettingsModel::action(const std::string& key) const {
    if (auto found = actions_.find(key); found != actions_.end()) return found->second;
    return defaultAction(key);
}

std::optional<Action> SettingsModel::activeGestureAction(const std::string& gesture,
                                                         const std::optional<std::string>& bundleID) const {
    const Action* action = Resolver(*this, bundleID).activeAction(gesture);
    return action ? std::optional<Action>(*action) : std::nullopt;
}

SettingsModel::Resolver::Resolver(const SettingsModel& store, const std::optional<std::string>& bundleID)
    : store_(store), bundleID_(bundleID) {
    if (bundleID_) {
        profileKey_.append(ConfigurationFile::profileGesturePrefix).append(*bundleID_).append(":");
        prefixLength_ = profileKey_.size();
    }
}

const Action* SettingsModel::Resolver::activeAction(const Gesture& gesture) const {
    return activeAction(gesture.fixedName().view(),
                        gesture == Gesture::fourFingerPinchIn || gesture == Gesture::fiveFingerPinchIn);
}

const Action* SettingsModel::Resolver::activeAction(std::string_view gesture) const {
    return activeAction(gesture, hasBuiltInDefault(gesture));
}

const Action* SettingsModel::Resolver::activeAction(std::string_view gesture, bool hasDefault) const {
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

const Action* SettingsModel::Resolver::globalAction(std::string_view gesture, bool hasDefault) const {
    globalKey_.assign(gesture);
    if (auto found = store_.actions_.find(globalKey_); found != store_.actions_.end()) return &found->second;
    if (hasDefault && store_.appsLauncherPath()) return &showAppsDefault();
    return nullptr;
}

// ---- Tiling settings bridge

AutoTilingOptions SettingsModel::autoTilingOptions() const {
    return AutoTilingOptions{
        .primary = lentoraAutoTile_,
        .secondary = lentoraAutoTileSecondary_,
        .primaryStyle = lentoraPrimaryTilingStyle_,
        .primaryLimit = lentoraPrimaryLimit_,
        .secondaryRows = lentoraSecondaryRows_,
        .secondaryColumns = lentoraSecondaryColumns_,
    };
}

} // namespace corvane
