/*
 * Turns the profile bar's buttons into edits of the store and puts the messages about them into
 * the window's model. The model holds the selected profile, the names of added applications and
 * the copied overrides; the bar itself remembers only whether a chooser is open. Adding an
 * application runs in two halves, addProfile() and chosen(), joined by the chooser's later answer.
 * Linking to global actions and pasting a copy both write through the store's
 * pasteGestureOverrides().
 */
#include "Quillmont/settings/ProfileBar.h"

#include "Quillmont/settings/ApplicationChooser.h"
#include "Quillmont/settings/GestureCatalog.h"
#include "Quillmont/settings/GesturePage.h"
#include "Quillmont/settings/SettingsWindowModel.h"
#include "platform/Workspace.h"

#include <set>
#include <utility>

namespace corvane {

ProfileBar::ProfileBar(SettingsWindowModel& model, Services services) : model_(model), services_(services) {}

std::vector<ProfileBar::Option> ProfileBar::options() const {
    // The set is a local copy that merges both sources, dropping duplicates and sorting: with "b"
    // in the store and "a" and "b" chosen here, the picker lists the default, then a, then b.
    std::set<std::string> ids = services_.store.gestureProfileIDs();
    for (const auto& [id, name] : model_.chosenApps()) ids.insert(id);
    std::vector<Option> result{{std::nullopt, defaultOption}};
    for (const auto& id : ids) result.push_back({id, profileName(id)});
    return result;
}

std::string ProfileBar::profileName(const std::string& bundleID) const {
    const auto& chosen = model_.chosenApps();
    if (auto found = chosen.find(bundleID); found != chosen.end()) return found->second;
    if (auto path = services_.workspace.applicationPath(bundleID)) return applicationDisplayName(*path);
    return bundleID;
}

void ProfileBar::addProfile() {
    if (choosing_) return;
    // Set before the call, so that a chooser answering within it clears the flag last; set
    // afterwards, the flag would stay true and block later requests.
    choosing_ = true;
    services_.chooser.chooseApplication({chooserPrompt, chooserMessage},
                                        lifetime_.guard(
                                            [](ProfileBar& bar, std::optional<ApplicationChooser::Choice> choice) {
                                                // Cleared on a cancelled choice as well, or the
                                                // button would do nothing from then on.
                                                bar.choosing_ = false;
                                                if (choice)
                                                    bar.chosen(choice->path, std::move(choice->bundleIdentifier),
                                                               std::move(choice->name));
                                            }));
}

void ProfileBar::chosen(const std::filesystem::path& path, std::optional<std::string> bundleID,
                        std::optional<std::string> name) {
    // The chooser's identifier takes precedence, and the workspace is asked only when it gave
    // none. If neither yields one, the choice is dropped without a message.
    if (!bundleID) bundleID = services_.workspace.bundleIdentifier(path);
    if (!bundleID || bundleID->empty()) return;
    std::string displayName = name.value_or(applicationDisplayName(path));
    // Checked before anything is written, because the identifier becomes part of a store key.
    if (!acceptsIdentifier(*bundleID)) {
        model_.setProfileMessage("Couldn't add " + displayName + ": its identifier \u201C" + *bundleID +
                                 "\u201D contains a colon or white space.");
        return;
    }
    Store& store = services_.store;
    // A default Action under this key makes the profile exist before any gesture is assigned. An
    // existing profile is left untouched, so adding its application again just selects it.
    if (!store.hasGestureProfile(*bundleID)) store.set(Action{}, "app-profile:" + *bundleID);
    // The store refuses edits while the configuration file has not loaded; its error tells why.
    if (!store.hasGestureProfile(*bundleID)) return;
    // The name is recorded before the selection changes, so profileName() can already answer with
    // it when the new profile is shown.
    model_.setChosenApp(*bundleID, std::move(displayName));
    model_.setProfile(*bundleID);
}

// Walks the catalog for 1 to 5 fingers and filters by what the profile and the global assignments
// hold. If the profile has its own entry for gesture A, B has an ordinary global action and C has
// none, the result holds B alone.
Store::ActionMap ProfileBar::globalLinks(const std::string& bundleID) const {
    const Store& store = services_.store;
    Store::ActionMap links;
    for (std::int64_t fingers = 1; fingers <= 5; ++fingers) {
        for (const Gesture& gesture : allGestures(fingers, true)) {
            const std::string name = gesture.name();
            // Tests for the presence of an entry, not its content, so whatever the profile already
            // records for a gesture is kept.
            if (store.actions().contains(assignmentKey(name, bundleID))) continue;
            auto global = store.action(name);
            // System actions apply inside applications anyway; "cmd+space" runs as one.
            if (Store::appliesInsideApplications(ActionKind::forExecution(global))) continue;
            if (ActionKind::of(global) == ActionKind::none) continue;
            // The record carries only the inherit flag, not a copy of the global action found
            // above.
            links.emplace(name, Action{.inheritDefault = true});
        }
    }
    return links;
}

void ProfileBar::useGlobalActions(const std::string& bundleID) {
    auto links = globalLinks(bundleID);
    // With nothing to link, neither the store nor the message is touched.
    if (links.empty()) return;
    auto pasted = services_.store.pasteGestureOverrides(links, bundleID);
    if (pasted) {
        model_.setProfileMessage("Linked " + std::to_string(links.size()) + " gestures to global actions.");
    } else {
        model_.setProfileMessage("Couldn't link global actions: " + pasted.error().description);
    }
}

void ProfileBar::copyProfile() {
    const auto& profile = model_.profile();
    if (!profile) return;
    auto overrides = services_.store.gestureOverrides(*profile);
    // Counted before the move below, after which the map's size can no longer be relied on.
    const std::size_t count = overrides.size();
    model_.setCopied(*profile, std::move(overrides));
    model_.setProfileMessage("Copied " + std::to_string(count) + " gesture overrides from " + profileName(*profile) +
                             ".");
}

void ProfileBar::pasteProfile() {
    // This also guarantees that a profile is selected, which the dereference on the next line
    // needs.
    if (!canPaste()) return;
    // A copy, so the paste and its message name the same profile even if the selection changes in
    // between.
    const std::string profile = *model_.profile();
    const auto& overrides = model_.copiedOverrides();
    auto pasted = services_.store.pasteGestureOverrides(overrides, profile);
    if (pasted) {
        model_.setProfileMessage("Pasted " + std::to_string(overrides.size()) + " gesture overrides into " +
                                 profileName(profile) + ".");
    } else {
        model_.setProfileMessage("Paste failed: " + pasted.error().description);
    }
}

bool ProfileBar::showsUseGlobalActions() const { return model_.profile().has_value(); }

// Runs the full search of globalLinks() on each call, so the button is enabled exactly when there
// is a link to write.
bool ProfileBar::canUseGlobalActions() const { return model_.profile() && !globalLinks(*model_.profile()).empty(); }

bool ProfileBar::canCopy() const {
    const auto& profile = model_.profile();
    return profile && !services_.store.gestureOverrides(*profile).empty();
}

bool ProfileBar::canPaste() const {
    const auto& profile = model_.profile();
    // Pasting a profile into itself is ruled out, and so is an empty snapshot, which would replace
    // nothing.
    return profile && model_.copiedProfile() != profile && !model_.copiedOverrides().empty();
}

// "com.example.app" passes, while "a:b" and "my app" do not. An empty identifier contains no
// colon, so chosen() turns it away before asking here.
bool ProfileBar::acceptsIdentifier(std::string_view bundleID) {
    return bundleID.find(':') == std::string_view::npos && !containsWhiteSpace(bundleID);
}

} // namespace corvane
