#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

#include <string_view>

class QLabel;
class QWidget;

namespace corvane {

// The settings window's text styles (headline, caption, …) and colours, on Qt's fonts and
// palette, so every page looks alike. Main thread.
namespace settings_style {

enum class TextStyle { title2, headline, body, callout, subheadline, caption, footnote };

QFont font(TextStyle style, const QFont& base);
// The secondary and tertiary foreground of the palette's text colour.
QColor secondary(const QWidget& widget);
QColor tertiary(const QWidget& widget);
// The accent colour: the palette's highlight.
QColor accent(const QWidget& widget);
QColor green();
QColor orange();
QColor yellow();
QColor red();
QColor blue();

QString text(std::string_view utf8);
// A label that shows its text as plain text, never as markup.
QLabel* plainLabel(std::string_view utf8, TextStyle style = TextStyle::body, QWidget* parent = nullptr);
// Styles a label as secondary text.
void makeSecondary(QLabel& label);
// A symbol and a text in one colour, side by side; the symbol is the widget's "Symbol" child,
// the text (plain, wrapped) its "Text" child, also handed back through `textLabel`.
QWidget* symbolText(std::string_view symbol, const QColor& colour, std::string_view value, QWidget* parent,
                    QLabel** textLabel = nullptr);
// The configuration file's error as every page shows it (object name "ConfigError"): the red
// warning symbol beside the store's text, in red.
QWidget* configErrorLine(QWidget* parent, QLabel** textLabel);
// A thin plain line between two parts of the window, vertical (QFrame::VLine) or horizontal.
QFrame* divider(QFrame::Shape shape, QWidget* parent);
// The footer style of every page's help and footer texts: caption font, secondary colour, as
// wide as the container, leading-aligned, 10 points in from both sides.
void formFooter(QLabel& label);

} // namespace settings_style

} // namespace corvane
