#include "Quillmont/shell/qt/DockPreviewPanel.h"

#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/shell/qt/OverlayStyle.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

constexpr double boxRadius = 8;
constexpr double titleSpacing = 5;
constexpr double glassRadius = 18;

QFont headlineFont() { return OverlayStyle::headline(); }
QFont captionFont(QFont::Weight weight = QFont::Normal) { return OverlayStyle::caption(weight); }
QColor primary(double opacity = 1) { return OverlayStyle::white(opacity); }
QColor secondary() { return OverlayStyle::secondary(); }
// The panel's dark glass.
QColor glassColour(int alpha = 255) { return QColor(38, 38, 42, alpha); }

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* result = new QLabel(parent);
    // Names and titles come from other programs: never read as markup.
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, colour);
    result->setPalette(palette);
    return result;
}

// A label of one line that cuts its text to its width.
class ElidedLabel final : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), full_(text) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setText(text);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

} // namespace

DockThumbnailButton::DockThumbnailButton(const WindowPreview& window, double width, double height,
                                         const QString& placeholder, QWidget* parent)
    : QAbstractButton(parent), window_(window), boxWidth_(width), boxHeight_(height), placeholder_(placeholder) {
    if (window.image) image_ = image(*window.image);
    setToolTip(QStringLiteral("Bring this window forward"));
    setAccessibleName(QString::fromStdString(window.title));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QImage DockThumbnailButton::image(const platform::PixelImage& pixels) {
    if (pixels.isEmpty()) return {};
    QImage view(pixels.pixels.data(), pixels.width, pixels.height, pixels.width * 4,
                QImage::Format_RGBA8888_Premultiplied);
    return view.copy();
}

QSize DockThumbnailButton::sizeHint() const {
    double captionHeight = std::ceil(QFontMetricsF(captionFont()).height());
    return {static_cast<int>(std::ceil(boxWidth_)),
            static_cast<int>(std::ceil(boxHeight_ + titleSpacing + captionHeight))};
}

void DockThumbnailButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF box(0, 0, boxWidth_, boxHeight_);
    QPainterPath shape;
    shape.addRoundedRect(box, boxRadius, boxRadius);
    painter.fillPath(shape, primary(isDown() ? 0.16 : 0.08));
    painter.save();
    painter.setClipPath(shape);
    if (!image_.isNull()) {
        // Filling the box, keeping its proportions; the box clips what stands over.
        QSizeF fitted = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2, fitted.width(),
                      fitted.height());
        painter.drawImage(target, image_);
    } else {
        QFont caption = captionFont();
        QFontMetricsF metrics(caption);
        double symbolSide = metrics.height();
        double textWidth = metrics.horizontalAdvance(placeholder_);
        double total = symbolSide + 4 + textWidth;
        double left = box.center().x() - std::min(total, box.width() - 8) / 2;
        double middle = box.center().y();
        SymbolIcons::paint(painter, "macwindow", QRectF(left, middle - symbolSide / 2, symbolSide, symbolSide),
                           secondary());
        painter.setFont(caption);
        painter.setPen(secondary());
        QRectF text(left + symbolSide + 4, middle - metrics.height() / 2, box.right() - 4 - (left + symbolSide + 4),
                    metrics.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(placeholder_, Qt::ElideRight, text.width()));
    }
    painter.restore();

    QFont caption = captionFont();
    QFontMetricsF metrics(caption);
    painter.setFont(caption);
    painter.setPen(primary());
    QRectF title(0, boxHeight_ + titleSpacing, boxWidth_, metrics.height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(QString::fromStdString(window_.title), Qt::ElideRight, title.width()));
}

DockPreviewPanel::DockPreviewPanel(QWidget* parent)
    : OverlayPanel(QStringLiteral("Dock Hover Preview"), false, parent) {}

void DockPreviewPanel::clearContent() {
    delete content_;
    content_ = nullptr;
    accessButton_ = nullptr;
}

void DockPreviewPanel::setContent(const DockPreviewContent& content, DockPreviewView::Handlers handlers) {
    clearContent();
    content_ = new QWidget(this);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(9);
    stack->addWidget(label(QString::fromStdString(content.applicationName), headlineFont(), primary(), content_));

    if (!content.windows.empty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch();
        for (const auto& window : content.windows) {
            auto* button = new DockThumbnailButton(window, content.thumbnailWidth, content.thumbnailHeight,
                                                   QString::fromStdString(content.placeholder()), content_);
            QObject::connect(button, &QAbstractButton::clicked, button, [select = handlers.select, window] {
                if (select) select(window);
            });
            row->addWidget(button, 0, Qt::AlignTop);
        }
        row->addStretch();
        stack->addLayout(row);
    }
    if (content.offersAccess) {
        accessButton_ = new QPushButton(QStringLiteral("Allow Window Thumbnails…"), content_);
        accessButton_->setDefault(true);
        accessButton_->setFocusPolicy(Qt::NoFocus);
        // In the panel's colours, whatever the desktop's palette: light text on a lighter glass.
        QPalette buttonColours = accessButton_->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            buttonColours.setColor(group, QPalette::Button, glassColour().lighter(170));
            buttonColours.setColor(group, QPalette::ButtonText, primary());
            buttonColours.setColor(group, QPalette::Window, glassColour());
        }
        accessButton_->setPalette(buttonColours);
        QObject::connect(accessButton_, &QPushButton::clicked, accessButton_, [allow = handlers.allowThumbnails] {
            if (allow) allow();
        });
        stack->addWidget(accessButton_, 0, Qt::AlignLeft);
    }
    if (!content.tabs.empty()) {
        stack->addWidget(label(QStringLiteral("Browser Tabs"), captionFont(QFont::DemiBold), secondary(), content_));
        for (const auto& tab : content.tabs) {
            auto* title = new ElidedLabel(QString::fromStdString(tab), content_);
            title->setFont(captionFont());
            QPalette palette = title->palette();
            palette.setColor(QPalette::WindowText, primary());
            title->setPalette(palette);
            stack->addWidget(title);
        }
    }
    int width = static_cast<int>(std::lround(content.panelWidth));
    content_->setFixedWidth(width);
    content_->adjustSize();
    content_->show();
    setFixedWidth(width);
}

int DockPreviewPanel::fittingHeight() const {
    if (!content_) return 0;
    return content_->layout()->hasHeightForWidth() ? content_->layout()->heightForWidth(content_->width())
                                                   : content_->sizeHint().height();
}

void DockPreviewPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF whole(rect());
    QPainterPath glass;
    glass.addRoundedRect(whole, glassRadius, glassRadius);
    painter.fillPath(glass, glassColour(235));
    OverlayStyle::strokeInside(painter, whole, glassRadius, primary(0.22));
}

} // namespace corvane
