#pragma once

#include "platform/Sound.h"

namespace corvane {

namespace platform::host {

// The system beep through the toolkit. Needs a QApplication; main thread.
class QtSound final : public Sound {
public:
    void beep() override;
};

} // namespace platform::host

} // namespace corvane
