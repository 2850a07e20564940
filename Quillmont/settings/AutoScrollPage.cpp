/*
 * Backs the settings page for automatic scrolling and the setup of its browser companion. The
 * switches are read from and written to the preferences on each call, and the running state and
 * status text come from the store, so the page itself remembers just the companion setup: whether
 * it shows, the chosen browser family and the last error. Setters report through changed() once
 * the new value is in place; start() and stop() only pass the request to the store. Preparing the
 * companion copies its folder from the resources into application support and opens the copy.
 */
#include "Quillmont/settings/AutoScrollPage.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/model/SettingsTable.h"
#include "platform/Accessibility.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Preferences.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace corvane {

namespace {

// An unknown value yields the first family, so callers need no null check, but the table must
// never be empty. The reference points into that table, not at a copy.
const AutoScrollPage::BrowserFamily& familyOf(std::string_view value) {
    for (const auto& family : AutoScrollPage::browserFamilies) {
        if (family.value == value) return family;
    }
    return AutoScrollPage::browserFamilies.front();
}

} // namespace

AutoScrollPage::AutoScrollPage(Store& store, platform::Accessibility& accessibility, platform::Workspace& workspace,
                               platform::Preferences& preferences, platform::Files& files,
                               std::optional<std::filesystem::path> resources, DesktopConventions desktop)
    : store_(store),
      accessibility_(accessibility),
      workspace_(workspace),
      preferences_(preferences),
      files_(files),
      resources_(std::move(resources)),
      desktop_(desktop) {}

std::string AutoScrollPage::sectionFooter() const {
    return "After starting, you have three seconds to focus the window you want to scroll. You can switch apps once "
           "scrolling starts. Background scroll requires a compatible scrollbar. Stop here or from Corvane\u2019s " +
           std::string(desktop_.statusItem()) + ".";
}

std::string AutoScrollPage::shortcutsNote() const {
    // The Mac spells the keys out; the Linux desktops write combinations as their settings do.
    if (!desktop_.isLinux()) {
        return "Companion shortcuts are Option\u2013Shift\u2013J for down and Option\u2013Shift\u2013K for up.";
    }
    return "Companion shortcuts are " + desktop_.keys("opt+shift+j") + " for down and " + desktop_.keys("opt+shift+k") +
           " for up.";
}

std::string_view AutoScrollPage::showFolderTitle() const {
    return desktop_.isLinux() ? "Show Extension Folder" : "Show Extension Folder in Finder";
}

// Keeps the table's order and drops the families not marked for Linux when the desktop is Linux.
// setBrowserFamily() accepts only what this returns.
std::vector<AutoScrollPage::BrowserFamily> AutoScrollPage::families() const {
    std::vector<BrowserFamily> shown;
    for (const auto& family : browserFamilies) {
        if (family.onLinux || !desktop_.isLinux()) shown.push_back(family);
    }
    return shown;
}

bool AutoScrollPage::up() const { return settings::autoScrollUp.read(preferences_); }
bool AutoScrollPage::fast() const { return settings::autoScrollFast.read(preferences_); }
bool AutoScrollPage::useBrowserScrollCompanion() const {
    return settings::useBrowserScrollCompanion.read(preferences_);
}

// The write comes before the notification, so an observer that reads the switch again gets the new
// value.
void AutoScrollPage::setOption(const settings::Switch& option, bool on) {
    option.write(preferences_, on);
    changed();
}

void AutoScrollPage::setUp(bool on) { setOption(settings::autoScrollUp, on); }
void AutoScrollPage::setFast(bool on) { setOption(settings::autoScrollFast, on); }
void AutoScrollPage::setUseBrowserScrollCompanion(bool on) { setOption(settings::useBrowserScrollCompanion, on); }

bool AutoScrollPage::optionsEditable() const { return !store_.isAutoScrolling(); }
bool AutoScrollPage::autoScrolling() const { return store_.isAutoScrolling(); }
bool AutoScrollPage::canStart() const { return accessibility_.isTrusted(); }

// sectionFooter() promises three seconds in words, so a change to startDelay has to change that
// text too.
void AutoScrollPage::start() { store_.startAutoScroll(startDelay, std::nullopt); }
void AutoScrollPage::stop() { store_.stopAutoScroll(); }

const std::optional<std::string>& AutoScrollPage::status() const { return store_.autoScrollStatus(); }

void AutoScrollPage::openCompanionSetup() {
    showCompanionSetup_ = true;
    changed();
}

void AutoScrollPage::done() {
    showCompanionSetup_ = false;
    changed();
}

void AutoScrollPage::setBrowserFamily(std::string_view family) {
    // The family names a folder: only the known ones can.
    const auto offered = families();
    bool known = std::any_of(offered.begin(), offered.end(),
                             [&](const BrowserFamily& each) { return each.value == family; });
    // Picking the current family again returns here, without a redraw.
    if (!known || family == browserFamily_) return;
    browserFamily_ = std::string(family);
    changed();
}

std::string_view AutoScrollPage::instruction() const { return familyOf(browserFamily_).instruction; }

// None when there is no resource folder, when the family has no folder of its own, or when the
// folder is absent on disk. The family's value is used as the folder name as it stands, so
// renaming a value means renaming its folder.
std::optional<std::filesystem::path> AutoScrollPage::extensionSource() const {
    if (!resources_ || !familyOf(browserFamily_).hasFolder) return std::nullopt;
    auto folder = *resources_ / "BrowserCompanion" / browserFamily_;
    if (!files_.exists(folder)) return std::nullopt;
    return folder;
}

// Runs to the end before returning and stops at the first failure, leaving the files already
// copied in place; calling it again starts the copy over. Every exit goes through finish, so
// observers are notified once per call, with either the error or none.
void AutoScrollPage::showExtensionFolder() {
    companionSetupError_.reset();
    auto finish = [this](std::optional<std::string> error) {
        companionSetupError_ = std::move(error);
        changed();
    };
    auto source = extensionSource();
    // With nothing to copy this is no error: the old message is cleared and nothing is opened.
    if (!source) return finish(std::nullopt);
    auto failed = [&](const Error& error) {
        finish("Couldn\u2019t prepare the extension folder. " + error.description);
    };

    auto support = files_.folder(platform::Files::Folder::applicationSupport);
    if (auto made = files_.createDirectories(support); !made) return failed(made.error());
    auto destination = support / "Corvane" / "BrowserCompanion" / browserFamily_;
    if (auto made = files_.createDirectories(destination); !made) return failed(made.error());
    auto entries = files_.entries(*source);
    if (!entries) return failed(entries.error());
    // Each entry lands directly in the destination under its bare file name. Nothing is removed
    // there, so a file that has left the source stays from an earlier run.
    for (const auto& entry : *entries) {
        auto content = files_.read(entry);
        if (!content) return failed(content.error());
        if (auto written = files_.writeAtomically(destination / entry.filename(), *content); !written) {
            return failed(written.error());
        }
    }
    // The copy is complete by now, so the message gives its path for the user to open by hand.
    if (!workspace_.open(destination)) {
        return finish("Couldn\u2019t open " + std::string(desktop_.fileManager()) + ". The files are at " +
                      destination.string() + ".");
    }
    finish(std::nullopt);
}

} // namespace corvane
