/*
 * Keeps a cached list of monitors and derives screens and coordinate conversions from it. X events
 * only mark the list stale; the next call that needs it dispatches pending events and asks the
 * server again. Conversions go through the first monitor's origin and the current scale, so they
 * depend on the primary monitor being at the front. Work area, struts and the active window come
 * from the X11Windows object, which must outlive this one.
 */
#include "platform/host/x11/X11Screens.h"

#include "platform/host/x11/X11Geometry.h"
#include "platform/host/x11/XcbAccess.h"

#include <xcb/randr.h>

#include <algorithm>

namespace corvane {

namespace platform::host {

// Events are selected here while the list is read later, on first use, so a change between the two
// still marks it stale.
X11Screens::X11Screens(Options options) : options_(std::move(options)) {
    XConnection& x = *options_.connection;
    xcb_connection_t* c = xcbOf(x);
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (extension && extension->present) {
        XcbPointer<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        // The monitor requests used below came with RandR 1.5; an older server gets the whole root
        // window as its one monitor.
        randr_ = version && (version->major_version > 1 || version->minor_version >= 5);
        // The server assigns extension event numbers at run time, so the handler adds RandR's
        // offsets to this base.
        randrEvents_ = extension->first_event;
    }
    if (randr_) {
        xcb_randr_select_input(c, x.root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    x.selectRootEvents(XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    events_ = x.addEventHandler(
        [this](const XEventRef& event) {
            bool randrEvent = randr_ && (event.type == randrEvents_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                         event.type == randrEvents_ + XCB_RANDR_NOTIFY);
            if (randrEvent) stale_ = true;
            // Configure events of other windows can arrive on the same connection, so only the
            // root's own counts as a change of screen size.
            if (event.type == XCB_CONFIGURE_NOTIFY &&
                static_cast<const xcb_configure_notify_event_t*>(event.event)->window == options_.connection->root()) {
                stale_ = true;
            }
        },
        true);
}

// The handler captures this object, so it is ended before the members it writes are destroyed.
X11Screens::~X11Screens() { events_.cancel(); }

std::uint32_t X11Screens::displayNumber(std::string_view name) { return displayNumberForName(name); }

// Asked anew at each use, so a change of scale needs no event. Zero, negative and NaN results
// become 1, because callers divide by this.
double X11Screens::scale() const {
    double scale = options_.pixelsPerPoint ? options_.pixelsPerPoint() : 1;
    return scale > 0 ? scale : 1;
}

// The list returned is never empty, which is why callers use front() unchecked. The reference is
// to the member, whose contents a later call may replace.
const std::vector<X11Screens::Monitor>& X11Screens::monitors() {
    XConnection& x = *options_.connection;
    x.dispatch();
    if (!stale_) return monitors_;
    stale_ = false;
    xcb_connection_t* c = xcbOf(x);
    std::vector<Monitor> found;
    if (randr_) {
        // The last argument asks for active monitors only.
        XcbPointer<xcb_randr_get_monitors_reply_t> reply(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x.root(), 1), nullptr));
        if (reply) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t& info = *it.data;
                XcbPointer<xcb_get_atom_name_reply_t> name(
                    xcb_get_atom_name_reply(c, xcb_get_atom_name(c, info.name), nullptr));
                Monitor monitor{Rect(info.x, info.y, info.width, info.height),
                                name ? std::string(xcb_get_atom_name_name(name.get()),
                                                   static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())))
                                     : std::string()};
                if (info.width == 0 || info.height == 0) continue;
                // The primary monitor comes first.
                if (info.primary) {
                    // Monitors A, B (primary), C come out as B, A, C.
                    found.insert(found.begin(), std::move(monitor));
                } else {
                    found.push_back(std::move(monitor));
                }
            }
        }
    }
    // Reached without RandR 1.5, when the request failed, or when no monitor had a size.
    if (found.empty()) {
        Size root = options_.windows->rootSize();
        found.push_back({Rect(0, 0, root.width, root.height), "screen"});
    }
    monitors_ = std::move(found);
    return monitors_;
}

