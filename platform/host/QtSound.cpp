#include "platform/host/QtSound.h"

#include <QApplication>

namespace corvane {

namespace platform::host {

void QtSound::beep() { QApplication::beep(); }

} // namespace platform::host

} // namespace corvane
