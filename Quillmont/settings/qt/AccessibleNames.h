#pragma once

#include <QString>

class QComboBox;
class QWidget;

namespace corvane {

// Names a control for assistive technology. A picker keeps its value as its value and takes the
// name as its name: Qt's own picker on Linux reads its current choice as its name, so every "No
// Action" picker of a page would sound alike.
void setSpokenName(QWidget& control, const QString& name);

} // namespace corvane
