#pragma once

#include "Quillmont/model/PrimaryTilingStyle.h"
#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/settings/SettingsServices.h"
#include "Quillmont/windows/LentoraAction.h"
#include "ZadizezIved/Signal.h"
#include "ZadizezIved/Uuid.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class Store;
class WindowManager;

namespace platform {
class Accessibility;
class Preferences;
class Workspace;
}

// The window-manager page ("Lentora" in the sidebar): what it shows and what its controls do.
// The store's settings (the switch, the tiling options, the saved layouts) are bound to the
// store directly; the four settings of the window manager's suite ("gap", "dragSnap",
// "quitAllShowList", "quitAllRemember") are read once when the page is made and written back at
// once on every change. Conditions (Accessibility trust, the stand-alone application, whether
// the window manager is active) are read whenever the page asks. It never moves a window itself:
// it calls show-all, the layout operations and the drag snapper. Main thread.
class LentoraSettingsPage {
public:
    // Section "Lentora".
    static constexpr const char* lentoraHeader = "Lentora";
    static constexpr const char* enableTitle = "Enable Lentora in Corvane";
    static constexpr const char* switchTitle = "Switch to Corvane";
    static constexpr const char* allowAccessibilityTitle = "Allow Accessibility\u2026";
    // Section "Primary Display".
    static constexpr const char* primaryHeader = "Primary Display";
    static constexpr const char* autoTilePrimaryTitle = "Auto-Tile Primary Display";
    static constexpr const char* layoutTitle = "Layout";
    static constexpr const char* maximumAppsTitle = "Maximum Apps";
    static constexpr const char* primaryCaption =
        "Lentora tiles one window per app and prioritizes recently focused apps. In a main-and-stack layout, "
        "focusing another tiled window swaps it into the large tile.";
    // Section "Secondary Displays".
    static constexpr const char* secondaryHeader = "Secondary Displays";
    static constexpr const char* autoTileSecondaryTitle = "Auto-Tile Secondary Displays";
    static constexpr const char* rowsTitle = "Rows";
    static constexpr const char* columnsTitle = "Columns";
    // Section "Window Settings".
    static constexpr const char* windowHeader = "Window Settings";
    static constexpr const char* tileEditCaption =
        "Drag over another tile to swap on release. Option-drag to insert "
        "a window into a tile. Resize a tile to reflow the others.";
    // The same where the key is called Alt (the insert follows the same modifier flag).
    static constexpr const char* tileEditCaptionInWords =
        "Drag over another tile to swap on release. Alt-drag to insert "
        "a window into a tile. Resize a tile to reflow the others.";
    static const char* tileEditCaptionFor(KeyComboStyle style) {
        return style == KeyComboStyle::words ? tileEditCaptionInWords : tileEditCaption;
    }
    static constexpr const char* repopulateTitle = "Repopulate Tiles";
    static constexpr const char* snapTitle = "Snap When Dragging to Screen Edges";
    static constexpr const char* gapTitle = "Gap Between Windows";
    // What assistive technology calls the gap's stepper buttons.
    static constexpr const char* narrowerGapName = "Narrower gap between windows";
    static constexpr const char* widerGapName = "Wider gap between windows";
    static constexpr const char* confirmQuitAllTitle = "Show List Before Quitting All";
    static constexpr const char* rememberQuitTitle = "Remember Which Apps to Keep Open";
    // Section "Saved Window Layouts".
    static constexpr const char* layoutsHeader = "Saved Window Layouts";
    static constexpr const char* layoutsFooter =
        "Save open windows on the current desktop. Assign Restore Saved "
        "Layout to a gesture to bring matching windows back.";
    static constexpr const char* layoutNameTitle = "Layout name";
    static constexpr const char* layoutNamePrompt = "e.g. Coding";
    static constexpr const char* saveTitle = "Save Current Layout";
    static constexpr const char* restoreTitle = "Restore";
    static constexpr const char* layoutOptionsLabel = "Layout options";
    static constexpr const char* deleteTitle = "Delete Layout";
    // What assistive technology calls a saved layout's buttons: they name the layout.
    static std::string restoreName(std::string_view layout);
    static std::string layoutOptionsName(std::string_view layout);
    static constexpr const char* noEligibleWindows = "No eligible windows are visible.";
    // Section "Keyboard Shortcuts".
    static constexpr const char* shortcutsHeader = "Keyboard Shortcuts";

    // The gap's range (settings::gap).
    static constexpr double minimumGap = settings::gap.minimum;
    static constexpr double maximumGap = settings::gap.maximum;

