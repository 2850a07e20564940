/*
 * Meets each request to show something, or to quit, by doing nothing and ignoring its arguments.
 */
#include "Quillmont/replay/HeadlessAppView.h"

namespace corvane {

void HeadlessAppView::makeStatusItem(std::string_view, std::string_view) {}

void HeadlessAppView::showStatusMenu(const std::vector<MenuItem>&) {}

void HeadlessAppView::installMainMenu(const std::vector<MenuItem>&) {}

void HeadlessAppView::showSettingsWindow() {}

void HeadlessAppView::terminate() {}

} // namespace corvane
