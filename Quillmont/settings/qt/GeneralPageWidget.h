#pragma once

#include "Quillmont/input/TrackpadOverlaySample.h"
#include "Quillmont/settings/GeneralPage.h"
#include "Quillmont/settings/qt/FormPage.h"
#include "Quillmont/settings/qt/SettingBinder.h"
#include "ZadizezIved/Signal.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvane {

class ElidedLabel;

class FormSection;
class Store;

// The General page: one grouped form of the sections GeneralPage lists, drawn from the page's
// state and the store and redrawn when either changes; each setting's control is bound to it
// (SettingBinder). The page's refresh tasks run while the widget is on screen. Toggles that
// change system state (the trackpad switching, the login item) show the state read back, never
// the click.
class GeneralPageWidget final : public FormPage {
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
    void buildHeader(FormSection* section);
    void buildStatus(FormSection* section);
    void buildRecognition(FormSection* section);
    void buildContactCheck(FormSection* section);
    void buildConfigurationFile(FormSection* section);
    // Adds the section's line for a button that did not open what it opens.
    void addOpenFailureLine(FormSection* section, GeneralPage::Section kind);
    // A button that runs the page's action when pressed (none: connected by the caller).
    QPushButton* button(std::string_view title, const char* objectName, QWidget* parent, void (GeneralPage::*press)());
    // Binds the toggle to a setting of the store.
    void bindToggle(QCheckBox* box, bool (Store::*read)() const, void (Store::*write)(bool));
    void syncContactRows();

    SettingsServices services_;
    GeneralPage page_;
    SettingBinder binder_;

    QWidget* configError_ = nullptr;
    QLabel* configErrorText_ = nullptr;
    QWidget* sleepStatus_ = nullptr;
    QLabel* sleepStatusText_ = nullptr;
    QLabel* trackpads_ = nullptr;
    QWidget* allowed_ = nullptr;
    QPushButton* grantAccess_ = nullptr;
    QLabel* noWindowManager_ = nullptr;
    QLabel* lastGesture_ = nullptr;
    QPushButton* grantInputMonitoring_ = nullptr;
    QPushButton* macGestures_ = nullptr;
    QLabel* macGesturesMessage_ = nullptr;
    QCheckBox* trackpadSwitching_ = nullptr;
    QLabel* trackpadSwitchingMessage_ = nullptr;
    QCheckBox* moveOverlay_ = nullptr;
    QWidget* contactRows_ = nullptr;
    QVBoxLayout* contactRowsLayout_ = nullptr;
    std::vector<ContactSample> drawnSamples_;
    bool samplesDrawn_ = false;
    QLabel* noContacts_ = nullptr;
    QPushButton* dockAccessibility_ = nullptr;
    QPushButton* thumbnails_ = nullptr;
    QCheckBox* browserTabs_ = nullptr;
    QLabel* browserTabsNote_ = nullptr;
    QLabel* loginError_ = nullptr;
    QLabel* transferMessage_ = nullptr;
    ElidedLabel* configPath_ = nullptr;
    std::vector<std::pair<GeneralPage::Section, QLabel*>> openFailures_;

    Connection pageConnection_;
    Connection storeConnection_;
};

} // namespace corvane
