/*
 * Turns a tree of menu items into Qt actions and keeps both in step. apply() stores the items,
 * builds a parallel tree of nodes when the structure has changed, then update() walks both trees
 * by index to set texts and states. An action remembers only its path of indexes, so a choice
 * looks up the stored item at that moment. That works only while nodes and items match one to one
 * on every level.
 */
#include "Quillmont/shell/qt/QtMenu.h"

#include "Quillmont/shell/MenuMnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidgetAction>

#include <utility>

namespace corvane {

QtMenu::QtMenu(QMenu* menu, Chosen onChosen, QObject* parent)
    : QObject(parent), menu_(menu), onChosen_(std::move(onChosen)) {}

std::vector<QString> QtMenu::levelTexts(const std::vector<MenuItem>& items) {
    std::vector<std::string> titles;
    std::vector<bool> takesKey;
    for (const MenuItem& item : items) {
        titles.push_back(item.title);
        // What the keyboard can choose: submenus and commands that run something.
        takesKey.push_back(item.kind == MenuItem::Kind::submenu ||
                           (item.kind == MenuItem::Kind::command && item.action.has_value()));
    }
    // One text per item, separators included, so callers can index the result like the items.
    std::vector<QString> texts;
    for (const std::string& title : mnemonicTitles(titles, takesKey)) texts.push_back(QString::fromStdString(title));
    return texts;
}

QKeySequence QtMenu::shortcut(const std::string& keyEquivalent) {
    if (keyEquivalent.empty()) return {};
    QString key = QString::fromStdString(keyEquivalent);
    // "z" gives Ctrl+Z, "Z" gives Ctrl+Shift+Z and "," gives Ctrl+, without Shift.
    bool shift = key.size() == 1 && key[0].isLetter() && key[0].isUpper();
    QString text = QStringLiteral("Ctrl+") + (shift ? QStringLiteral("Shift+") : QString()) + key.toUpper();
    return QKeySequence(text);
}

// Compares what decides which actions exist, down through the submenus. Titles, visibility,
// enabling and check marks may differ, since update() can change those in place.
bool QtMenu::sameStructure(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].checkable != b[i].checkable || a[i].layoutPanel != b[i].layoutPanel ||
            !sameStructure(a[i].submenu, b[i].submenu)) {
            return false;
        }
    }
    return true;
}

void QtMenu::apply(const std::vector<MenuItem>& items) {
    // With no nodes, as on the first call or after an empty list, the menu is built.
    if (!nodes_.empty() && sameStructure(items_, items)) {
        items_ = items;
        update(nodes_, items_);
        return;
    }
    // Clearing deletes the menu's actions, so the old nodes must not be used between here and the
    // build.
    menu_->clear();
    items_ = items;
    nodes_ = build(menu_, items_, {});
    update(nodes_, items_);
}

void QtMenu::setLayoutPanel(MakePanel makePanel) {
    makeLayoutPanel_ = std::move(makePanel);
    // Before the first items there is nothing to rebuild; the next build uses the new maker.
    if (nodes_.empty()) return;
    menu_->clear();
    nodes_ = build(menu_, items_, {});
    update(nodes_, items_);
}

std::vector<QtMenu::Node> QtMenu::build(QMenu* menu, const std::vector<MenuItem>& items,
                                        std::vector<std::size_t> path) {
    std::vector<Node> nodes;
    bool panelShown = false;
    const auto texts = levelTexts(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        Node node;
        auto here = path;
        // The item's place from the top: the third item in the second entry's submenu gets {1, 2}.
        here.push_back(i);
        if (item.layoutPanel && makeLayoutPanel_) {
            // The panel stands for all of them; the others get no action of their own.
            if (!panelShown) {
                auto* panel = new QWidgetAction(menu);
                // The action owns the widget and takes it along when the menu is cleared, so the
                // maker has to return a new one for each build.
                panel->setDefaultWidget(makeLayoutPanel_());
                menu->addAction(panel);
                panelShown = true;
            }
            // An empty node keeps later nodes at the same index as their items.
            nodes.push_back(std::move(node));
            continue;
        }
        switch (item.kind) {
        case MenuItem::Kind::separator:
            node.action = menu->addSeparator();
            break;
        case MenuItem::Kind::submenu:
            node.submenu = menu->addMenu(texts[i]);
            node.action = node.submenu->menuAction();
            node.children = build(node.submenu, item.submenu, here);
            break;
        case MenuItem::Kind::heading:
        case MenuItem::Kind::command:
            node.action = menu->addAction(texts[i]);
            node.action->setShortcut(shortcut(item.keyEquivalent));
            node.action->setCheckable(item.checkable);
            // Reads the item when chosen, so the latest apply() decides what runs.
            connect(node.action, &QAction::triggered, this, [this, here] {
                if (const MenuItem* chosen = itemAt(here); chosen && chosen->action && onChosen_) {
                    // The handler may call apply(), which replaces the stored items; the copy
                    // outlives that.
                    MenuItem copy = *chosen;
                    onChosen_(copy);
                }
            });
            break;
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

void QtMenu::update(const std::vector<Node>& nodes, const std::vector<MenuItem>& items) {
    const auto texts = levelTexts(items);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Items the layout panel stands for have no action to update.
        if (!nodes[i].action) continue;
        updateAction(nodes[i].action, items[i], texts[i]);
        if (nodes[i].submenu) update(nodes[i].children, items[i].submenu);
    }
}

void QtMenu::updateAction(QAction* action, const MenuItem& item, const QString& text) {
    action->setVisible(item.visible);
    if (item.kind == MenuItem::Kind::separator) return;
    if (action->text() != text) action->setText(text);
    // A submenu needs no action of its own to be enabled; a command or heading without one is
    // greyed out.
    action->setEnabled(item.enabled && (item.kind == MenuItem::Kind::submenu || item.action.has_value()));
    // This doesn't emit triggered, so refreshing a check mark never runs the item.
    if (item.checkable) action->setChecked(item.checked);
}

// Follows the indexes down the stored items. An empty path or an index past the end of its level
// gives null, and nothing runs.
const MenuItem* QtMenu::itemAt(const std::vector<std::size_t>& path) const {
    const std::vector<MenuItem>* level = &items_;
    const MenuItem* item = nullptr;
    for (std::size_t index : path) {
        if (index >= level->size()) return nullptr;
        item = &(*level)[index];
        level = &item->submenu;
    }
    return item;
}

void QtMenu::fill(QMenuBar* bar, const std::vector<MenuItem>& items, const Chosen& onChosen) {
    const auto texts = levelTexts(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& top = items[i];
        // Other kinds are skipped, but their texts still count, so the index stays right.
        if (top.kind != MenuItem::Kind::submenu) continue;
        QMenu* menu = bar->addMenu(texts[i]);
        // The menu is the renderer's parent, so the renderer lives on after this call and goes
        // with the menu.
        auto* renderer = new QtMenu(menu, onChosen, menu);
        renderer->apply(top.submenu);
    }
}

} // namespace corvane
