#pragma once

namespace corvane {

class PinOnTop;
class WindowManager;

// Where window actions and frozen-window toggles go: what performing a gesture and running an
// action need of the window side, without the rest of the store.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    virtual WindowManager& windowManager() = 0;
    virtual PinOnTop& pinOnTop() = 0;
};

} // namespace corvane
