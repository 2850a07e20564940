#pragma once

#include "Quillmont/input/TrackpadOverlaySample.h"
#include "Quillmont/shell/qt/OverlayPanel.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QSizeF>

#include <vector>

class QPainter;
class QPaintEvent;

namespace corvane {

// The demo mode's touch tracker: a transparent layer over a whole screen with a ring and a dot
// for every accepted finger, placed as the trackpad sees it (the near edge at the bottom). A
// change draws again only around the contacts it moves, adds or takes away, not the whole screen.
class TouchTrackerPanel final : public OverlayPanel {
public:
    explicit TouchTrackerPanel(QWidget* parent = nullptr);

    // The one colour of rings and dots.
    static QColor contactColour();

    void setContacts(const std::vector<OverlayContact>& contacts);
    const std::vector<OverlayContact>& contacts() const { return contacts_; }
    // How often the layer has painted, to check that unchanged samples cost no drawing, and the
    // region it painted last.
    int paintCount() const { return paintCount_; }
    const QRegion& lastPaintedRegion() const { return lastPaintedRegion_; }

    // Draws the contacts on a layer of the given size.
    static void paint(QPainter& painter, QSizeF size, const std::vector<OverlayContact>& contacts);
    // One contact's mark (a ring and a dot) centred on a point.
    static void drawMark(QPainter& painter, QPointF at);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A contact's mark drawn once, trackerMarkSide points square, for a screen's pixel ratio.
    static const QImage& markImage(double pixelRatio);
    // The squares the contacts' drawings cover, in the layer's coordinates (y down).
    QRegion marks(const std::vector<OverlayContact>& contacts) const;

    std::vector<OverlayContact> contacts_;
    int paintCount_ = 0;
    QRegion lastPaintedRegion_;
};

} // namespace corvane
