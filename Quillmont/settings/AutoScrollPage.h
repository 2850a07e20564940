#pragma once

#include "Quillmont/model/DesktopConventions.h"
#include "ZadizezIved/Signal.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class Store;

namespace settings {
struct Switch;
}

namespace platform {
class Accessibility;
class Files;
class Preferences;
class Workspace;
}

// The auto-scroll page: the direction and speed of vertical auto scroll, starting and stopping
// it, handing the auto-scroll gestures to the browser companion, and the sheet that prepares the
// companion's extension folder. Its three options live in the program's user defaults
// (settings::autoScrollUp, autoScrollFast, useBrowserScrollCompanion), read afresh whenever the
// page asks, so a change made elsewhere shows too; the sheet's state lives as long as the page.
// Main thread.
class AutoScrollPage {
public:
    // How long the user has to bring the window to scroll to the front.
    static constexpr double startDelay = 3.0;

    static constexpr const char* sectionHeader = "Vertical Auto Scroll";
    static constexpr const char* directionTitle = "Direction";
    static constexpr const char* downTitle = "Down";
    static constexpr const char* upTitle = "Up";
    static constexpr const char* speedTitle = "Window Scroll Speed";
    static constexpr const char* slowTitle = "Slow";
    static constexpr const char* fastTitle = "Fast";
    static constexpr const char* startTitle = "Start Auto Scroll";
    static constexpr const char* stopTitle = "Stop Auto Scroll";
    static constexpr const char* companionTitle = "Use Browser Companion for Gestures";
    static constexpr const char* companionSpeedNote =
        "Set browser scroll speed in the Corvane Background Scroll toolbar menu.";
    static constexpr const char* setUpTitle = "Set Up Browser Companion\u2026";
    static constexpr const char* sheetTitle = "Set Up Browser Companion";
    static constexpr const char* browserTitle = "Browser";
    static constexpr const char* approveNote =
        "Approve the extension in each browser you use, then enable Use Browser Companion for Gestures in Corvane.";
    static constexpr const char* doneTitle = "Done";

    // A browser family of the sheet: its stored value (also its folder's name), its picker label,
    // what the user does with it, and whether its browsers run on Linux.
    struct BrowserFamily {
        std::string_view value;
        std::string_view label;
        std::string_view instruction;
        bool hasFolder;
        bool onLinux;
    };
    static constexpr std::array<BrowserFamily, 3> browserFamilies = {{
        {"Chromium", "Brave, Chrome, Edge, Opera",
         "Open your browser\u2019s Extensions page, turn on Developer mode, then choose Load unpacked and select the "
         "Chromium folder.",
         true, true},
        {"Firefox", "Firefox",
         "Open about:debugging in Firefox, choose This Firefox \u2192 Load Temporary Add-on, and select manifest.json "
         "from the Firefox folder.",
         true, true},
        {"Safari", "Safari",
         "Safari requires a separately signed Corvane Scroll app. Once installed, enable it in Safari \u2192 "
         "Settings \u2192 Extensions.",
         false, false},
    }};

    // `resources` is the program's resource folder (none when it has none): the extension files
    // lie in its "BrowserCompanion" folder, one folder per family.
    AutoScrollPage(Store& store, platform::Accessibility& accessibility, platform::Workspace& workspace,
                   platform::Preferences& preferences, platform::Files& files,
                   std::optional<std::filesystem::path> resources, DesktopConventions desktop = {});
    AutoScrollPage(const AutoScrollPage&) = delete;
    AutoScrollPage& operator=(const AutoScrollPage&) = delete;

    // Calls the observer after each change of the page's own state or of an option it wrote.
    Connection observe(std::function<void()> observer) { return changed_.connect(std::move(observer)); }

    // ---- Texts that name the desktop's places and keys ----------------------------------------

    // The section's footer, naming where the program's menu is.
    std::string sectionFooter() const;
    // The companion's shortcuts, as this desktop writes them.
    std::string shortcutsNote() const;
    // "Show Extension Folder in Finder", or the desktop's words for it.
    std::string_view showFolderTitle() const;

    // ---- The section ------------------------------------------------------------------------

    bool up() const;
    void setUp(bool on);
    bool fast() const;
    void setFast(bool on);
    bool useBrowserScrollCompanion() const;
    void setUseBrowserScrollCompanion(bool on);
    // Direction and speed are locked while auto scroll runs; they apply at the next start.
    bool optionsEditable() const;
    // Whether the section offers "Stop Auto Scroll" (else "Start Auto Scroll").
    bool autoScrolling() const;
    // "Start Auto Scroll" needs Accessibility access.
    bool canStart() const;
    // Starts auto scroll in three seconds, in the direction of "autoScrollUp".
    void start();
    void stop();
    // The store's note when the window in front has no scroll bar to drive.
    const std::optional<std::string>& status() const;

    // ---- The companion sheet ----------------------------------------------------------------

    bool showCompanionSetup() const { return showCompanionSetup_; }
    // The browser families whose browsers this desktop has, in picker order.
    std::vector<BrowserFamily> families() const;
    // "Set Up Browser Companion…" opens it; "Done" (also Return) closes it.
    void openCompanionSetup();
    void done();
    const std::string& browserFamily() const { return browserFamily_; }
    // Only the families() are taken; anything else is ignored.
    void setBrowserFamily(std::string_view family);
    // The instruction text of the chosen family.
    std::string_view instruction() const;
    // The family's folder among the resources, when the family has one and it is there (the
    // folder button shows only then).
    std::optional<std::filesystem::path> extensionSource() const;
    // "Show Extension Folder in Finder": copies the family's files to
    // Application Support/Corvane/BrowserCompanion/<family> and opens that folder.
    void showExtensionFolder();
    // The last error of preparing the folder, kept until the next press of the folder button.
    const std::optional<std::string>& companionSetupError() const { return companionSetupError_; }

private:
    void setOption(const settings::Switch& option, bool on);
    void changed() { changed_.emit(); }

    Store& store_;
    platform::Accessibility& accessibility_;
    platform::Workspace& workspace_;
    platform::Preferences& preferences_;
    platform::Files& files_;
    std::optional<std::filesystem::path> resources_;
    DesktopConventions desktop_;
    bool showCompanionSetup_ = false;
    std::string browserFamily_ = "Chromium";
    std::optional<std::string> companionSetupError_;
    Signal<> changed_;
};

} // namespace corvane
