#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

namespace corvane {

// Connects each control of a page to the setting it shows: a read function gives the value, a
// write function takes the user's edit. refresh() sets every bound control from its read
// function, only where the control shows another value and without the control's signals, so a
// refresh never writes the value back or re-runs an edit. A page binds its controls once as it
// builds them and calls refresh() whenever its model or the store changed.
class SettingBinder {
public:
    // A toggle: the user's clicks write on or off.
    void bind(QCheckBox& box, std::function<bool()> read, std::function<void(bool)> write);
    // A pop-up whose items carry their values as item data: the user's choice writes the chosen
    // item's value. A value that no item carries leaves the pop-up as it is.
    void bind(QComboBox& box, std::function<qlonglong()> read, std::function<void(qlonglong)> write);
    // The same with names as the items' values.
    void bind(QComboBox& box, std::function<QString()> read, std::function<void(const QString&)> write);
    // A slider: each position the user moves it to is written.
    void bind(QSlider& slider, std::function<int()> read, std::function<void(int)> write);
    // A text field: each change of its text is written.
    void bind(QLineEdit& field, std::function<QString()> read, std::function<void(const QString&)> write);

    // Shows every setting's value in its control.
    void refresh() const;

private:
    template <typename Value>
    void bindChoice(QComboBox& box, std::function<Value()> read, std::function<void(const Value&)> write);

    std::vector<std::function<void()>> refreshers_;
};

} // namespace corvane
