/*
 * Builds the main menu as plain data from two small helpers. Choosing an item runs nothing here:
 * the items carry only a MenuAction, of which MenuController::perform() handles settings and quit
 * and declines the editing ones.
 */
#include "Quillmont/shell/MainMenu.h"

namespace corvane {

namespace {

// Leaves the kind at its default, command. The case of the key counts: "z" is Undo with Command,
// while "Z" adds Shift and is Redo.
MenuItem command(std::string title, std::string key, MenuAction action) {
    MenuItem item;
    item.title = std::move(title);
    item.keyEquivalent = std::move(key);
    item.action = action;
    return item;
}

MenuItem submenu(std::string title, std::vector<MenuItem> items) {
    MenuItem item;
    item.kind = MenuItem::Kind::submenu;
    item.title = std::move(title);
    item.submenu = std::move(items);
    return item;
}

} // namespace

std::vector<MenuItem> MainMenu::items() {
    return {
        submenu("Corvane", {command("Settings\u2026", ",", MenuAction::openSettings), MenuItem::separatorItem(),
                            command("Quit Corvane", "q", MenuAction::terminate)}),
        submenu("Edit", {command("Undo", "z", MenuAction::undo), command("Redo", "Z", MenuAction::redo),
                         command("Cut", "x", MenuAction::cut), command("Copy", "c", MenuAction::copy),
                         command("Paste", "v", MenuAction::paste), command("Select All", "a", MenuAction::selectAll),
                         command("Close Window", "w", MenuAction::performClose)}),
    };
}

} // namespace corvane
