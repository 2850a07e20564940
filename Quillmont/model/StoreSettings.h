#pragma once

// The store's persistent settings, one row each, in the order of the settings table. A row is
//
//     SETTING(name, Name, type, kind, what the entry holds besides its key, file and field)
//
// `name` is the setting's store field, its getter and its user-defaults key; `Name` makes its
// setter, set<Name>; `type` is what the settings model keeps it as; `kind` and the designated
// members after it are its entry in the settings table (SettingsTable.h): its fallback, reading
// rule and range. From the row come the field, the table entry `settings::name`, the model's
// member, getter and setter, its reading at creation and the write and announcement of every
// assignment. Users' files rely on these keys, kinds and defaults, so they stay as they are.
// The words of a row are looked up where it is expanded: the entry's in namespace settings,
// the type's in the settings model.
//
// About some rows (what a setting does besides is in SettingsModel.cpp):
// - gestureHapticPulses: one pulse per action or two.
// - savedWindowLayouts: encoded as the window manager's layout list (SavedWindowLayout), read
//   when the model is created with those that do not decode named in the log.
// - lentoraAutoTileSecondary: until it is stored itself, it reads as lentoraAutoTile does; the
//   model then writes it once.
// - showTrackpadOverlay: showing the overlay also makes it movable (moveTrackpadOverlay, which is
//   not stored).
// - swipeDistance: the minimum travel of a swipe, as a fraction of the trackpad: what the
//   sensitivity slider can produce (with room for its rounding). Anything else stored (0, a
//   negative or huge value, NaN) would make resting fingers fire swipes or no swipe fire at all.
//   Each assignment also goes to the gesture pipeline.
// clang-format off
#define CORVANE_STORE_SETTINGS(SETTING)                                                                               \
    SETTING(showGestureFeedback, ShowGestureFeedback, bool, Switch, .fallback = false)                                \
    SETTING(gestureHaptics, GestureHaptics, bool, Switch, .fallback = false)                                          \
    SETTING(gestureHapticPulses, GestureHapticPulses, std::int64_t, Count, .fallback = 1, .minimum = 1, .maximum = 2) \
    SETTING(savedWindowLayouts, SavedWindowLayouts, std::vector<SavedWindowLayout>, Record, .type = Type::data)       \
    SETTING(lentoraEnabled, LentoraEnabled, bool, Switch, .fallback = true, .reading = Reading::booleanOnly)          \
    SETTING(lentoraAutoTile, LentoraAutoTile, bool, Switch, .fallback = false)                                        \
    SETTING(lentoraAutoTileSecondary, LentoraAutoTileSecondary, bool, Switch,                                         \
            .fallback = false, .reading = Reading::booleanOnly)                                                       \
    SETTING(lentoraPrimaryTilingStyle, LentoraPrimaryTilingStyle, PrimaryTilingStyle, Choice,                         \
            .fallback = "mainLeft", .options = tilingStyles)                                                          \
    SETTING(lentoraPrimaryLimit, LentoraPrimaryLimit, std::int64_t, Count, .fallback = 4, .minimum = 2, .maximum = 5) \
    SETTING(lentoraSecondaryRows, LentoraSecondaryRows, std::int64_t, Count,                                          \
            .fallback = 2, .minimum = 2, .maximum = 3)                                                                \
    SETTING(lentoraSecondaryColumns, LentoraSecondaryColumns, std::int64_t, Count,                                    \
            .fallback = 4, .minimum = 4, .maximum = 5)                                                                \
    SETTING(listenForSnaps, ListenForSnaps, bool, Switch, .fallback = false)                                          \
    SETTING(showTrackpadOverlay, ShowTrackpadOverlay, bool, Switch, .fallback = false)                                \
    SETTING(showDockHoverPreviews, ShowDockHoverPreviews, bool, Switch, .fallback = false)                            \
    SETTING(showDockBrowserTabs, ShowDockBrowserTabs, bool, Switch, .fallback = false)                                \
    SETTING(showDemoOverlay, ShowDemoOverlay, bool, Switch, .fallback = false)                                        \
    SETTING(showQuadrantWindowPreview, ShowQuadrantWindowPreview, bool, Switch,                                       \
            .fallback = true, .reading = Reading::booleanOnly)                                                        \
    SETTING(animateSystemPinches, AnimateSystemPinches, bool, Switch,                                                 \
            .fallback = true, .reading = Reading::booleanOnly)                                                        \
    SETTING(pauseGesturesWhileTyping, PauseGesturesWhileTyping, bool, Switch,                                         \
            .fallback = true, .reading = Reading::booleanOnly)                                                        \
    SETTING(palmDetection, PalmDetection, bool, Switch, .fallback = true, .reading = Reading::booleanOnly)            \
    SETTING(edgeDetection, EdgeDetection, bool, Switch, .fallback = false)                                            \
    SETTING(swipeDistance, SwipeDistance, double, Amount,                                                             \
            .fallback = 0.12, .minimum = 0.06, .maximum = 0.24, .tolerance = 1e-9)
// clang-format on
