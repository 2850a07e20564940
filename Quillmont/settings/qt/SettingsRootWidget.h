#pragma once

#include "Quillmont/settings/SettingsServices.h"
#include "Quillmont/settings/SettingsWindowModel.h"
#include "ZadizezIved/Signal.h"

#include <QWidget>

#include <memory>
#include <string>

class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace corvane {

class MacGestureBanner;
class MacGestureBannerWidget;
class ProfileBarWidget;

// The settings window's content (object name "CorvaneSettingsRoot"): the sidebar with the
// search field, the pages and their badges, and the detail column with the macOS-gesture banner
// above the selected page or the search results. Created once with the window and kept, so its
// state (page, profile, search text) survives closing and reopening the window.
class SettingsRootWidget final : public QWidget {
public:
    static constexpr int sidebarMinimumWidth = 180;
    static constexpr int sidebarIdealWidth = 200;
    static constexpr const char* searchPrompt = "Search gestures and actions";
    // What assistive technology calls the search field's buttons and the sidebar's list.
    static constexpr const char* searchSymbolName = "Search";
    static constexpr const char* clearSearchName = "Clear Search";
    static constexpr const char* pagesName = "Settings pages";

    explicit SettingsRootWidget(const SettingsServices& services, QWidget* parent = nullptr);
    ~SettingsRootWidget() override;

    SettingsWindowModel& model() { return model_; }
    QLineEdit* searchField() const { return search_; }
    QListWidget* sidebar() const { return sidebar_; }
    // The page or results the detail column shows now.
    QWidget* detailPage() const { return detail_; }
    MacGestureBannerWidget* banner() const { return bannerWidget_; }
    // The profile bar, shown above the finger-count pages.
    ProfileBarWidget* profileBar() const { return profileBar_; }
    // The badge text of a sidebar entry, empty for none.
    QString badge(const Page& page) const;

protected:
    // The search field's and the sidebar's keys: Down into the results, Escape out of a search,
    // Home and End to the first and last page.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape from a search result clears the search.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Clears the search and puts the focus back in its field.
    void leaveSearch();
    // Selects the first or last page of the sidebar.
    void selectEdgePage(bool last);
    void modelChanged(SettingsWindowModel::Change change);
    void storeChanged();
    void refreshBadges();
    void syncSidebarSelection();
    // Replaces the detail when what it should show differs from what it shows.
    void showDetail(bool force = false);
    QWidget* makeDetail();
    // Hands the gesture a search result opened to the gesture page that shows it.
    void revealFocus();

    SettingsServices services_;
    SettingsWindowModel model_;
    std::unique_ptr<MacGestureBanner> banner_;
    QLineEdit* search_;
    QListWidget* sidebar_;
    MacGestureBannerWidget* bannerWidget_ = nullptr;
    ProfileBarWidget* profileBar_;
    QVBoxLayout* detailLayout_;
    QWidget* detail_ = nullptr;
    std::string detailIdentity_;
    Connection modelConnection_;
    Connection storeConnection_;
};

} // namespace corvane
