#pragma once

#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/PipelineResetSteps.h"

#include <string>
#include <vector>

namespace corvane {

// Records the steps that follow a pipeline reset, in order ("hide preview", "cancel Dock
// pinch", "stop shortcut loop"), and counts any step taken while recognizerLock is held.
class RecordingResetSteps final : public PipelineResetSteps {
public:
    explicit RecordingResetSteps(GesturePipeline& pipeline) : pipeline_(pipeline) {}

    void hideQuadrantWindowPreview() override { record("hide preview"); }
    void cancelDockPinch() override { record("cancel Dock pinch"); }
    void stopShortcutLoop() override { record("stop shortcut loop"); }

    // The steps of `count` complete resets.
    static std::vector<std::string> resets(int count) {
        std::vector<std::string> steps;
        for (int reset = 0; reset < count; ++reset) {
            steps.insert(steps.end(), {"hide preview", "cancel Dock pinch", "stop shortcut loop"});
        }
        return steps;
    }

    std::vector<std::string> steps;
    int underLock = 0;

private:
    void record(std::string step) {
        underLock += pipeline_.recognizerLock().isHeldByCurrentThread();
        steps.push_back(std::move(step));
    }

    GesturePipeline& pipeline_;
};

} // namespace corvane
