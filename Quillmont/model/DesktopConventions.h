#pragma once

#include "Quillmont/model/ActionKind.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/SystemInfo.h"

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

namespace platform {
struct Services;
}

// What the program shows and offers where the desktop it runs on differs from the Mac it was
// designed for: how key combinations read, which kinds of action reach this desktop (and with
// what they are done here: GNOME's and KDE Plasma's overviews stand in for Mission Control), and
// the names of places such as the file manager. The simulated
// desktop is that Mac, so tests and replays see everything as before; a Linux host sees its own
// words. Plain values, any thread.
class DesktopConventions {
public:
    // Whether a kind of action does something on this desktop.
    enum class Reach {
        same,        // it works as on a Mac
        counterpart, // this desktop's counterpart does it (counterpart() says which)
        none,        // nothing here does it
    };

    static constexpr const char* notAvailable = "Not available on this system";

    // The Mac's.
    constexpr DesktopConventions() = default;
    constexpr explicit DesktopConventions(platform::DesktopFamily family,
                                          platform::DesktopShell shell = platform::DesktopShell::other)
        : family_(family), shell_(shell) {}
    // The desktop the services run on; a bundle without system information is the Mac.
    static DesktopConventions of(const platform::Services& services);

    platform::DesktopFamily family() const { return family_; }
    bool isLinux() const { return family_ == platform::DesktopFamily::linuxDesktop; }

    // ---- Key combinations

    KeyComboStyle keyComboStyle() const { return isLinux() ? KeyComboStyle::words : KeyComboStyle::symbols; }
    // A key-combo text as this desktop shows it ("⌃⌥←" or "Ctrl+Alt+Left"); the text itself when
    // it does not parse.
    std::string keys(std::string_view text) const;
    // The same for a parsed combo; none for a key code that has no name.
    std::optional<std::string> keys(const KeyCombo& combo) const;

    // ---- Kinds of action

    Reach reach(ActionKind kind) const;
    bool acts(ActionKind kind) const { return reach(kind) != Reach::none; }
    // The kind's name in the picker and on badges ("Open Home Folder" for the Mac's "Open
    // Finder" on Linux).
    std::string_view label(ActionKind kind) const;
    // For a kind this desktop does with its counterpart, the line that says with what.
    std::optional<std::string> counterpart(ActionKind kind) const;
    // The key combination a preset kind posts here (Alt+Left for Browser Back on Linux); none
    // for a kind that posts none.
    std::optional<std::string_view> presetShortcut(ActionKind kind) const;

    // ---- The system's own settings

    // Whether the touchpads report force clicks (a Mac's do; the kernel's touchpads here do not).
    bool forceClick() const { return !isLinux(); }
    // Whether macOS's own trackpad, Dock and pointer settings are there for the program to point
    // to, read and change (haptic feedback, trackpad switching, the Dock's previews).
    bool macSystemSettings() const { return !isLinux(); }

    // ---- Places

    // The button that shows a file in the file manager.
    std::string_view revealInFileManager() const;
    // The file manager, as a sentence names it ("Finder", "the file manager").
    std::string_view fileManager() const;
    // An example command for the shell-command field.
    std::string_view commandPlaceholder() const;
    // Where the program's own menu is always at hand.
    std::string_view statusItem() const;

private:
    platform::DesktopFamily family_ = platform::DesktopFamily::macOS;
    platform::DesktopShell shell_ = platform::DesktopShell::other;
};

} // namespace corvane
