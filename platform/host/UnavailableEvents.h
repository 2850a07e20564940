#pragma once

#include "platform/PlainEventServices.h"

namespace corvane {

namespace platform::host {

// This session offers the program no way to post keys, clicks and scrolls (the line at start
// said why): posted events are dropped and the access checks answer false, so each action that
// needs posting writes its failure line.
class UnavailableEvents final : public PlainEventServices {
public:
    std::uint64_t flagsState(EventSourceState) override { return 0; }
    bool preflightPostEventAccess() override { return false; }
    bool requestPostEventAccess() override { return false; }

private:
    bool readyToPost() override { return false; }
    void postKey(const KeyboardEvent&) override {}
    void postMouse(const MouseEvent&) override {}
    void postScroll(const ScrollEvent&) override {}
};

} // namespace platform::host

} // namespace corvane
