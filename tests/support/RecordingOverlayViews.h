/*
 * Stands in for the demo and trackpad overlay panels, drawing nothing and keeping each request in
 * public fields for a test to read. Lists grow with every call and are never cleared here, while
 * the flags hold just the latest state.
 */
#pragma once

#include "Quillmont/shell/DemoOverlayView.h"
#include "Quillmont/shell/TrackpadOverlayView.h"

#include <vector>

namespace corvane {

// Overlay panels that record what their controllers ask of them.
class RecordingDemoView final : public DemoOverlayView {
public:
    // A badge and its frame share an index in the two lists.
    void showBadge(const Badge& badge, const Rect& frame) override {
        badges.push_back(badge);
        badgeFrames.push_back(frame);
        badgeVisible = true;
    }
    void hideBadge() override {
        badgeVisible = false;
        ++badgeHides;
    }
    // Replaces the earlier contacts, but counts every call, even one with an unchanged list.
    void setTrackerContacts(const std::vector<OverlayContact>& list) override {
        contacts = list;
        ++redraws;
    }
    void showTracker(const Rect& frame) override {
        trackerFrames.push_back(frame);
        trackerVisible = true;
    }
    void hideTracker() override { trackerVisible = false; }

    std::vector<Badge> badges;
    std::vector<Rect> badgeFrames;
    bool badgeVisible = false;
    int badgeHides = 0;
    std::vector<OverlayContact> contacts;
    int redraws = 0;
    std::vector<Rect> trackerFrames;
    bool trackerVisible = false;
};

class RecordingTrackpadView final : public TrackpadOverlayView {
public:
    // Showing turns mouse ignoring back on, so a setIgnoresMouseEvents(false) made earlier is lost
    // and has to follow show().
    void show(const Rect& frame) override {
        shows.push_back(frame);
        visible = true;
        ignoresMouse = true;
    }
    void hide() override { visible = false; }
    void setIgnoresMouseEvents(bool ignores) override { ignoresMouse = ignores; }
    void render(const TrackpadOverlayCard& card) override { cards.push_back(card); }
    void setMoveHandler(MoveHandler handler) override { onMove = std::move(handler); }

    std::vector<Rect> shows;
    bool visible = false;
    bool ignoresMouse = true;
    std::vector<TrackpadOverlayCard> cards;
    MoveHandler onMove;
};

} // namespace corvane
