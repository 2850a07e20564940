#pragma once

#include "Quillmont/shell/MenuItem.h"

#include <QKeySequence>
#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace corvane {

// Renders menu items into a Qt menu and keeps it current: the first apply() builds the actions,
// later ones with the same structure only update titles, visibility, enabling and check marks
// (so an open menu keeps its actions), and a changed structure is built anew. Choosing an
// action hands its item, as last applied, to `onChosen`. Titles are shown as plain text (an "&"
// stays an ampersand), each item that runs something with an access key of its own level
// (mnemonicTitles). Given a layout panel, it shows the panel in place of the items marked
// `layoutPanel`. Main thread.
class QtMenu : public QObject {
public:
    using Chosen = std::function<void(const MenuItem&)>;

    QtMenu(QMenu* menu, Chosen onChosen, QObject* parent = nullptr);

    void apply(const std::vector<MenuItem>& items);

    // Makes the layout panel for a menu that shows it; empty lists the panel's items instead.
    // The menu is built anew.
    using MakePanel = std::function<QWidget*()>;
    void setLayoutPanel(MakePanel makePanel);
    bool showsLayoutPanel() const { return static_cast<bool>(makeLayoutPanel_); }

    QMenu* menu() const { return menu_; }

    // Fills a menu bar with top-level submenus (built once).
    static void fill(QMenuBar* bar, const std::vector<MenuItem>& items, const Chosen& onChosen);
    // "q" → Ctrl+Q (Command on macOS); an upper-case letter adds Shift; empty → none.
    static QKeySequence shortcut(const std::string& keyEquivalent);
    // The titles of one level, with their access keys.
    static std::vector<QString> levelTexts(const std::vector<MenuItem>& items);

private:
    struct Node {
        QAction* action = nullptr;
        QMenu* submenu = nullptr;
        std::vector<Node> children;
    };

    static bool sameStructure(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b);
    std::vector<Node> build(QMenu* menu, const std::vector<MenuItem>& items, std::vector<std::size_t> path);
    static void update(const std::vector<Node>& nodes, const std::vector<MenuItem>& items);
    static void updateAction(QAction* action, const MenuItem& item, const QString& text);
    const MenuItem* itemAt(const std::vector<std::size_t>& path) const;

    QMenu* menu_;
    Chosen onChosen_;
    std::vector<MenuItem> items_;
    std::vector<Node> nodes_;
    MakePanel makeLayoutPanel_;
};

} // namespace corvane
