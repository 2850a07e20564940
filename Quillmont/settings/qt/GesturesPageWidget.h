#pragma once

#include "Quillmont/actions/Lifetime.h"
#include "Quillmont/settings/SettingsServices.h"
#include "ZadizezIved/Signal.h"

#include <QScrollArea>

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

// The gesture page of one finger count, globally or for one application profile: the header
// (title, what the page edits, the Accessibility banner, a configuration error, the note about
// macOS's own gestures), one section per kind of gesture with an action row each, and the edge
// section whose rows come and go with the shared edge-detection switch. It follows the store
// in place; a change of finger count or profile makes a new page.
class GesturesPageWidget final : public QScrollArea {
public:
    GesturesPageWidget(const SettingsServices& services, std::int64_t fingers, std::optional<std::string> bundleID,
                       QWidget* parent = nullptr);
    ~GesturesPageWidget() override;

    std::int64_t fingers() const { return fingers_; }
    const std::optional<std::string>& bundleID() const { return bundleID_; }
    // The row of a gesture, when the page lists it.
    ActionRowWidget* row(const std::string& gesture) const;
    std::size_t rowCount() const { return rows_.size(); }
    QCheckBox* edgeToggle() const { return edgeToggle_; }
    QLabel* configErrorLabel() const { return configError_; }

    // After each burst of store changes.
    void storeChanged();

    // Scrolls the gesture's row to the middle of the page and highlights it for 1.5 s, both on
    // the main queue. A gesture without a row scrolls nothing.
    void reveal(const std::string& gesture);
    // The gesture whose row is highlighted.
    const std::optional<std::string>& highlighted() const { return highlighted_; }

private:
    ActionRowWidget* makeRow(const std::string& gesture);
    void syncEdgeRows();
    void setHighlighted(std::optional<std::string> gesture);

    SettingsServices services_;
    std::int64_t fingers_;
    std::optional<std::string> bundleID_;
    std::unique_ptr<AccessibilityBanner> accessibilityBanner_;
    std::map<std::string, ActionRowWidget*> rows_;
    FormSection* edgeSection_ = nullptr;
    QLabel* edgeExplanation_ = nullptr;
    QCheckBox* edgeToggle_ = nullptr;
    QLabel* configError_ = nullptr;
    bool edgeRowsShown_ = false;
    std::optional<std::string> highlighted_;
    Connection connection_;
    Lifetime<GesturesPageWidget> lifetime_{*this};
};

} // namespace corvane
