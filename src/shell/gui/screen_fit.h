// Where a window opens: inside the usable area of the screen it opens on (the area without
// panels and docks), so its top edge, with the controls that move and close a frameless
// window, is always reachable. A window larger than that area either shrinks (a window with a
// layout) or is drawn smaller as a whole (a window whose controls sit at fixed places over
// its artwork, see window_scale.h).
#pragma once

#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace shell {

// The smallest factor a fixed-layout window is drawn at: below it text is too small to read,
// and the window rather reaches past the area's bottom and right edges.
inline constexpr double kSmallestWindowScale = 0.5;

struct ScreenFit {
  double scale = 1.0;  // the factor the whole window is drawn at, at most 1
  QRect frame;         // the window's place and size on screen, frame included
};

// A window of `frame_size` (frame included) centred in `available`, drawn smaller by one
// factor when it does not fit; whatever the size, its top-left corner is inside the area.
ScreenFit fit_scaled(QSize frame_size, const QRect& available);

// The same for a window that keeps its drawing size: it shrinks to the area (`can_shrink`,
// a window with a layout) or keeps its size and starts at the area's top-left.
QRect fit_resized(QSize frame_size, const QRect& available, bool can_shrink);

// The screen a new window opens on: the one under the mouse pointer, else the primary one.
QScreen* screen_for_new_window();

// Places a window that lays out its controls itself (or is small) on the screen it opens
// on: shrunk to the usable area when it can be resized, and centred in it.
void place_on_screen(QWidget* window);

// The room a title bar and frame take around a decorated window that has not been shown yet
// (the window system reports them only after the first show).
QSize frame_allowance(const QWidget* window);

}  // namespace shell
