#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a window beside the editor (the day view, the comparison) goes, as frame rectangles in screen
// coordinates: beside the editor's window, never over it, on the side with
// the most room for it (right, left, below; in that order when they offer the
// same), as large as that room allows up to `wanted` and never smaller than
// `minimum`. Only when no side holds the minimum does it overlap the editor,
// at the minimum size and where it covers the least of it. The editor never
// moves; the result always lies within `screen` (when the screen can hold
// the minimum at all).
QRect PlaceBeside(const QRect &editor, const QRect &screen, const QSize &wanted, const QSize &minimum);

// Moves and sizes `window`, not yet shown, to PlaceBeside its parent, the
// editor, whose frame stands in for its own; `wanted` is the size inside
// the frame, `minimum` the frame's own, and never less than the window's own
// minimum allows.
void PlaceBesideParent(QWidget *window, const QSize &wanted, const QSize &minimum);

// The frame rectangle `frame` brought within `screen`: shrunk by what it
// overhangs the screen's edges, never below `minimum` (a frame's size), then
// moved by what still overhangs.
QRect WithinScreen(const QRect &frame, const QRect &screen, const QSize &minimum);

// Brings a window just shown and placed by PlaceBesideParent within its
// screen (WithinScreen): its frame is known only once it is shown, and may be
// larger than the editor's, which stood in for it when it was placed. A
// maximized or full-screen window is left as it is.
void KeepWithinScreen(QWidget *window);
