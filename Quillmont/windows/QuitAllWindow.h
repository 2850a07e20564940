#pragma once

#include "Quillmont/model/Log.h"
#include "Quillmont/windows/QuitAllView.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/Workspace.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

namespace platform {
class Accessibility;
class Preferences;
class Scheduler;
struct Services;
}

// Quitting every regular application at once: the checklist window in which the user unticks
// what to keep open (remembering those choices when asked to), the polite quit requests, and
// after 1.5 s the follow-up that force-quits applications that neither quit nor hold unsaved
// work, and asks the user about those that may. Main thread.
//
// An application is force-quit without asking only when its windows could be read and show no
// save dialog. One whose windows cannot be read (no Accessibility trust, or an application too
// slow to answer) may hold unsaved work, so it is named in the alert with the ones that do; the
// alert's "Quit Without Saving" is the only way those are force-quit. One that the workspace
// refuses to force (it cannot vouch for the process its windows name) is named in that alert
// too, and left to the user.
class QuitAllWindow {
public:
    struct Row {
        platform::RunningApplication app;
        bool ticked = true;
    };

    // What the follow-up learns about a surviving application's windows.
    enum class SaveDialog { shown, none, unknown };

    // How long quitting applications get before the follow-up looks at the survivors.
    static constexpr Seconds followUpDelay = 1.5;
    // The alert's buttons by index: "Save First", "Quit Without Saving".
    static constexpr std::size_t saveFirstButton = 0;
    static constexpr std::size_t quitWithoutSavingButton = 1;

    explicit QuitAllWindow(const platform::Services& services);
    ~QuitAllWindow();
    QuitAllWindow(const QuitAllWindow&) = delete;
    QuitAllWindow& operator=(const QuitAllWindow&) = delete;

    // Where the window and the alert are shown; none keeps them off screen (the controller's
    // state still changes, and an alert nobody answers quits nothing).
    void setView(QuitAllView* view) { view_ = view; }

    // The applications quitting all would quit, in launch order: regular ones that run, other
    // than this program and the Finder.
    static std::vector<platform::RunningApplication> candidates(platform::Workspace& workspace);

    // The settings, in the window manager's suite: "quitAllRemember" (true unless stored false)
    // and "quitAllKeep" (the bundle identifiers unticked last time, stored sorted).
    static bool remember(platform::Preferences& preferences);
    static std::set<std::string> keptIDs(platform::Preferences& preferences);
    static void setKeptIDs(platform::Preferences& preferences, const std::set<std::string>& ids);

    // Opens the checklist for these applications (closing one that is open): sorted by name,
    // each ticked unless remembered as kept.
    void show(const std::vector<platform::RunningApplication>& apps);

    // The window's state, for its view.
    bool isOpen() const { return open_; }
    // "Remember my choices" as stored now.
    bool rememberChoices() const { return remember(preferences_); }
    const std::vector<Row>& rows() const { return rows_; }
    std::string quitButtonTitle() const;
    bool quitButtonEnabled() const;

    // The window's controls.
    void setTicked(std::size_t row, bool ticked);
    void selectAll();
    void selectNone();
    // "Remember my choices", stored the moment it is clicked.
    void rememberChanged(bool on);
    // Closes the window; nothing is quit or stored.
    void cancel();
    // Quits the ticked applications and, when remembering, stores the unticked ones.
    void quitSelected();
    // The window closed (by any of its ways): its rows are dropped.
    void windowWillClose();

    // Asks the applications to quit and looks at the survivors 1.5 s later.
    void quit(const std::vector<platform::RunningApplication>& apps);

    // A checkbox's title: the name, else the bundle identifier, else "App".
    static std::string title(const platform::RunningApplication& app);
    // The names (those that have one), sorted and joined by ", ", for the log.
    static std::string names(const std::vector<platform::RunningApplication>& apps);
    // Whether the application shows a save dialog or sheet; unknown when its windows cannot be
    // read.
    SaveDialog hasSaveDialog(const platform::RunningApplication& app);

private:
    void followUp(const std::vector<platform::RunningApplication>& apps);
    static QuitAllView::Alert unsavedWorkAlert(const std::vector<platform::RunningApplication>& dirty,
                                               const std::vector<platform::RunningApplication>& unchecked,
                                               const std::vector<platform::RunningApplication>& refused);
    void answered(const std::vector<platform::RunningApplication>& asked, std::optional<std::size_t> button);
    void refresh();

    platform::Workspace& workspace_;
    platform::Accessibility& accessibility_;
    platform::Preferences& preferences_;
    platform::Scheduler& clock_;
    Log log_;
    QuitAllView* view_ = nullptr;
    bool open_ = false;
    std::vector<Row> rows_;
    Lifetime<QuitAllWindow> lifetime_{*this};
};

} // namespace corvane
