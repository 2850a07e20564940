#pragma once

#include "Quillmont/actions/Store.h"
#include "ZadizezIved/Lifetime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform {
class Workspace;
}

class ApplicationChooser;
class SettingsWindowModel;

// The profile bar above every finger-count page: which application profile the page edits,
// adding an application, linking a profile's unassigned gestures to their global actions, and
// copying one profile's overrides into another. Its state lives in the window's model, so the
// finger pages share it; every change to the assignments goes through the store, which saves
// the configuration file. Main thread.
class ProfileBar {
public:
    struct Services {
        Store& store;
        platform::Workspace& workspace;
        ApplicationChooser& chooser;
    };

    static constexpr const char* pickerTitle = "App";
    static constexpr const char* defaultOption = "Default for All Apps";
    static constexpr const char* addTitle = "Add App\u2026";
    static constexpr const char* useGlobalTitle = "Use Global Actions";
    static constexpr const char* useGlobalHelp = "Link unassigned gestures to their global actions";
    static constexpr const char* copyTitle = "Copy";
    static constexpr const char* copyHelp = "Copy all gesture overrides for this app";
    static constexpr const char* pasteTitle = "Paste";
    static constexpr const char* pasteHelp = "Paste into this app and replace matching gesture assignments";
    static constexpr const char* chooserPrompt = "Choose";
    static constexpr const char* chooserMessage = "Choose the app these gestures will apply to";

    // One option of the picker: none is "Default for All Apps".
    struct Option {
        std::optional<std::string> profile;
        std::string label;

        friend bool operator==(const Option&, const Option&) = default;
    };

    ProfileBar(SettingsWindowModel& model, Services services);
    ProfileBar(const ProfileBar&) = delete;
    ProfileBar& operator=(const ProfileBar&) = delete;

    // "Default for All Apps", then every application with a profile or added in this window,
    // by identifier in code-point order (upper case before lower case).
    std::vector<Option> options() const;
    // What the bar calls an application: the name it was added under, else the name of its
    // installed application, else the identifier.
    std::string profileName(const std::string& bundleID) const;

    // Asks for an application and selects its profile, making the profile when it has none.
    // The answer comes later; a second request while the chooser is open does nothing.
    void addProfile();
    bool choosingApplication() const { return choosing_; }

    // The link records "Use Global Actions" would write, by gesture name: every gesture of the
    // catalog (edge gestures included) that the profile holds nothing for and whose global
    // assignment is something other than nothing or a system action.
    Store::ActionMap globalLinks(const std::string& bundleID) const;
    void useGlobalActions(const std::string& bundleID);
    // Takes a snapshot of the selected profile's overrides.
    void copyProfile();
    // Writes the snapshot into the selected profile, replacing its entries of the same gestures.
    void pasteProfile();

    // What the bar shows and enables now.
    bool showsUseGlobalActions() const;
    bool canUseGlobalActions() const;
    bool canCopy() const;
    bool canPaste() const;

    // Whether an identifier can name a profile. The assignment keys separate the identifier from
    // the gesture with ":", so an identifier holding one could be read back under another
    // application or gesture; white space is refused with it, as no application identifier
    // holds any.
    static bool acceptsIdentifier(std::string_view bundleID);

private:
    void chosen(const std::filesystem::path& path, std::optional<std::string> bundleID,
                std::optional<std::string> name);

    SettingsWindowModel& model_;
    Services services_;
    bool choosing_ = false;
    Lifetime<ProfileBar> lifetime_{*this};
};

} // namespace corvane
