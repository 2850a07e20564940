#pragma once

#include "Quillmont/windows/WindowManager.h"

namespace corvane {

// Makes the given built-in window manager count as active while it lives.
class ActiveWindowManager {
public:
    explicit ActiveWindowManager(WindowManager& windowManager) : windowManager_(windowManager) {
        windowManager_.setActive(true);
    }
    ~ActiveWindowManager() { windowManager_.setActive(false); }
    ActiveWindowManager(const ActiveWindowManager&) = delete;
    ActiveWindowManager& operator=(const ActiveWindowManager&) = delete;

private:
    WindowManager& windowManager_;
};

} // namespace corvane
