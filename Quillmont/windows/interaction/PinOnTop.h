#pragma once

#include "Quillmont/model/Log.h"
#include "Quillmont/windows/FreezeWindowToggle.h"
#include "Quillmont/windows/interaction/PinPanels.h"
#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/AXElement.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class PinButton;
class PinMirror;
class WindowManager;

namespace platform {
class Accessibility;
class Screens;
class WindowServer;
}

// PinOnTop is what the menus and the settings call "Freeze Window".
//
// Frozen windows: windows of other applications whose live copy (a mirror panel) floats above
// all others while the window itself is out of sight, covered by another application's window or
// on another desktop. Main thread only.
//
// Sixty times a second, and only while something is frozen, the controller decides for each
// frozen window whether its mirror must show, hands the mirror that decision with the window's
// frame, and unfreezes windows that have gone away. It also starts the pin button. The entry
// points the menu and the action runner use are virtual so that their tests can put a recording
// double in their place.
class PinOnTop : public FreezeWindowToggle {
public:
    struct Pinned {
        platform::AXElement el;
        std::int32_t pid = 0;
    };
    // A frozen window for display: "Application — Title".
    struct FrozenWindow {
        std::uint32_t id = 0;
        std::string title;

        friend bool operator==(const FrozenWindow&, const FrozenWindow&) = default;
    };
    // Where the window server has a window (screen coordinates) and whether it is on screen.
    struct ServerFrame {
        Rect frame;
        bool onScreen = false;
    };
    using MirrorPanels = std::function<std::unique_ptr<MirrorPanelView>()>;

    static constexpr Seconds tickInterval = 1.0 / 60;
    // Another application's window covers a frozen one when they overlap by more than this
    // (square points).
    static constexpr double coveringArea = 400;
    // How often (in ticks) "AXMinimized" is read again, and the state is logged.
    static constexpr std::int64_t minimizedInterval = 20;
    static constexpr std::int64_t logInterval = 30;

    // On the ports of the window manager's services.
    PinOnTop(platform::Accessibility& accessibility, WindowManager& windowManager);
    PinOnTop(const platform::Services& services, WindowManager& windowManager);
    ~PinOnTop() override;
    PinOnTop(const PinOnTop&) = delete;
    PinOnTop& operator=(const PinOnTop&) = delete;

    // Where new mirrors are shown: panels from this factory (headless ones by default).
    void setMirrorPanels(MirrorPanels panels) { mirrorPanels_ = std::move(panels); }
    // The pin button startButton() starts: one of the controller's own unless set (the shared
    // controller's own is the shared button).
    void setPinButton(PinButton& button) { button_ = &button; }
    PinButton& pinButton();

    // Freezes the focused window, or unfreezes it when frozen. Whether it is frozen afterwards;
    // none (after the beep) without a focused window, or when its number cannot be read.
    std::optional<bool> toggleFocused() override;
    // Whether the focused window has a readable, non-zero number that is frozen.
    virtual bool isFocusedPinned();
    // Starts the pin button, once: it follows the application in front and updates sixty times
    // a second while it can show.
    virtual void startButton();
    // Has a started pin button read its switch, the trust and the application in front again,
    // so that it runs exactly while it can show (the application does this every half second).
    void refreshButton();
    // The same with the application in front as the caller just read it.
    virtual void refreshButton(const std::optional<platform::RunningApplication>& frontmost);

    // Freezes or unfreezes the window of this element (nothing without its number or process).
    // Freezing asks for the Screen Recording permission when it is missing.
    void toggle(platform::AXElement element);
    // Unfreezes one window, closing its mirror.
    void unpin(std::uint32_t number);
    void unpinAll();
    // The frozen windows by ascending number, titled "Application — Title" (the application's
    // name alone for an untitled window, "App" when the application is gone).
    std::vector<FrozenWindow> windows();

    bool isPinned(std::uint32_t number) const { return pinned_.contains(number); }
    const std::map<std::uint32_t, Pinned>& pinned() const { return pinned_; }
    // Whether the 1/60 s tick runs: exactly while something is frozen.
    bool isTicking() const { return static_cast<bool>(timer_); }
    std::int64_t tickCount() const { return tick_; }
    // The mirror of a frozen window, once the first tick after freezing made it.
    PinMirror* mirror(std::uint32_t number) const;

    static std::optional<ServerFrame> serverFrame(platform::WindowServer& windowServer, platform::Screens& screens,
                                                  std::uint32_t number);

private:
    struct ListEntry {
        std::uint32_t id = 0;
        std::int32_t pid = 0;
        Rect rect;
    };

    std::optional<std::uint32_t> windowNumber(platform::AXElement element) const;
    std::optional<std::uint32_t> focusedWindowNumber();
    void updateTimer();
    PinButton* existingButton();
    void refresh();
    std::vector<ListEntry> windowList();
    static bool covered(const std::vector<ListEntry>& list, std::uint32_t number, std::int32_t pid);

    platform::Services services_;
    platform::Accessibility& accessibility_;
    WindowManager& windowManager_;
    Log log_;
    MirrorPanels mirrorPanels_;
    PinButton* button_ = nullptr;
    std::unique_ptr<PinButton> ownButton_;
    std::map<std::uint32_t, Pinned> pinned_;
    std::map<std::uint32_t, std::unique_ptr<PinMirror>> mirrors_;
    platform::Timer timer_;
    std::int64_t tick_ = 0;
    std::map<std::uint32_t, bool> minimized_;
    Lifetime<PinOnTop> lifetime_{*this};
};

} // namespace corvane
