#pragma once

#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QScrollArea>

#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvane {

class FormSection;

// A settings page drawn as a grouped form: a scrolling column of sections, inset like the
// gesture pages.
class FormPage : public QScrollArea {
public:
    explicit FormPage(QWidget* parent = nullptr);

    // Adds a section at the end of the column.
    FormSection* addSection(std::string_view header = {});
    QWidget* content() const { return content_; }

private:
    QWidget* content_;
    QVBoxLayout* column_;
};

// A row with a label at the leading edge and the control at the trailing edge.
QWidget* labelledRow(std::string_view label, QWidget* control, QWidget* parent = nullptr);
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
