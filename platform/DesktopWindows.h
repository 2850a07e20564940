#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform {

// One of the other programs' windows, as a desktop's own window list tells it where the display
// server gives programs no view of each other's windows (a Wayland compositor's IPC, protocol,
// script or shell extension; i3's IPC on X11).
struct DesktopWindow {
    // The route's number for the window: never 0, never given to another window while the
    // program runs (each route maps the desktop's handles to such numbers).
    std::uint32_t id = 0;
    // The application as the desktop names it: a Wayland app_id, KWin's desktopFileName (else its
    // resourceClass), an X11 window's WM_CLASS class; empty when it names none.
    std::string appId;
    // An X11 window's WM_CLASS instance, where there is one (XWayland, i3).
    std::string instance;
    std::string title;
    // The window's process; 0 when the desktop does not say.
    std::int32_t pid = 0;
    // Whether the desktop vouches for that process (it read it from the client's connection),
    // rather than repeating what the window claims (_NET_WM_PID). Only such a process may be
    // made to quit by force.
    bool processConfirmed = false;
    // The frame with its decorations, in desktop coordinates (logical pixels, origin at the top
    // left of the first output, y down); none where the desktop does not tell programs.
    std::optional<Rect> frame;
    // The output the window is on, by the name the screens port reports ("HDMI-1"); empty when
    // not known.
    std::string output;
    bool focused = false;
    bool minimized = false;
    bool fullScreen = false;
    bool maximized = false;
    // A tiling desktop's tiled window, which takes a frame only once it floats.
    bool tiled = false;
    // An application's own window (not a panel, the desktop, a notification or a pop-up).
    bool normal = true;

    friend bool operator==(const DesktopWindow&, const DesktopWindow&) = default;
};

// One output and the part of it that windows may use (without panels and bars).
struct DesktopOutput {
    std::string name;
    Rect frame;
    Rect usable;

    friend bool operator==(const DesktopOutput&, const DesktopOutput&) = default;
};

// The other programs' windows and the requests that change them, as one desktop's route offers
// them. What the route knows it keeps from the desktop's news, so every question answers at
// once from what it holds; requests go out and the desktop answers in its own time, which the
// window list shows when it comes (observeChanges tells). Main thread.
class DesktopWindows {
public:
    // What a route can do; a desktop that lets programs do less says so through what it lacks.
    // Bits of abilities(), named Ability::frames and so on (a struct rather than an enum: the
    // names are also those of the requests below).
    struct Ability {
        // Frames are known (DesktopWindow::frame) and setFrame moves and sizes windows.
        static constexpr std::uint32_t frames = 1u << 0;
        static constexpr std::uint32_t minimize = 1u << 1;
        static constexpr std::uint32_t fullScreen = 1u << 2;
        static constexpr std::uint32_t activate = 1u << 3;
        static constexpr std::uint32_t raise = 1u << 4;
        static constexpr std::uint32_t close = 1u << 5;
        // The usable area of each output (outputs()).
        static constexpr std::uint32_t workArea = 1u << 6;
        // The window list is in stacking order (front to back), not only in focus order.
        static constexpr std::uint32_t stacking = 1u << 7;
    };

    virtual ~DesktopWindows() = default;

    // The route's name, for the log and the settings window ("sway", "KWin", …).
    virtual std::string name() const = 0;
    // What the route can do (Ability bits).
    virtual std::uint32_t abilities() const = 0;
    // Whether the route answers now (connected, its script or extension running).
    virtual bool available() = 0;
    // While it does not: one line saying what is missing and what the user can do about it
    // ("Turn on the Corvane extension: gnome-extensions enable …"); empty while it answers.
    virtual std::string unavailableReason() = 0;

    // The windows, front to back (with `stacking`; else the focused one first, then the others
    // in the order they were last focused).
    virtual std::vector<DesktopWindow> windows() = 0;
    // The outputs with their usable areas; empty without `workArea`.
    virtual std::vector<DesktopOutput> outputs() = 0;
    // Calls the observer on the main thread each time the list, a window's state or frame, the
    // focus or an output may have changed, until the subscription ends. It notes the change and
    // looks later, never calling back into the route from within.
    virtual Subscription observeChanges(std::function<void()> observer) = 0;

    // Requests. False when the window is not (any more) known or the route cannot do it; true
    // means asked, not done.
    // Gives the window this frame (its decorations included); a tiled window floats first.
    virtual bool setFrame(std::uint32_t id, Rect frame) = 0;
    virtual bool setMinimized(std::uint32_t id, bool minimized) = 0;
    virtual bool setFullScreen(std::uint32_t id, bool fullScreen) = 0;
    // Focuses the window (showing it first when minimised).
    virtual bool activate(std::uint32_t id) = 0;
    // Brings the window to the front without focusing it (where the desktop tells these apart;
    // else as activate).
    virtual bool raise(std::uint32_t id) = 0;
    // Asks the window to close (its program may still ask to save).
    virtual bool close(std::uint32_t id) = 0;
};

} // namespace platform

} // namespace corvane
