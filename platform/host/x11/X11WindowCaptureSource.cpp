#include "platform/host/x11/X11WindowCaptureSource.h"

#include "platform/host/x11/XcbAccess.h"

#include <xcb/composite.h>
#include <xcb/damage.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace corvane {

namespace platform::host {

struct X11WindowCaptureSource::Watch {
    std::uint32_t window = 0;
    std::uint32_t damage = 0;
    std::function<void(Change)> changed;
};

namespace {

bool extensionPresent(xcb_connection_t* c, xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
    return data && data->present;
}

// The bits per pixel of a depth's Z pixmaps; 0 when the server has no such format.
int bitsPerPixel(xcb_connection_t* c, std::uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto formats = xcb_setup_pixmap_formats_iterator(setup);
    for (; formats.rem > 0; xcb_format_next(&formats)) {
        if (formats.data->depth == depth) return formats.data->bits_per_pixel;
    }
    return 0;
}

} // namespace

X11WindowCaptureSource::Picture X11WindowCaptureSource::Picture::resized(int targetWidth, int targetHeight) && {
    if (targetWidth == width && targetHeight == height) return std::move(*this);
    // The scaling averages each byte alike, so it serves BGRA as it does RGBA.
    PixelImage image{width, height, std::move(bgra)};
    PixelImage scaled = image.scaled(targetWidth, targetHeight);
    return Picture{scaled.width, scaled.height, std::move(scaled.pixels)};
}

X11WindowCaptureSource::X11WindowCaptureSource(Options options)
    : connection_(std::move(options.connection)),
      windows_(options.windows),
      pixelsPerPoint_(std::move(options.pixelsPerPoint)) {
    if (!connection_ || !connection_->isConnected()) {
        unavailableReason_ = "there is no X display";
        return;
    }
    xcb_connection_t* c = xcbOf(*connection_);
    if (!options.useComposite || !extensionPresent(c, &xcb_composite_id)) {
        unavailableReason_ = "the X server has no Composite extension";
        return;
    }
    // Naming a window's picture came with version 0.2.
    XcbPointer<xcb_composite_query_version_reply_t> version(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    if (!version || (version->major_version == 0 && version->minor_version < 2)) {
        unavailableReason_ = "the X server's Composite extension is too old";
        return;
    }
    composite_ = true;
    if (extensionPresent(c, &xcb_damage_id)) {
        XcbPointer<xcb_damage_query_version_reply_t> damage(
            xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        damage_ = damage != nullptr;
        damageEvent_ = xcb_get_extension_data(c, &xcb_damage_id)->first_event;
    }
    // Frames that come, go or change hands are heard of on the root window.
    connection_->selectRootEvents(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    events_ = connection_->addEventHandler([this](const XEventRef& event) { handle(event); });
}

X11WindowCaptureSource::~X11WindowCaptureSource() {
    events_.cancel();
    if (!connection_ || !connection_->isConnected()) return;
    xcb_connection_t* c = xcbOf(*connection_);
    for (const auto& watch : watches_) {
        if (watch->damage) xcb_discard_reply(c, xcb_damage_destroy_checked(c, watch->damage).sequence);
    }
    connection_->flush();
}

void X11WindowCaptureSource::redirect() {
    if (redirected_) return;
    redirected_ = true;
    // Automatic: the server still draws the screen itself (and a compositing manager that
    // already redirects keeps doing so); each top-level window only gains a picture of its own.
    xcb_connection_t* c = xcbOf(*connection_);
    xcb_composite_redirect_subwindows(c, connection_->root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    connection_->flush();
}

double X11WindowCaptureSource::pixelsPerPoint() const {
    double scale = pixelsPerPoint_ ? pixelsPerPoint_() : 1.0;
    return scale > 0 ? scale : 1.0;
}

std::optional<std::uint32_t> X11WindowCaptureSource::topLevel(std::uint32_t window) {
    return xcb::topLevel(*connection_, window);
}

std::optional<X11WindowCaptureSource::Picture> X11WindowCaptureSource::read(std::uint32_t topLevel) {
    if (!composite_ || !connection_->isConnected()) return std::nullopt;
    redirect();
    xcb_connection_t* c = xcbOf(*connection_);
    // The requests go out together and their answers come back in one wait: the picture's name,
    // the window's size, then (once the size is known) its pixels.
    xcb_pixmap_t pixmap = xcb_generate_id(c);
    auto named = xcb_composite_name_window_pixmap_checked(c, topLevel, pixmap);
    xcb_generic_error_t* error = nullptr;
    XcbPointer<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, topLevel), &error));
    std::free(error);
    // A window that is not mapped has no picture; one that is gone has neither.
    XcbPointer<xcb_generic_error_t> naming(xcb_request_check(c, named));
    if (naming || !geometry || geometry->width == 0 || geometry->height == 0) {
        if (!naming) xcb_free_pixmap(c, pixmap);
        return std::nullopt;
    }
    // The picture includes the border; the window is inside it.
    const int border = geometry->border_width;
    XcbPointer<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, static_cast<std::int16_t>(border),
                                          static_cast<std::int16_t>(border), geometry->width, geometry->height, ~0u),
                            &error));
    std::free(error);
    xcb_free_pixmap(c, pixmap);
    connection_->flush();
    if (!image) return std::nullopt;
    // Depths 24 and 32 in 32-bit pixels are what desktops use; anything else is not read.
    const std::uint8_t depth = image->depth;
    if ((depth != 24 && depth != 32) || bitsPerPixel(c, depth) != 32) return std::nullopt;
    Picture picture;
    picture.width = geometry->width;
    picture.height = geometry->height;
    const std::size_t bytes = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4;
    if (static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < bytes) return std::nullopt;
    const std::uint8_t* data = xcb_get_image_data(image.get());
    picture.bgra.assign(data, data + bytes);
    const bool mostSignificantFirst = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (std::size_t i = 0; i < bytes; i += 4) {
        std::uint8_t* pixel = picture.bgra.data() + i;
        // Each pixel is 0xAARRGGBB; in memory B, G, R, A when the server writes the least
        // significant byte first.
        if (mostSignificantFirst) {
            std::swap(pixel[0], pixel[3]);
            std::swap(pixel[1], pixel[2]);
        }
        // Without an alpha channel the fourth byte is padding.
        if (depth == 24) pixel[3] = 0xFF;
    }
    return picture;
}

