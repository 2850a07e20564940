/*
 * Shows the layout palette and animates its opening inside a panel that itself stays put:
 * setReveal() shifts and fades only the content widget, which holds the painted background and the
 * buttons. The buttons are placed once, in the constructor, from DragLayoutPalette's frames, and
 * afterwards only their selected state changes.
 */
#include "Quillmont/windows/qt/QtSnapPanels.h"

#include "Quillmont/qt/FloatingPanel.h"
#include "Quillmont/qt/ScreenFrames.h"
#include "Quillmont/windows/interaction/DragLayoutPalette.h"
#include "Quillmont/windows/qt/IconButton.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

int whole(double value) { return static_cast<int>(std::lround(value)); }

// The palette's background: a dark, slightly translucent heads-up panel with a hairline edge.
class PaletteBackground final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = QtLayoutPalettePanel::cornerRadius;
        // Half a pixel in on each side puts the 1-pixel pen on pixel centres, so the edge stays
        // sharp and inside the widget.
        QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
        painter.setBrush(QColor(28, 28, 30, 224));
        painter.drawRoundedRect(shape, radius, radius);
    }
};

} // namespace

QtLayoutPalettePanel::QtLayoutPalettePanel()
    : content_(new PaletteBackground(this)), fade_(new QGraphicsOpacityEffect(content_)) {
    makeFloatingPanel(*this);
    makeMouseTransparent(*this);
    setWindowTitle(QStringLiteral("Layouts"));
    const Size size = DragLayoutPalette::panelSize;
    resize(whole(size.width), whole(size.height));
    content_->setGeometry(rect());
    fade_->setOpacity(1);
    fade_->setEnabled(false);
    // The content takes ownership of the effect.
    content_->setGraphicsEffect(fade_);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new IconButton(DragLayoutPalette::actions[i], nullptr, content_);
        button->setContentColour(QColor(255, 255, 255, 235));
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Placed by frame, flipped from the palette's bottom-left origin.
        QRectF frame = screenFrames::flippedIn(DragLayoutPalette::buttonFrame(i), size.height);
        button->setGeometry(frame.toRect());
        buttons_[i] = button;
    }
}

// Only the panel takes the frame. Content and buttons keep the geometry from the constructor, so a
// frame of another size than panelSize would not rescale them.
void QtLayoutPalettePanel::setFrame(const Rect& frame) { setGeometry(screenFrames::toQt(frame)); }

void QtLayoutPalettePanel::orderFrontRegardless() {
    show();
    raise();
}

void QtLayoutPalettePanel::setHighlighted(std::optional<std::size_t> button) {
    // An empty optional equals no index, so passing none clears the highlight on all the buttons.
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(button == i);
}

void QtLayoutPalettePanel::setReveal(double offset, double opacity) {
    // Up is towards smaller y on Qt.
    content_->move(0, -whole(offset));
    double clamped = std::clamp(opacity, 0.0, 1.0);
    fade_->setOpacity(clamped);
    // At rest it draws directly, without the effect's offscreen pass.
    fade_->setEnabled(clamped < 1);
}

} // namespace corvane
