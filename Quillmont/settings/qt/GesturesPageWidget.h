#pragma once

#include "Quillmont/settings/GesturePage.h"
#include "Quillmont/settings/SettingsServices.h"
#include "ZadizezIved/Signal.h"

#include "Quillmont/settings/qt/FormPage.h"
#include "Quillmont/settings/qt/SettingBinder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;

namespace corvane {

class AccessibilityBanner;
class ActionRowWidget;
class FormSection;
class SystemConflictNoteWidget;

// The gesture page of one finger count, globally or for one application profile: the header
// (title, what the page edits, the Accessibility banner, a configuration error, the note about
// macOS's own gestures), one section per kind of gesture with an action row each, and the edge
// section whose rows come and go with the shared edge-detection switch. It follows the store
// in place; a change of finger count or profile makes a new page. A gesture the page is asked
// to reveal is scrolled to the middle and highlighted for a moment.
class GesturesPageWidget final : public FormPage {
public:
    GesturesPageWidget(const SettingsServices& services, std::int64_t fingers, std::optional<std::string> bundleID,
                       QWidget* parent = nullptr);
    ~GesturesPageWidget() override;

    std::int64_t fingers() const { return fingers_; }
    const std::optional<std::string>& bundleID() const { return bundleID_; }
    // The row of a gesture, when the page lists it.
    ActionRowWidget* row(const std::string& gesture) const;
    std::size_t rowCount() const { return rows_.size(); }
    // The rows of one section (0 for a section the page does not have).
    std::size_t rowCount(GesturePageSection::Kind kind) const;
    SystemConflictNoteWidget* conflictNote() const { return conflictNote_; }
    QCheckBox* edgeToggle() const { return edgeToggle_; }
    // The configuration error line and its text.
    QWidget* configErrorLine() const { return configError_; }
    QLabel* configErrorLabel() const { return configErrorText_; }

    // After each burst of store changes.
    void storeChanged();

    // Reveals the gesture the window asks for (none: nothing to reveal); see GestureReveal.
    void reveal(std::optional<std::string> gesture);
    const std::optional<std::string>& highlighted() const { return reveal_.highlighted(); }

private:
    ActionRowWidget* makeRow(const std::string& gesture);
    void syncEdgeRows();
    void scrollToMiddle(const std::string& gesture);

    SettingsServices services_;
    std::int64_t fingers_;
    std::optional<std::string> bundleID_;
    std::unique_ptr<AccessibilityBanner> accessibilityBanner_;
    std::map<std::string, ActionRowWidget*> rows_;
    std::map<GesturePageSection::Kind, FormSection*> sections_;
    SystemConflictNoteWidget* conflictNote_ = nullptr;
    FormSection* edgeSection_ = nullptr;
    QLabel* edgeExplanation_ = nullptr;
    QCheckBox* edgeToggle_ = nullptr;
    SettingBinder binder_;
    QWidget* configError_ = nullptr;
    QLabel* configErrorText_ = nullptr;
    bool edgeRowsShown_ = false;
    GestureReveal reveal_;
    Connection connection_;
    Connection scrollConnection_;
    Connection highlightConnection_;
};

} // namespace corvane
