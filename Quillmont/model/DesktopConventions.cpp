/*
 * Answers, from the desktop family and shell alone, how each kind of action is done on this
 * desktop and what to call things there. On a Mac the answers about actions fall through to the
 * kind's own label and shortcut. On Linux, overview is consulted first for what GNOME or KDE
 * Plasma offers, and fixed tables cover the rest. reach, counterpart and presetShortcut each
 * switch over kinds separately, so a change to one usually has to be matched in the others.
 */
#include "Quillmont/model/DesktopConventions.h"

#include "platform/Services.h"

namespace corvane {

DesktopConventions DesktopConventions::of(const platform::Services& services) {
    if (!services.systemInfo) return DesktopConventions();
    return DesktopConventions(services.systemInfo->desktopFamily(), services.systemInfo->desktopShell());
}

namespace {

// The shortcut a Linux desktop environment's own overview answers (its default binding), and
// what it shows.
struct Overview {
    std::string_view keys;
    std::string_view what;
};

// Shells other than GNOME and KDE get none, and KDE gets none for showApps, so those kinds fall
// back to the callers' tables.
std::optional<Overview> overview(platform::DesktopShell shell, ActionKind kind) {
    using Shell = platform::DesktopShell;
    if (kind == ActionKind::missionControl && shell == Shell::gnome) return Overview{"cmd+s", "the GNOME overview"};
    if (kind == ActionKind::missionControl && shell == Shell::kde) return Overview{"cmd+w", "the KDE Plasma overview"};
    if (kind == ActionKind::showApps && shell == Shell::gnome) return Overview{"cmd+a", "GNOME\u2019s app grid"};
    return std::nullopt;
}

} // namespace

std::string DesktopConventions::keys(std::string_view text) const {
    return displayKeyCombo(text, keyComboStyle()).value_or(std::string(text));
}

std::optional<std::string> DesktopConventions::keys(const KeyCombo& combo) const {
    return displayKeyCombo(combo, keyComboStyle());
}

DesktopConventions::Reach DesktopConventions::reach(ActionKind kind) const {
    if (!isLinux()) return Reach::same;
    // This has to come before the switch, which lists missionControl and showApps as none. On KDE
    // missionControl is therefore a counterpart, while showApps goes on to the switch and gives
    // none.
    if (overview(shell_, kind)) return Reach::counterpart;
    switch (kind) {
    // The Mac's own places and assistants, and shortcuts whose meaning only macOS gives them
    // (Spaces, Mission Control, Spotlight, hiding an application, ⌘M).
    case ActionKind::showApps:
    case ActionKind::searchOrAsk:
    case ActionKind::showNotifications:
    case ActionKind::previousDesktop:
    case ActionKind::nextDesktop:
    case ActionKind::siriVoice:
    case ActionKind::claudeMic:
    case ActionKind::chatGPTVoice:
    case ActionKind::previousFullScreen:
    case ActionKind::nextFullScreen:
    case ActionKind::notificationCenter:
    case ActionKind::missionControl:
    case ActionKind::appExpose:
    case ActionKind::minimizeWindow:
    case ActionKind::hideApp:
        return Reach::none;
    case ActionKind::openFinder:
    case ActionKind::lockScreen:
    case ActionKind::previousPage:
    case ActionKind::nextPage:
    case ActionKind::closeWindow:
        return Reach::counterpart;
    // A kind not listed above counts as working unchanged, so a new kind without a Linux
    // equivalent must be added to the none group.
    default:
        return Reach::same;
    }
}

std::string_view DesktopConventions::label(ActionKind kind) const {
    if (isLinux() && kind == ActionKind::openFinder) return "Open Home Folder";
    return kind.label();
}

std::optional<std::string> DesktopConventions::counterpart(ActionKind kind) const {
    if (reach(kind) != Reach::counterpart) return std::nullopt;
    // Dereferences the shortcut unchecked, so it may be used only for kinds to which
    // presetShortcut gives one here. openFinder and lockScreen return plain sentences instead. For
    // previousPage, "opt+left" is turned into this desktop's spelling and followed by the
    // description.
    auto presses = [&](std::string_view what) {
        return "Presses " + keys(*presetShortcut(kind)) + ": " + std::string(what);
    };
    if (auto shown = overview(shell_, kind)) return presses(shown->what);
    switch (kind) {
    case ActionKind::openFinder:
        return "Opens your home folder in the file manager";
    case ActionKind::lockScreen:
        return "Locks the screen through logind";
    case ActionKind::previousPage:
        return presses("Back in Linux browsers and file managers");
    case ActionKind::nextPage:
        return presses("Forward in Linux browsers and file managers");
    case ActionKind::closeWindow:
        return presses("Close in Linux applications");
    // Reached only if a kind joins reach's counterpart group without getting a line here.
    default:
        return std::nullopt;
    }
}

std::optional<std::string_view> DesktopConventions::presetShortcut(ActionKind kind) const {
    if (isLinux()) {
        // The view outlives the local optional because it points at a string literal in overview.
        if (auto shown = overview(shell_, kind)) return shown->keys;
        switch (kind) {
        case ActionKind::previousPage:
            return "opt+left";
        case ActionKind::nextPage:
            return "opt+right";
        case ActionKind::closeWindow:
            return "ctrl+w";
        // logind locks the screen; no key is posted.
        case ActionKind::lockScreen:
            return std::nullopt;
        default:
            break;
        }
    }
    // reach is not consulted, so having a shortcut does not mean the kind acts here: on Linux a
    // kind that reach calls none still gets its own preset, if it has one.
    return kind.presetShortcut();
}

std::string_view DesktopConventions::revealInFileManager() const {
    return isLinux() ? "Show in Folder" : "Reveal in Finder";
}

std::string_view DesktopConventions::fileManager() const { return isLinux() ? "the file manager" : "Finder"; }

std::string_view DesktopConventions::commandPlaceholder() const {
    return isLinux() ? "xdg-open https://example.org" : "open -a Safari";
}

std::string_view DesktopConventions::statusItem() const { return isLinux() ? "status icon" : "menu bar icon"; }

} // namespace corvane