    template <typename Value>
    struct Choice {
        Value value;
        std::string_view label;
    };
    // The pickers' options, in the order offered.
    static constexpr std::array<Choice<PrimaryTilingStyle::Value>, 3> tilingStyles = {{
        {PrimaryTilingStyle::quadrants, "Four Quadrants"},
        {PrimaryTilingStyle::mainLeft, "Main on Left"},
        {PrimaryTilingStyle::mainRight, "Main on Right"},
    }};
    static constexpr std::array<Choice<std::int64_t>, 4> primaryLimits = {{
        {2, "Side by Side (2 apps)"},
        {3, "Main + 2 (3 apps)"},
        {4, "Main + 3 (4 apps)"},
        {5, "Main + 4 (5 apps)"},
    }};
    static constexpr std::array<Choice<std::int64_t>, 2> secondaryRows = {{{2, "2 rows"}, {3, "3 rows"}}};
    static constexpr std::array<Choice<std::int64_t>, 2> secondaryColumns = {{{4, "4 columns"}, {5, "5 columns"}}};

    // What the first section offers besides the switch and the status.
    enum class HandOver {
        none,               // trusted, and the stand-alone application does not run
        switchToCorvane,    // trusted, and the stand-alone application runs
        allowAccessibility, // not trusted
        // Not trusted, and the trust is a window manager that must run (an X11 display without
        // one): nothing can be granted, the Accessibility banner says what is missing.
        startWindowManager,
    };

    // One row of "Keyboard Shortcuts".
    struct ShortcutRow {
        LentoraAction action;
        std::string title;
        std::string shortcut; // empty when the action has none
    };

    LentoraSettingsPage(Store& store, WindowManager& windowManager, platform::Accessibility& accessibility,
                        platform::Workspace& workspace, platform::Preferences& preferences, WindowFeatures features);
    LentoraSettingsPage(const LentoraSettingsPage&) = delete;
    LentoraSettingsPage& operator=(const LentoraSettingsPage&) = delete;

    // Calls the observer after each change of the page's own state.
    Connection observe(std::function<void()> observer) { return changed_.connect(std::move(observer)); }

    // ---- The page's state -------------------------------------------------------------------

    const std::string& layoutName() const { return layoutName_; }
    void setLayoutName(std::string name);
    // The outcome of the last save, restore or delete.
    const std::optional<std::string>& layoutMessage() const { return layoutMessage_; }

    double gap() const { return gap_; }
    // The stepper: one point up or down, within 0 to 40.
    void stepGap(int direction);
    bool canIncreaseGap() const { return gap_ < maximumGap; }
    bool canDecreaseGap() const { return gap_ > minimumGap; }
    // "8 pt".
    std::string gapText() const;
    bool snapWhenDragging() const { return snapWhenDragging_; }
    // Turning it off also ends any drag-snapping preview in progress.
    void setSnapWhenDragging(bool on);
    bool confirmQuitAll() const { return confirmQuitAll_; }
    void setConfirmQuitAll(bool on);
    bool rememberQuitChoices() const { return rememberQuitChoices_; }
    void setRememberQuitChoices(bool on);

    // ---- What shows, read now ---------------------------------------------------------------

    bool trusted() const;
    HandOver handOver() const;
    // The status line shows when it has something to say and no banner stands in for it.
    bool showsStatus() const;
    // "Switch to Corvane" is enabled while the store's switch is on.
    bool canSwitchToCorvane() const;
    // The auto-tiling switches are enabled while the built-in window manager is active.
    bool canChangeAutoTiling() const;
    bool showsPrimaryOptions() const;
    bool showsMaximumApps() const;
    bool showsSecondaryOptions() const;
    // The tile-edit caption and "Repopulate Tiles".
    bool showsRepopulate() const;
    bool canSaveLayout() const;
    bool canRestoreLayouts() const { return trusted(); }
    // The 18 window actions in their declaration order, with their hot keys as the desktop writes
    // them.
    static std::vector<ShortcutRow> keyboardShortcuts(KeyComboStyle style = KeyComboStyle::symbols);

    // ---- Buttons ----------------------------------------------------------------------------

    // Asks every running stand-alone Lentora application to quit, politely.
    void switchToCorvane();
    // The system's Accessibility prompt and the privacy settings.
    void allowAccessibility();
    // What the last press of "Allow Accessibility…" said when the settings did not open.
    const std::optional<std::string>& accessibilityOpenFailure() const { return accessibilityOpenFailure_; }
    // Brings floated windows back into the tiling and lays the tiled displays out again.
    void repopulateTiles();
    void saveCurrentLayout();
    void restoreLayout(const Uuid& id);
    void deleteLayout(const Uuid& id);

private:
    void setLayoutMessage(std::optional<std::string> message);

    Store& store_;
    WindowManager& windowManager_;
    platform::Accessibility& accessibility_;
    platform::Workspace& workspace_;
    platform::Preferences& preferences_;
    WindowFeatures features_;
    std::string layoutName_;
    std::optional<std::string> layoutMessage_;
    std::optional<std::string> accessibilityOpenFailure_;
    double gap_;
    bool snapWhenDragging_;
    bool confirmQuitAll_;
    bool rememberQuitChoices_;
    Signal<> changed_;
};

} // namespace corvane
