#pragma once

#include "platform/Screens.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

namespace corvane {

namespace platform::host {

// The screens Qt reports, the primary screen first, converted to screen coordinates (origin
// at the bottom-left corner of the primary screen, y up). Display numbers are derived from
// the screen's name so that they stay the same across launches. Main thread.
class QtScreens final : public Screens {
public:
    std::vector<Screen> screens() override;
    // The screen of the window with keyboard focus, else the primary screen.
    std::optional<Screen> mainScreen() override;

    // One Qt screen (geometry and available geometry in Qt's virtual-desktop coordinates,
    // origin top left, y down) in screen coordinates relative to the primary screen's geometry.
    static Screen convert(const QRect& geometry, const QRect& available, const QRect& primary, const QString& name);
    // Between screen coordinates and Qt's virtual-desktop coordinates, relative to the primary
    // screen's geometry (`primary`, in Qt's coordinates).
    static QRectF toQt(const Rect& rect, const QRect& primary);
    static Point fromQt(const QPointF& point, const QRect& primary);
    // The same, relative to the primary screen Qt reports now (none: the origin).
    static QRectF toQt(const Rect& rect);
    static Point fromQt(const QPointF& point);
    // A stable, non-zero 32-bit number for a screen name.
    static std::uint32_t displayNumber(const QString& name);
};

} // namespace platform::host

} // namespace corvane