// The result must hold one area per monitor in the same order, since screens() pairs the two by
// index.
std::vector<Rect> X11Screens::visible(const std::vector<Monitor>& list) {
    std::vector<Rect> areas;
    for (const auto& monitor : list) areas.push_back(monitor.pixels);
    std::vector<Strut> struts;
    for (const auto& window : options_.windows->stacking()) {
        if (window.strut) struts.push_back(*window.strut);
    }
    return visibleAreas(areas, options_.windows->workArea(), struts, options_.windows->rootSize());
}

Screen X11Screens::screen(const Monitor& monitor, const Rect& visible, double firstHeight) {
    // Turns y-down points into y-up ones: the bottom edge becomes the new origin. With a first
    // monitor 1080 high at (0, 0) and scale 1, a monitor at y 0 that is 1200 high gets y = 1080 -
    // 1200 = -120.
    auto flipped = [&](const Rect& pixels) {
        Rect points = toPoints(pixels);
        return Rect(points.minX(), firstHeight - points.maxY(), points.width(), points.height());
    };
    Screen screen;
    screen.frame = flipped(monitor.pixels);
    screen.visibleFrame = flipped(visible);
    screen.displayID = displayNumber(monitor.name);
    screen.name = monitor.name;
    return screen;
}

std::vector<Screen> X11Screens::screens() {
    // A copy, because screen() converts through toPoints(), which calls monitors() again and may
    // replace the cached list.
    auto list = monitors();
    auto areas = visible(list);
    double firstHeight = list.front().pixels.height() / scale();
    std::vector<Screen> result;
    for (std::size_t i = 0; i < list.size(); ++i) result.push_back(screen(list[i], areas[i], firstHeight));
    return result;
}

std::optional<Screen> X11Screens::mainScreen() {
    auto all = screens();
    if (all.empty()) return std::nullopt;
    X11Windows& windows = *options_.windows;
    auto active = windows.activeWindow();
    auto window = active ? windows.window(*active) : std::nullopt;
    if (!window) return all.front();
    // The screen that shows most of the active window.
    const auto& list = monitors();
    Rect bounds = window->bounds();
    std::size_t best = 0;
    double most = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Rect common = list[i].pixels.intersection(bounds);
        double area = common.isNull() ? 0 : common.area();
        // Strictly greater, so a tie keeps the earlier monitor, and a window that overlaps none
        // leaves the first screen chosen.
        if (area > most) {
            most = area;
            best = i;
        }
    }
    return all[best];
}

// Only the origin is shifted by the first monitor's corner; the size is just scaled.
Rect X11Screens::toPoints(const Rect& pixels) {
    Point origin = toPoints(pixels.origin);
    return Rect(origin, Size{pixels.width() / scale(), pixels.height() / scale()});
}

Point X11Screens::toPoints(Point pixels) {
    const Rect& first = monitors().front().pixels;
    // With the first monitor at (1920, 0) and scale 2, pixel (2120, 100) becomes point (100, 50).
    return Point{(pixels.x - first.minX()) / scale(), (pixels.y - first.minY()) / scale()};
}

Rect X11Screens::toPixels(const Rect& points) {
    Point origin = toPixels(points.origin);
    return Rect(origin, Size{points.width() * scale(), points.height() * scale()});
}

Point X11Screens::toPixels(Point points) {
    const Rect& first = monitors().front().pixels;
    // The shift is added after scaling because it is in pixels: 100 * 2 + 1920 gives 2120 again.
    return Point{points.x * scale() + first.minX(), points.y * scale() + first.minY()};
}

Point X11Screens::toScreen(Point points) {
    double firstHeight = monitors().front().pixels.height() / scale();
    // With a height of 1080, y 100 becomes 980, and 980 becomes 100.
    return Point{points.x, firstHeight - points.y};
}

} // namespace platform::host

} // namespace corvane
