#pragma once

#include "platform/Subscription.h"
#include "platform/WindowScreenshots.h"
#include "platform/host/x11/X11Windows.h"
#include "platform/host/x11/XConnection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform::host {

// Other programs' windows as pictures, read through the X Composite extension: each top-level
// window then draws into a picture of its own, which stays whole when other windows cover it.
// What a single screenshot and a live capture both read; X11 asks no permission for it, so the
// Screen Recording question (X11ScreenRecordingAccess) is whether the server offers Composite.
// The Damage extension, where the server has it, says when a window's picture changed.
//
// A window number is an X window id: the client window that the window list names, or its
// window manager's frame. The picture is that of the top-level window holding it (the frame, so
// the decorations are in it, as they are in the window's bounds). Windows are redirected on the
// first read, not before, so a desktop that never captures a window never pays for it; a window
// that was covered then shows its covered part once it next paints. Main thread.
class X11WindowCaptureSource {
public:
    struct Options {
        std::shared_ptr<XConnection> connection;
        // The program's one list of managed windows (on the same connection), which names them,
        // their processes and their frames; without it no window is listed.
        X11Windows* windows = nullptr;
        // False behaves as on a server without Composite (for tests).
        bool useComposite = true;
        // Device pixels per point, for window frames in points.
        std::function<double()> pixelsPerPoint = nullptr;
    };

    // A window's pixels: 32-bit BGRA, premultiplied alpha (opaque for windows without an alpha
    // channel), row after row from the top.
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bgra;

        // The picture drawn to fill the size, each pixel the average of the area it covers;
        // itself when it already has that size.
        Picture resized(int targetWidth, int targetHeight) &&;
    };

    // What happened to a watched top-level window.
    enum class Change {
        // Its picture changed (painted or mapped).
        painted,
        // It was destroyed or reparented: the window it held may now be elsewhere, or gone.
        moved,
    };

    explicit X11WindowCaptureSource(Options options);
    ~X11WindowCaptureSource();
    X11WindowCaptureSource(const X11WindowCaptureSource&) = delete;
    X11WindowCaptureSource& operator=(const X11WindowCaptureSource&) = delete;

    // Whether windows can be read at all (the server offers Composite 0.2 or later).
    bool available() const { return composite_; }
    // Why not, in a few words, when not available.
    const std::string& unavailableReason() const { return unavailableReason_; }
    // Whether changes are reported as they happen (Damage); without it a watcher hears only
    // `moved`, and should read again every time.
    bool reportsPaints() const { return damage_; }

    // The top-level window that holds `window` (itself when it is one); none when it is gone.
    std::optional<std::uint32_t> topLevel(std::uint32_t window);
    // The pixels of a top-level window; none when it is gone, not mapped, or of a pixel layout
    // this reader does not know.
    std::optional<Picture> read(std::uint32_t topLevel);
    // The managed windows in the order they came, without the desktop and the docks, as the
    // window list knows them (each one's process is the one the server confirms); none without
    // a list or Composite.
    std::optional<std::vector<CapturableWindow>> windows();

    // Tells `changed` what happens to a top-level window until the subscription ends.
    Subscription watch(std::uint32_t topLevel, std::function<void(Change)> changed);

private:
    struct Watch;
    void redirect();
    void handle(const XEventRef& event);
    double pixelsPerPoint() const;

    std::shared_ptr<XConnection> connection_;
    X11Windows* windows_ = nullptr;
    std::function<double()> pixelsPerPoint_;
    bool composite_ = false;
    bool damage_ = false;
    bool redirected_ = false;
    std::uint8_t damageEvent_ = 0;
    std::string unavailableReason_;
    std::vector<std::shared_ptr<Watch>> watches_;
    Subscription events_;
};

} // namespace platform::host

} // namespace corvane
