/*
 * Gives the settings pages a common look: fonts scaled from a base font, colours taken from a
 * widget's palette or fixed, and small ready-made widgets. The builders rest on the font and
 * colour helpers, so a change to a text style or to secondary() reaches every label made through
 * them. New widgets belong to the parent passed in.
 */
#include "Quillmont/settings/qt/SettingsStyle.h"

#include "Quillmont/qt/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QSizePolicy>

namespace corvane::settings_style {

// Sizes are relative to the base: at 10 points title2 is 15 and caption 8.5. A font set in pixels
// reports no point size, so 10 stands in for it.
QFont font(TextStyle style, const QFont& base) {
    QFont result = base;
    const double body = base.pointSizeF() > 0 ? base.pointSizeF() : 10;
    switch (style) {
    case TextStyle::title2:
        result.setPointSizeF(body * 1.5);
        result.setBold(true);
        break;
    case TextStyle::headline:
        result.setBold(true);
        break;
    case TextStyle::body:
        break;
    case TextStyle::callout:
        result.setPointSizeF(body * 0.95);
        break;
    case TextStyle::subheadline:
        result.setPointSizeF(body * 0.92);
        break;
    case TextStyle::caption:
    case TextStyle::footnote:
        result.setPointSizeF(body * 0.85);
        break;
    }
    return result;
}

namespace {
QColor faded(const QWidget& widget, double alpha) {
    QColor color = widget.palette().color(QPalette::WindowText);
    // The alpha is set, not multiplied, so fading an already faded colour does not make it fainter
    // still.
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}
} // namespace

QColor secondary(const QWidget& widget) { return faded(widget, 0.6); }
QColor tertiary(const QWidget& widget) { return faded(widget, 0.35); }
QColor accent(const QWidget& widget) { return widget.palette().color(QPalette::Highlight); }
QColor green() { return QColor(52, 199, 89); }
QColor orange() { return QColor(255, 149, 0); }
QColor yellow() { return QColor(255, 204, 0); }
QColor red() { return QColor(255, 59, 48); }
QColor blue() { return QColor(0, 122, 255); }

// The length is passed because a string_view need not end in a null character.
QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QLabel* plainLabel(std::string_view utf8, TextStyle style, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Set before the text, so that markup in a value is shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setText(text(utf8));
    label->setFont(font(style, label->font()));
    return label;
}

void makeSecondary(QLabel& label) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, secondary(label));
    label.setPalette(palette);
}

// The optional textLabel receives the inner label, which the returned box owns; the pointer is
// good only as long as the box.
QWidget* symbolText(std::string_view symbol, const QColor& colour, std::string_view value, QWidget* parent,
                    QLabel** textLabel) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("Symbol"));
    icon->setPixmap(SymbolIcons::tinted(symbol, colour).pixmap(14, 14));
    icon->setFixedSize(14, 14);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* label = plainLabel(value, TextStyle::body, box);
    label->setObjectName(QStringLiteral("Text"));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    row->addWidget(label, 1);
    if (textLabel) *textLabel = label;
    return box;
}

// Starts with an empty text, which the caller fills in through textLabel.
QWidget* configErrorLine(QWidget* parent, QLabel** textLabel) {
    QWidget* line = symbolText("exclamationmark.triangle.fill", red(), "", parent, textLabel);
    line->setObjectName(QStringLiteral("ConfigError"));
    return line;
}

QFrame* divider(QFrame::Shape shape, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    // A plain frame line is drawn in the WindowText colour, so that role is the one to change.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Midlight));
    line->setPalette(palette);
    return line;
}

void formFooter(QLabel& label) {
    label.setTextFormat(Qt::PlainText);
    label.setFont(font(TextStyle::caption, label.font()));
    makeSecondary(label);
    label.setWordWrap(true);
    // AlignLeading follows the layout direction, so the footer starts at the right in
    // right-to-left languages.
    label.setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    label.setContentsMargins(10, 0, 10, 0);
}

} // namespace corvane::settings_style
