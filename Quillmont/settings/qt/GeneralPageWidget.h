#pragma once

#include "Quillmont/input/TrackpadOverlaySample.h"
#include "Quillmont/settings/GeneralPage.h"
#include "ZadizezIved/Signal.h"

#include <QScrollArea>

#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace corvane {

class FormSection;

// The General page: one grouped form of the sections GeneralPage lists, drawn from the page's
// state and the store and redrawn when either changes. The page's refresh tasks run while the
// widget is on screen. Toggles that change system state (the trackpad switching, the login
// item) show the state read back, never the click.
class GeneralPageWidget final : public QScrollArea {
public:
    explicit GeneralPageWidget(const SettingsServices& services, QWidget* parent = nullptr);
    ~GeneralPageWidget() override;

    GeneralPage& page() { return page_; }
    // Reads the page and the store again.
    void refresh();

    // The line under the section's button that opens a settings pane or a folder (status,
    // typing, dock previews, configuration file); none for other sections.
    QLabel* openFailureLabel(GeneralPage::Section section) const;

    // The slider's steps per unit of sensitivity.
    static constexpr int sliderScale = 1000;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    // Adds the section's line for a button that did not open what it opens.
    void addOpenFailureLine(FormSection* section, GeneralPage::Section kind);
    void syncContactRows();

    SettingsServices services_;
    GeneralPage page_;

    QWidget* configError_ = nullptr;
    QLabel* configErrorText_ = nullptr;
    QWidget* sleepStatus_ = nullptr;
    QLabel* sleepStatusText_ = nullptr;
    QLabel* trackpads_ = nullptr;
    QWidget* allowed_ = nullptr;
    QPushButton* grantAccess_ = nullptr;
    QLabel* lastGesture_ = nullptr;
    QSlider* sensitivity_ = nullptr;
    QCheckBox* showAction_ = nullptr;
    QComboBox* haptics_ = nullptr;
    QCheckBox* pauseWhileTyping_ = nullptr;
    QPushButton* grantInputMonitoring_ = nullptr;
    QCheckBox* followFingers_ = nullptr;
    QPushButton* macGestures_ = nullptr;
    QLabel* macGesturesMessage_ = nullptr;
    QCheckBox* trackpadSwitching_ = nullptr;
    QLabel* trackpadSwitchingMessage_ = nullptr;
    QCheckBox* palmDetection_ = nullptr;
    QCheckBox* demoMode_ = nullptr;
    QCheckBox* showOverlay_ = nullptr;
    QCheckBox* moveOverlay_ = nullptr;
    QCheckBox* placementPreview_ = nullptr;
    QWidget* contactRows_ = nullptr;
    QVBoxLayout* contactRowsLayout_ = nullptr;
    std::vector<ContactSample> drawnSamples_;
    bool samplesDrawn_ = false;
    QLabel* noContacts_ = nullptr;
    QCheckBox* dockPreviews_ = nullptr;
    QPushButton* dockAccessibility_ = nullptr;
    QPushButton* thumbnails_ = nullptr;
    QCheckBox* browserTabs_ = nullptr;
    QLabel* browserTabsNote_ = nullptr;
    QCheckBox* openAtLogin_ = nullptr;
    QLabel* loginError_ = nullptr;
    QLabel* transferMessage_ = nullptr;
    QLabel* configPath_ = nullptr;
    std::vector<std::pair<GeneralPage::Section, QLabel*>> openFailures_;

    Connection pageConnection_;
    Connection storeConnection_;
};

} // namespace corvane
