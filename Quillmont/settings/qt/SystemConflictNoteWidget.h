#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;
class QPushButton;

namespace corvane {

namespace platform {
class Workspace;
}

// The blue note in a gesture page's header about how macOS itself may react to gestures of the
// finger count, with a link that opens the system's Trackpad settings. Pages of five fingers
// have none (see GesturePageText::conflictNote).
class SystemConflictNoteWidget final : public QWidget {
public:
    SystemConflictNoteWidget(std::int64_t fingers, platform::Workspace& workspace, QWidget* parent = nullptr);

    QLabel* noteLabel() const { return note_; }
    QPushButton* link() const { return link_; }
    // Says that the link's settings did not open; hidden while it has not failed.
    QLabel* openFailureLabel() const { return openFailure_; }

private:
    QLabel* note_;
    QPushButton* link_;
    QLabel* openFailure_;
};

} // namespace corvane
