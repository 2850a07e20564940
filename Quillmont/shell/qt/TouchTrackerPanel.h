#pragma once

#include "Quillmont/input/TrackpadOverlaySample.h"
#include "Quillmont/shell/qt/OverlayPanel.h"

#include <QColor>
#include <QSizeF>

#include <vector>

class QPainter;
class QPaintEvent;

namespace corvane {

// The demo mode's touch tracker: a transparent layer over a whole screen with a ring and a dot
// for every accepted finger, placed as the trackpad sees it (the near edge at the bottom).
class TouchTrackerPanel final : public OverlayPanel {
public:
    explicit TouchTrackerPanel(QWidget* parent = nullptr);

    // The one colour of rings and dots.
    static QColor contactColour();

    void setContacts(const std::vector<OverlayContact>& contacts);
    const std::vector<OverlayContact>& contacts() const { return contacts_; }
    // How often the layer has painted, to check that unchanged samples cost no drawing.
    int paintCount() const { return paintCount_; }

    // Draws the contacts on a layer of the given size.
    static void paint(QPainter& painter, QSizeF size, const std::vector<OverlayContact>& contacts);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<OverlayContact> contacts_;
    int paintCount_ = 0;
};

} // namespace corvane
