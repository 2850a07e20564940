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
    // Up from the first result goes back to `searchField` (when given).
    SearchResultsWidget(SettingsWindowModel& model, const SettingsServices& services, QWidget* searchField = nullptr,
                        QWidget* parent = nullptr);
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
    // Puts the keyboard focus on a result (in the order shown); false when there is none.
    bool focusResult(std::size_t index);

protected:
    // Up and Down move between the results, Return opens one.
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool viewportEvent(QEvent* event) override;

private:
    // Every result button in the order shown.
    std::vector<QAbstractButton*> allButtons() const;
    void addKeys(QAbstractButton& button);

    QWidget* gestureRow(const GestureSearchMatch& match, QWidget* parent);

    SettingsWindowModel& model_;
    SettingsServices services_;
    QWidget* searchField_;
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
