#include "Quillmont/shell/qt/BadgePanel.h"

#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/shell/DemoGestureOverlay.h"
#include "Quillmont/shell/qt/GestureGlyphDrawing.h"
#include "Quillmont/shell/qt/OverlayStyle.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

constexpr double capsulePaddingX = 18;
constexpr double capsulePaddingY = 10;
constexpr double symbolGap = 6;
constexpr double cardRadius = 20;
constexpr double cardPaddingX = 14;
constexpr double cardSpacing = 14;
constexpr double glyphFrame = 56;
constexpr double glyphScale = 1.25;
constexpr double titleSize = 22;
constexpr double titleMinimumScale = 0.8;
constexpr double countSize = 14;
constexpr double textSpacing = 4;

QFont font(double pixelSize, QFont::Weight weight) { return OverlayStyle::font(pixelSize, weight); }

// Lays the text out in at most `lines` lines of `width`; the last line is elided. Returns the
// lines and the height they take.
std::vector<QString> wrapped(const QString& text, const QFont& font, double width, int lines) {
    std::vector<QString> result;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (static_cast<int>(result.size()) == lines - 1) {
            QFontMetricsF metrics(font);
            result.push_back(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        result.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

// Whether the text fits in `lines` lines of `width` without eliding.
bool fits(const QString& text, const QFont& font, double width, int lines) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    int count = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return count <= lines;
}

void paintActionBadge(QPainter& painter, QSizeF size, const ActionBadge& badge) {
    QString title = QString::fromStdString(badge.title);
    QRectF capsule = BadgePanel::capsuleRect(size, title);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.82f));

    QFont label = OverlayStyle::callout();
    QFontMetricsF metrics(label);
    double symbolSide = metrics.height() * 0.9;
    QRectF content = capsule.adjusted(capsulePaddingX, capsulePaddingY, -capsulePaddingX, -capsulePaddingY);
    QRectF symbol(content.left(), content.center().y() - symbolSide / 2, symbolSide, symbolSide);
    SymbolIcons::paint(painter, "bolt.fill", symbol, Qt::white);
    QRectF text(symbol.right() + symbolGap, content.top(), content.right() - symbol.right() - symbolGap,
                content.height());
    painter.setFont(label);
    painter.setPen(Qt::white);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(title, Qt::ElideRight, text.width()));
}

void paintDemoBadge(QPainter& painter, QSizeF size, const DemoBadge& badge, const QPalette& palette) {
    QRectF card(QPointF(0, 0), size);
    QPainterPath path;
    path.addRoundedRect(card, cardRadius, cardRadius);
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.9f));
    OverlayStyle::strokeInside(painter, card, cardRadius, OverlayStyle::white(0.22));

    QRectF glyphBox(cardPaddingX, (size.height() - glyphFrame) / 2, glyphFrame, glyphFrame);
    GestureGlyph glyph{badge.gesture, false};
    GestureGlyphDrawing::paint(painter, glyph, glyphBox.center(), glyphScale,
                               GestureGlyphDrawing::colour(glyph, palette));

    double textLeft = glyphBox.right() + cardSpacing;
    double textWidth = std::max(1.0, size.width() - cardPaddingX - textLeft);
    QString title = QString::fromStdString(badge.gesture.shortTitle());
    // The title takes up to two lines and shrinks to 80 % before it is cut.
    double pixelSize = titleSize;
    while (pixelSize > titleSize * titleMinimumScale && !fits(title, font(pixelSize, QFont::DemiBold), textWidth, 2)) {
        pixelSize -= 1;
    }
    QFont titleFont = font(std::max(pixelSize, titleSize * titleMinimumScale), QFont::DemiBold);
    QFont countFont = font(countSize, QFont::Medium);
    auto lines = wrapped(title, titleFont, textWidth, 2);
    QFontMetricsF titleMetrics(titleFont);
    QFontMetricsF countMetrics(countFont);
    double blockHeight = static_cast<double>(lines.size()) * titleMetrics.height() + textSpacing +
                         countMetrics.height();
    double y = (size.height() - blockHeight) / 2;

    painter.setPen(Qt::white);
    painter.setFont(titleFont);
    for (const auto& line : lines) {
        painter.drawText(QRectF(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += titleMetrics.height();
    }
    y += textSpacing;
    painter.setFont(countFont);
    painter.setPen(OverlayStyle::white(0.72));
    painter.drawText(QRectF(textLeft, y, textWidth, countMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(DemoGestureOverlay::fingerCountText(badge.gesture.fingers())));
}

} // namespace

BadgePanel::BadgePanel(QWidget* parent) : OverlayPanel(QStringLiteral("Demo Gesture Overlay"), true, parent) {}

void BadgePanel::setBadge(const Badge& badge) {
    badge_ = badge;
    QString text;
    if (const auto* action = std::get_if<ActionBadge>(&badge)) {
        text = QString::fromStdString(action->title);
    } else {
        const auto& demo = std::get<DemoBadge>(badge);
        text = QString::fromStdString(demo.gesture.shortTitle() + ", " +
                                      DemoGestureOverlay::fingerCountText(demo.gesture.fingers()));
    }
    // The card is one element for assistive technology, its texts combined.
    setAccessibleName(text);
    update();
}

QRectF BadgePanel::capsuleRect(QSizeF size, const QString& title) {
    QFontMetricsF metrics(OverlayStyle::callout());
    double symbolSide = metrics.height() * 0.9;
    double natural = symbolSide + symbolGap + metrics.horizontalAdvance(title) + 2 * capsulePaddingX;
    double width = std::min(size.width(), std::ceil(natural));
    double height = std::min(size.height(), std::ceil(metrics.height() + 2 * capsulePaddingY));
    return QRectF((size.width() - width) / 2, (size.height() - height) / 2, width, height);
}

void BadgePanel::paint(QPainter& painter, QSizeF size, const Badge& badge, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (const auto* action = std::get_if<ActionBadge>(&badge)) {
        paintActionBadge(painter, size, *action);
    } else {
        paintDemoBadge(painter, size, std::get<DemoBadge>(badge), palette);
    }
    painter.restore();
}

void BadgePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QSizeF(size()), badge_, palette());
}

} // namespace corvane
