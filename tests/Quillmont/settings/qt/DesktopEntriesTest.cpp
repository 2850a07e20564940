/*
 * Checks the path from .desktop files to the application chooser. The first tests write entry
 * files into temporary folders and read them back, and feed made-up environment variables to the
 * XDG lookup to see which folders and desktop names come out. The later ones join those entries
 * with running applications and drive the chooser's dialog, with its icons, filter and button. The
 * environment is passed in as a lookup function, so the real variables of the machine play no part
 * in those tests.
 */
#include "Quillmont/settings/qt/QtApplicationChooser.h"
#include "Quillmont/settings/qt/SettingsWindowHost.h"
#include "platform/LocalFiles.h"
#include "platform/host/freedesktop/XdgFolders.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/QtApplication.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

using namespace corvane;

namespace {

// Works on real files below one temporary folder, with a user's and a shared applications folder
// that stand for two levels of precedence. Neither exists until entry() writes into it.
class DesktopEntriesTest : public testing::Test {
protected:
    // Creates the parent folders as needed, so a test can place a file in a subfolder such as kde/
    // directly. The stream is a temporary that closes at the end of the statement, so the text is
    // on disk when the call returns.
    void entry(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // Has to stay above the two paths, since members are initialized in order of declaration and
    // both are built from folder.path().
    platform::sim::TemporaryFolder folder;
    std::filesystem::path user = folder.path() / "home/applications";
    std::filesystem::path shared = folder.path() / "usr/applications";
};

} // namespace

TEST_F(DesktopEntriesTest, ListsTheShownApplicationsByNameWithTheirDesktopFileIDs) {
    entry(shared / "org.gnome.Nautilus.desktop", "[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\n");
    // Blanks around the equals sign and carriage returns at the line ends must not get into the
    // name, and the subfolder becomes part of the ID: kde/konsole.desktop is listed as
    // kde-konsole.
    entry(shared / "kde/konsole.desktop", "[Desktop Entry]\nName = Konsole\r\nType = Application\r\n");
    // The escape \s in a value stands for a blank, so the name reads "Odd One"; the blank in the
    // file name stays in the ID.
    entry(shared / "odd name.desktop", "[Desktop Entry]\nType=Application\nName=Odd\\sOne\n");
    entry(shared / "hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nNoDisplay=true\n");
    entry(shared / "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\n");
    // Only keys of the [Desktop Entry] group count: the action's name before it and the commented
    // one inside it must both lose to "Main".
    entry(shared / "action.desktop",
          "[Desktop Action New]\nName=Action\n[Desktop Entry]\nType=Application\n# Name=Comment\nName=Main\n");
    // Has valid contents but the wrong extension, so it must not be listed.
    entry(shared / "readme.txt", "[Desktop Entry]\nType=Application\nName=Text\n");
    // The user's own entry replaces the shared one of the same ID; a hidden one removes it.
    entry(shared / "firefox.desktop", "[Desktop Entry]\nType=Application\nName=Firefox\n");
    entry(user / "firefox.desktop", "[Desktop Entry]\nType=Application\nName=My Firefox\n");
    entry(shared / "gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\n");
    entry(user / "gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");

    std::map<std::string, std::string> found; // name → identifier
    std::vector<std::string> names;
    // The user's folder comes before the shared one, which is what lets its entries win. The
    // folder between them does not exist and must be passed over without ending the search.
    platform::LocalFiles files(folder.path(),
                               {.applicationEntries = {.folders = {user, folder.path() / "missing", shared}}});
    for (const auto& app : desktopEntries(files)) {
        names.push_back(app.name);
        found[app.name] = app.bundleIdentifier.value_or("<none>");
    }
    // The order is by displayed name, not by file or folder: "My Firefox" comes from the first
    // folder and still stands fourth.
    EXPECT_EQ(names, (std::vector<std::string>{"Files", "Konsole", "Main", "My Firefox", "Odd One"}));
    EXPECT_EQ(found["Files"], "org.gnome.Nautilus");
    EXPECT_EQ(found["Konsole"], "kde-konsole");
    EXPECT_EQ(found["My Firefox"], "firefox");
    // An ID with a blank is listed; adding it as a profile is refused later.
    EXPECT_EQ(found["Odd One"], "odd name");
}

TEST_F(DesktopEntriesTest, TheDataFoldersComeFromTheXdgVariablesWhenAbsolute) {
    // The inner lambda holds its own copy of the map, so the character pointers it returns stay
    // valid for as long as the lookup itself lives.
    auto of = [](std::map<std::string, std::string> variables) {
        return platform::host::XdgFolders::of("/home/u", [variables](const char* name) -> const char* {
            auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        });
    };
    auto defaults = of({});
    EXPECT_EQ(defaults.data, "/home/u/.local/share");
    EXPECT_EQ(defaults.dataDirs, (std::vector<std::filesystem::path>{"/usr/local/share", "/usr/share"}));
    // The list splits at colons into four parts; the empty one and the relative one are dropped,
    // which leaves /opt/share and /usr/share/ in their order. The trailing slash is kept, and it
    // matters when paths are compared.
    auto set = of({{"XDG_DATA_HOME", "/data"}, {"XDG_DATA_DIRS", "/opt/share::relative:/usr/share/"}});
    EXPECT_EQ(set.data, "/data");
    EXPECT_EQ(set.dataDirs, (std::vector<std::filesystem::path>{"/opt/share", "/usr/share/"}));
    // A relative value counts as unset. The only entry of XDG_DATA_DIRS falls away here, so the
    // list goes back to the defaults instead of staying empty.
    auto relative = of({{"XDG_DATA_HOME", "data"}, {"XDG_DATA_DIRS", "share"}});
    EXPECT_EQ(relative.data, "/home/u/.local/share");
    EXPECT_EQ(relative.dataDirs, (std::vector<std::filesystem::path>{"/usr/local/share", "/usr/share"}));
}

TEST_F(DesktopEntriesTest, TheCurrentDesktopsComeFromXdgCurrentDesktopInOrder) {
    auto desktopsOf = [](const char* value) {
        // This first lookup answers null for any variable, so the folders are the defaults and
        // only the second lookup decides the desktops.
        const platform::host::XdgFolders folders = platform::host::XdgFolders::of("/home/u", [](const char*) {
            return static_cast<const char*>(nullptr);
        });
        return folders
            .desktopEntryOptions([value](const char* name) -> const char* {
                return std::string_view(name) == "XDG_CURRENT_DESKTOP" ? value : nullptr;
            })
            .currentDesktops;
    };
    EXPECT_EQ(desktopsOf(nullptr), std::vector<std::string>{});
    EXPECT_EQ(desktopsOf(""), std::vector<std::string>{});
    EXPECT_EQ(desktopsOf("GNOME"), std::vector<std::string>{"GNOME"});
    // The two colons at the end would give empty names, which are dropped; the order of the others
    // is kept.
    EXPECT_EQ(desktopsOf("ubuntu:GNOME::"), (std::vector<std::string>{"ubuntu", "GNOME"}));
}

// "Add App…" lists the running applications first, then the desktop's own entries from the
// folders the files port names, each application once. An entry the desktop does not offer
// (NoDisplay) stays out; an entry or a folder that cannot be read is skipped without hiding the
// others.
TEST_F(DesktopEntriesTest, TheChooserListsRunningApplicationsThenTheDesktopsEntriesFromTheFilesPort) {
    platform::sim::SimulatedDesktop desktop;
    const auto mine = desktop.home() / ".local/share/applications";
    const auto system = desktop.home() / "system/applications";
    const auto locked = desktop.home() / "locked/applications";
    const std::vector<std::pair<std::filesystem::path, std::string>> entries{
        {mine / "org.example.Editor.desktop", "Name=Editor\n"},
        {mine / "org.example.Paint.desktop", "Name=Paint\n"},
        {system / "org.example.Viewer.desktop", "Name=Viewer\n"},
        {system / "settings-daemon.desktop", "Name=Daemon\nNoDisplay=true\n"},
        {system / "org.example.Secret.desktop", "Name=Secret\n"},
        {locked / "org.example.Locked.desktop", "Name=Locked\n"}};
    for (const auto& [file, keys] : entries) entry(file, "[Desktop Entry]\nType=Application\n" + keys);
    // The two failures differ: here the folder lists the file but reading it fails, while for the
    // locked folder the listing itself fails.
    desktop.files().injectFailure(platform::sim::SimulatedFiles::Operation::read, system / "org.example.Secret.desktop",
                                  "Permission denied");
    desktop.files().injectFailure(platform::sim::SimulatedFiles::Operation::entries, locked, "Permission denied");
    // Shares its identifier and its file with the Paint entry under another name, so the list
    // shows which of the two was kept.
    desktop.addApplication(platform::sim::SimulatedDesktop::ApplicationSpec("org.example.Paint", "Paint Running")
                               .bundle(mine / "org.example.Paint.desktop"));
    desktop.addApplication(
        platform::sim::SimulatedDesktop::ApplicationSpec("com.example.Mail", "Mail").bundle("/Applications/Mail.app"));

    // Asks the chooser's source afresh at each call, so the same helper serves before and after
    // the folders are set.
    auto names = [&] {
        std::vector<std::string> listed;
        for (const auto& app : chooserApplications(desktop.workspace(), desktop.files())) listed.push_back(app.name);
        return listed;
    };
    // Without folders from the port, no desktop entry is read.
    const std::vector<std::string> running = names();
    EXPECT_EQ(std::count(running.begin(), running.end(), "Editor"), 0);
    EXPECT_EQ(std::count(running.begin(), running.end(), "Paint Running"), 1);
    EXPECT_EQ(std::count(running.begin(), running.end(), "Mail"), 1);

    // The locked folder stands in the middle, so Viewer can only appear if the search goes on
    // after the failure.
    desktop.files().setApplicationEntries({.folders = {mine, locked, system}});
    auto listed = names();
    // Of the six entries two are added: Paint is already running, Daemon is not displayed, Secret
    // cannot be read and Locked lies in the folder that cannot be listed. The size is asserted
    // because the iterator arithmetic below relies on it.
    ASSERT_EQ(listed.size(), running.size() + 2);
    EXPECT_TRUE(std::equal(running.begin(), running.end(), listed.begin()));
    EXPECT_EQ(std::vector<std::string>(listed.end() - 2, listed.end()), (std::vector<std::string>{"Editor", "Viewer"}));
}

TEST_F(DesktopEntriesTest, TheChooserShowsEachApplicationsIconAndFiltersAsOneTypes) {
    // Qt needs its application object before any widget is made, and this fixture does not bring
    // one.
    ensureQtApplication();
    entry(shared / "org.gnome.Nautilus.desktop", "[Desktop Entry]\nType=Application\nName=Files\nIcon=folder\n");
    entry(shared / "firefox.desktop", "[Desktop Entry]\nType=Application\nName=Firefox\nIcon=firefox\n");
    entry(shared / "plain.desktop", "[Desktop Entry]\nType=Application\nName=Plain Editor\n");
    platform::LocalFiles files(folder.path(), {.applicationEntries = {.folders = {user, shared}}});
    const auto entries = desktopEntries(files);
    ASSERT_EQ(entries.size(), 3u);
    // The icon the entry names, for the icon theme.
    std::map<std::string, std::optional<std::string>> icons;
    for (const auto& application : entries) icons[application.name] = application.icon;
    EXPECT_EQ(icons["Files"], "folder");
    EXPECT_EQ(icons["Plain Editor"], std::nullopt);

    // A theme that has a "folder" icon (the test's own), and none for Firefox.
    platform::sim::TemporaryFolder themes;
    const auto theme = themes.path() / "testtheme";
    std::filesystem::create_directories(theme / "24x24/places");
    std::ofstream(theme / "index.theme") << "[Icon Theme]\nName=Test\nDirectories=24x24/places\n\n"
                                            "[24x24/places]\nSize=24\nType=Fixed\n";
    // A plain red picture, so that one pixel from the middle tells whether an icon came from this
    // theme.
    QImage red(24, 24, QImage::Format_ARGB32);
    red.fill(Qt::red);
    red.save(QString::fromStdString((theme / "24x24/places/folder.png").string()));
    // The icon theme is a setting of the whole process, so the old values are kept here and put
    // back in the last lines.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({QString::fromStdString(themes.path().string())});
    QIcon::setThemeName(QStringLiteral("testtheme"));

    QWidget window;
    std::optional<ApplicationChooser::Choice> chosen;
    // The callbacks refer to the entries, the window and the chosen value, all declared earlier so
    // that they outlive the chooser.
    QtApplicationChooser chooser([&] { return entries; }, [&] { return &window; });
    // Returns while the panel is still open; the choice arrives later through the callback, once
    // the button is clicked.
    chooser.chooseApplication({"Choose", "Choose the app to open"}, [&](auto choice) { chosen = choice; });
    QDialog* panel = chooser.panel();
    ASSERT_NE(panel, nullptr);
    auto* list = panel->findChild<QListWidget*>(QStringLiteral("Applications"));
    auto* filter = panel->findChild<QLineEdit*>(QStringLiteral("Filter"));
    ASSERT_TRUE(list && filter);
    // Rows are looked up by name, so the checks do not depend on the order of the list. value(0)
    // gives null for a name that is not there instead of reading past the end.
    auto rowOf = [&](const char* name) {
        return list->row(list->findItems(QString::fromUtf8(name), Qt::MatchExactly).value(0));
    };
    const QImage folderIcon = list->item(rowOf("Files"))->icon().pixmap(24, 24).toImage();
    EXPECT_EQ(folderIcon.pixelColor(12, 12), QColor(Qt::red));
    // Without a theme icon, the generic one.
    EXPECT_NE(list->item(rowOf("Firefox"))->icon().pixmap(24, 24).toImage().pixelColor(12, 12), QColor(Qt::red));

    // Typing narrows the list; what shows first is what "Choose" takes.
    QTest::keyClicks(filter, QStringLiteral("fire"));
    // "fire" finds "Firefox" in spite of the capital letter, and the current row moves to it
    // without a click.
    EXPECT_TRUE(list->isRowHidden(rowOf("Files")));
    EXPECT_TRUE(list->isRowHidden(rowOf("Plain Editor")));
    EXPECT_FALSE(list->isRowHidden(rowOf("Firefox")));
    EXPECT_EQ(list->currentRow(), rowOf("Firefox"));
    filter->clear();
    EXPECT_FALSE(list->isRowHidden(rowOf("Files")));
    QTest::keyClicks(filter, QStringLiteral("nothing like it"));
    QAbstractButton* choose = nullptr;
    for (QAbstractButton* button : panel->findChild<QDialogButtonBox*>()->buttons()) {
        if (button->text() == QStringLiteral("Choose")) choose = button;
    }
    ASSERT_NE(choose, nullptr);
    // With no row left to show there is nothing to take, so the button is disabled until the
    // filter matches again.
    EXPECT_FALSE(choose->isEnabled());
    // Matches inside the name, "Plain Editor", and is set by code rather than typed, so the filter
    // must follow any change of its text. The click then takes that row although none was selected
    // by hand.
    filter->setText(QStringLiteral("edit"));
    EXPECT_TRUE(choose->isEnabled());
    choose->click();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->name, "Plain Editor");

    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
}
