#pragma once

#include "Quillmont/shell/DockPreviewView.h"

#include <vector>

namespace corvane {

// A Dock preview panel that records what it is asked to show; its content is 150 points high.
class RecordingDockView final : public DockPreviewView {
public:
    double fittingHeight(const DockPreviewContent&) override { return height; }
    void show(const DockPreviewContent& content, const Rect& frame, Handlers given) override {
        shows.push_back(content);
        frames.push_back(frame);
        handlers = std::move(given);
        visible = true;
    }
    void hide() override {
        visible = false;
        ++hides;
    }

    double height = 150;
    std::vector<DockPreviewContent> shows;
    std::vector<Rect> frames;
    Handlers handlers;
    bool visible = false;
    int hides = 0;
};

} // namespace corvane
