#include "Quillmont/windows/qt/PinDot.h"

#include "Quillmont/qt/SymbolIcons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

QColor rgb(double red, double green, double blue, double alpha) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(alpha));
}

// The pin, white, at its own size centred in the dot.
void paintPin(QPainter& painter, QSizeF size) {
    auto path = SymbolIcons::resource("pin.fill");
    if (!path) return;
    QSvgRenderer renderer(*path);
    if (!renderer.isValid()) return;
    double side = size.height() / 2;
    // Sharp at any zoom: rendered at the pixel size it ends up on.
    const QTransform& zoom = painter.worldTransform();
    double scale = std::max(1.0, std::hypot(zoom.m11(), zoom.m12())) *
                   (painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    int pixels = std::max(1, static_cast<int>(std::ceil(side * scale)));
    // The symbol is a mask: drawn, then tinted white through its own coverage.
    QImage mask(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter symbol(&mask);
        symbol.setRenderHint(QPainter::Antialiasing);
        renderer.render(&symbol);
        symbol.setCompositionMode(QPainter::CompositionMode_SourceIn);
        symbol.fillRect(mask.rect(), rgb(1, 1, 1, 0.95));
    }
    mask.setDevicePixelRatio(scale);
    QRectF target((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    painter.drawImage(target, mask);
}

} // namespace

PinDot::PinDot(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void PinDot::setPinned(bool pinned) {
    if (pinned_ == pinned) return;
    pinned_ = pinned;
    update();
}

void PinDot::paint(QPainter& painter, QSizeF size, bool pinned) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF oval(0.5, 0.5, size.width() - 1, size.height() - 1);
    double alpha = pinned ? 1.0 : 0.85;
    // The light falls from the upper left: the gradient's centre sits a quarter of the width
    // left of the middle and a third of the height above it.
    QPointF centre(oval.center().x() - 0.25 * oval.width() / 2, oval.center().y() - 0.35 * oval.height() / 2);
    double radius = 0;
    for (QPointF corner : {oval.topLeft(), oval.topRight(), oval.bottomLeft(), oval.bottomRight()}) {
        radius = std::max(radius, std::hypot(corner.x() - centre.x(), corner.y() - centre.y()));
    }
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, rgb(0.7, 0.9, 1.0, alpha));
    gradient.setColorAt(0.55, rgb(0.12, 0.68, 1.0, alpha));
    gradient.setColorAt(1, rgb(0.0, 0.5, 1.0, alpha));
    painter.setBrush(gradient);
    painter.setPen(QPen(rgb(0.0, 0.42, 0.9, 0.7), 0.5));
    painter.drawEllipse(oval);
    if (pinned) paintPin(painter, size);
    painter.restore();
}

void PinDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, size(), pinned_);
}

void PinDot::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (onClick) onClick();
}

} // namespace corvane
