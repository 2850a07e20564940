#pragma once

namespace corvane {

// What a threshold or timing measures, written where it is declared so that a bare number never
// has to be traced to its use to be understood. They are plain numbers underneath: arithmetic,
// settings and stored files stay as they are.

// Time in seconds, on the frame clock, the scheduler's clock or the system uptime.
using Seconds = double;

// Distances and sizes on the screen, in points (the screen's logical pixels, as window frames
// and the pointer give them).
using Points = double;

// Distances on the trackpad as a share of its width or height: a contact's position runs from 0
// to 1 on each axis. Single precision, like the contacts they are compared with.
using TrackpadFraction = float;

} // namespace corvane
