#pragma once

#include "Quillmont/settings/SettingsServices.h"
#include "ZadizezIved/Signal.h"

#include "Quillmont/settings/qt/FormPage.h"
#include "Quillmont/settings/qt/SettingBinder.h"

#include <map>
#include <string>

class QCheckBox;
class QLabel;

namespace corvane {

class ActionRowWidget;

// The Finger Snaps page (object name "SnapActionsPage"): the switch that listens for finger
// snaps, the microphone note and the listener's status, then the rows of the single and the
// double snap. It follows the store in place. Without a microphone among the services (no sound
// classifier on this system) the switch shows its stored value, disabled, and the note says that
// finger snaps are not available.
class SnapActionsPageWidget final : public FormPage {
public:
    explicit SnapActionsPageWidget(const SettingsServices& services, QWidget* parent = nullptr);
    ~SnapActionsPageWidget() override;

    QCheckBox* listenToggle() const { return listen_; }
    QLabel* statusLabel() const { return status_; }
    // The microphone note, or that finger snaps are not available on this system.
    QLabel* noteLabel() const { return note_; }
    // The row of "finger-snap-1" or "finger-snap-2".
    ActionRowWidget* row(const std::string& id) const;

private:
    void storeChanged();

    SettingsServices services_;
    QCheckBox* listen_;
    SettingBinder binder_;
    QLabel* note_;
    QLabel* status_;
    std::map<std::string, ActionRowWidget*> rows_;
    Connection connection_;
};

} // namespace corvane
