#pragma once

#include "Quillmont/settings/SearchResults.h"
#include "Quillmont/settings/SettingsServices.h"
#include "ZadizezIved/Signal.h"

#include <QAbstractButton>
#include <QScrollArea>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace corvane {

class FormSection;
class SettingsWindowModel;

// A whole-row button of the results: its child widgets draw the label, it draws the hover and
// press tint and takes the click.
class ResultRowButton final : public QAbstractButton {
public:
    explicit ResultRowButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The search results page (object name "SearchResults"): the settings pages whose titles match
// the window's query and the gestures whose global assignment matches, each a button that opens
// its page (a gesture with its row focused). It follows the query and the store, rebuilding
// the lists from scratch each time.
class SearchResultsWidget final : public QScrollArea {
public:
    SearchResultsWidget(SettingsWindowModel& model, const SettingsServices& services, QWidget* parent = nullptr);
    ~SearchResultsWidget() override;

    const SearchResults& results() const { return results_; }
    // The result buttons in the order shown: the settings pages, then the gestures.
    const std::vector<QAbstractButton*>& settingsButtons() const { return settingsButtons_; }
    const std::vector<QAbstractButton*>& gestureButtons() const { return gestureButtons_; }
    QLabel* gesturesHeaderLabel() const { return gesturesHeader_; }
    // Whether the "Settings" section shows.
    bool showsSettings() const { return settingsSection_ != nullptr; }

    // Rebuilds the lists for the model's query and the store as they are now.
    void refresh();

protected:
    bool viewportEvent(QEvent* event) override;

private:
    QWidget* gestureRow(const GestureSearchMatch& match, QWidget* parent);

    SettingsWindowModel& model_;
    SettingsServices services_;
    SearchResults results_;
    QVBoxLayout* column_;
    FormSection* settingsSection_ = nullptr;
    FormSection* gesturesSection_ = nullptr;
    QLabel* gesturesHeader_ = nullptr;
    std::vector<QAbstractButton*> settingsButtons_;
    std::vector<QAbstractButton*> gestureButtons_;
    Connection modelConnection_;
    Connection storeConnection_;
};

} // namespace corvane
