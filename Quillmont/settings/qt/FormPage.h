#pragma once

#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QScrollArea>

#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;
class QBoxLayout;
class QVBoxLayout;

namespace corvane {

class FormSection;

// A settings page drawn as a grouped form: a scrolling column of sections, inset like the
// gesture pages, at most the readable width and centred in a wider window. The controls that
// joined the page's trailing column (joinTrailingColumn) are all as wide, so they line up; at
// narrow widths they give way alike, before the rows' titles do.
class FormPage : public QScrollArea {
public:
    explicit FormPage(QWidget* parent = nullptr);

    // Adds a section at the end of the column.
    FormSection* addSection(std::string_view header = {});
    QWidget* content() const { return content_; }
    // Gives the trailing column's controls their width for the page's width now.
    void alignTrailingColumn();

protected:
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* content_;
    QVBoxLayout* column_;
};

// Puts a control (a picker at a row's trailing edge) in its page's trailing column.
void joinTrailingColumn(QWidget* control);
// How far a page's column sits in from the sides of the view.
inline constexpr int pageMargin = 20;
// Keeps a page's column (the layout of a scroll area's content) at most the readable width,
// centred in a view that is wider.
void keepReadable(QBoxLayout& column, int viewportWidth);

// A row with a label at the leading edge and the control at the trailing edge.
QWidget* labelledRow(std::string_view label, QWidget* control, QWidget* parent = nullptr);
// The same with a one-line title that is cut short ("…") when the row is narrow, for names
// that are not ours (a window's title).
QWidget* elidedRow(std::string_view label, QWidget* control, QWidget* parent = nullptr);
// A row that holds one widget at its natural size at the leading edge.
QWidget* leadingRow(QWidget* control, QWidget* parent = nullptr);
// A push button named for tests and the accessibility tree.
QPushButton* namedButton(std::string_view title, const char* objectName, QWidget* parent);
// A line of secondary text, wrapped.
QLabel* secondaryText(std::string_view text, settings_style::TextStyle style, QWidget* parent = nullptr);
// A line that says why a button's action did not happen (a settings pane or a folder that did
// not open), hidden until it has something to say.
QLabel* outcomeLine(const char* objectName, QWidget* parent);
// Shows the line with the message, or hides it without one.
void showMessage(QLabel& line, const std::optional<std::string>& message);

} // namespace corvane