std::optional<std::vector<CapturableWindow>> X11WindowCaptureSource::windows() {
    if (!composite_ || !windows_ || !connection_->isConnected()) return std::nullopt;
    xcb_connection_t* c = xcbOf(*connection_);
    const double scale = pixelsPerPoint();
    std::vector<CapturableWindow> found;
    for (const X11Windows::Window& client : windows_->clients()) {
        if (client.type == X11Windows::Type::desktop || client.type == X11Windows::Type::dock) continue;
        // The picture is the frame's, so its place is the frame's too, border included.
        const std::uint32_t top = client.frame != 0 ? client.frame : client.id;
        XcbPointer<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
        // A window that went away meanwhile is left out.
        if (!geometry) continue;
        CapturableWindow window;
        window.windowNumber = client.id;
        if (client.pid > 0) window.ownerPID = client.pid;
        if (!client.name.empty()) window.title = client.name;
        window.frame = Rect(geometry->x / scale, geometry->y / scale,
                            (geometry->width + 2 * geometry->border_width) / scale,
                            (geometry->height + 2 * geometry->border_width) / scale);
        found.push_back(std::move(window));
    }
    return found;
}

Subscription X11WindowCaptureSource::watch(std::uint32_t topLevel, std::function<void(Change)> changed) {
    auto watch = std::make_shared<Watch>();
    watch->window = topLevel;
    watch->changed = std::move(changed);
    if (damage_ && connection_->isConnected()) {
        redirect();
        xcb_connection_t* c = xcbOf(*connection_);
        watch->damage = xcb_generate_id(c);
        // One report each time the window goes from painted-and-read to painted again; the
        // handler takes the damage away as it reports it.
        xcb_discard_reply(
            c, xcb_damage_create_checked(c, watch->damage, topLevel, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY).sequence);
        connection_->flush();
    }
    watches_.push_back(watch);
    return Subscription([this, weak = std::weak_ptr<Watch>(watch)] {
        auto ended = weak.lock();
        if (!ended) return;
        std::erase(watches_, ended);
        // Nothing may reach the watcher any more, even from a change being handed out now.
        ended->changed = nullptr;
        if (ended->damage && connection_->isConnected()) {
            xcb_connection_t* c = xcbOf(*connection_);
            // Gone already when its window was destroyed: the error is not wanted.
            xcb_discard_reply(c, xcb_damage_destroy_checked(c, ended->damage).sequence);
            connection_->flush();
        }
    });
}

void X11WindowCaptureSource::handle(const XEventRef& event) {
    if (watches_.empty()) return;
    std::uint32_t window = 0;
    Change change = Change::painted;
    if (damage_ && event.type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
        const auto* notify = static_cast<const xcb_damage_notify_event_t*>(event.event);
        auto found = std::find_if(watches_.begin(), watches_.end(),
                                  [&](const auto& watch) { return watch->damage == notify->damage; });
        if (found == watches_.end()) return;
        xcb_damage_subtract(xcbOf(*connection_), notify->damage, XCB_NONE, XCB_NONE);
        connection_->flush();
        window = (*found)->window;
    } else if (event.type == XCB_MAP_NOTIFY) {
        window = static_cast<const xcb_map_notify_event_t*>(event.event)->window;
    } else if (event.type == XCB_DESTROY_NOTIFY) {
        window = static_cast<const xcb_destroy_notify_event_t*>(event.event)->window;
        change = Change::moved;
    } else if (event.type == XCB_REPARENT_NOTIFY) {
        window = static_cast<const xcb_reparent_notify_event_t*>(event.event)->window;
        change = Change::moved;
    } else {
        return;
    }
    // A copy: a watcher may end its watch while it hears of the change.
    auto watches = watches_;
    for (const auto& watch : watches) {
        if (watch->window != window) continue;
        // A copy too: the watcher may end this very watch.
        if (auto changed = watch->changed) changed(change);
    }
}

} // namespace platform::host

} // namespace corvane
