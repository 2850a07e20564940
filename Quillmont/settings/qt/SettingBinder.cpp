/*
 * Ties Qt controls to settings through pairs of read and write functions. Each bind() connects the
 * control's change signal to the write function and stores a closure that reads the setting and
 * passes it to show(). refresh() runs those closures, and show() keeps the control silent
 * meanwhile, so data flows one way at a time.
 */
#include "Quillmont/settings/qt/SettingBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <utility>

namespace corvane {

namespace {

// Sets the control without its signals, and only when it shows something else.
template <typename Control, typename Value, typename Get, typename Set>
void show(Control& control, const Value& value, Get get, Set set) {
    // Setting an equal value again is not always harmless: setText() with the same text would
    // still move the cursor of a field being typed in.
    if ((control.*get)() == value) return;
    QSignalBlocker blocker(&control);
    (control.*set)(value);
}

} // namespace

void SettingBinder::bind(QCheckBox& box, std::function<bool()> read, std::function<void(bool)> write) {
    // The control is also the connection's context, so the write ends with the control.
    QObject::connect(&box, &QCheckBox::toggled, &box, std::move(write));
    // The closure holds a plain reference, so the control must still exist at each refresh().
    refreshers_.push_back(
        [&box, read = std::move(read)] { show(box, read(), &QCheckBox::isChecked, &QCheckBox::setChecked); });
}

template <typename Value>
void SettingBinder::bindChoice(QComboBox& box, std::function<Value()> read, std::function<void(const Value&)> write) {
    // activated comes only from the user's choice, so setCurrentIndex() elsewhere in the code
    // writes nothing.
    QObject::connect(&box, &QComboBox::activated, &box,
                     [&box, write = std::move(write)](int index) { write(box.itemData(index).value<Value>()); });
    refreshers_.push_back([&box, read = std::move(read)] {
        const Value value = read();
        for (int index = 0; index < box.count(); ++index) {
            // The first match wins: with items 1, 2, 5 a read of 5 shows index 2.
            if (box.itemData(index).value<Value>() != value) continue;
            show(box, index, &QComboBox::currentIndex, &QComboBox::setCurrentIndex);
            return;
        }
    });
}

void SettingBinder::bind(QComboBox& box, std::function<qlonglong()> read, std::function<void(qlonglong)> write) {
    bindChoice<qlonglong>(box, std::move(read), [write = std::move(write)](const qlonglong& value) { write(value); });
}

void SettingBinder::bind(QComboBox& box, std::function<QString()> read, std::function<void(const QString&)> write) {
    bindChoice<QString>(box, std::move(read), std::move(write));
}

void SettingBinder::bind(QSlider& slider, std::function<int()> read, std::function<void(int)> write) {
    // valueChanged also fires when a new range clamps the value, so set the range before binding.
    QObject::connect(&slider, &QSlider::valueChanged, &slider, std::move(write));
    refreshers_.push_back(
        [&slider, read = std::move(read)] { show(slider, read(), &QSlider::value, &QSlider::setValue); });
}

void SettingBinder::bind(QLineEdit& field, std::function<QString()> read, std::function<void(const QString&)> write) {
    QObject::connect(&field, &QLineEdit::textChanged, &field, std::move(write));
    refreshers_.push_back(
        [&field, read = std::move(read)] { show(field, read(), &QLineEdit::text, &QLineEdit::setText); });
}

void SettingBinder::refresh() const {
    for (const auto& refresher : refreshers_) refresher();
}

} // namespace corvane
