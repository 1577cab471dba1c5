// A window whose controls sit at fixed places over its artwork (the sign-in window, the
// workspace) is drawn smaller as a whole when the screen it opens on has too little room:
// every control's place and size and every font's pixel size are multiplied by one factor.
// Text is then laid out and drawn by the font system at its new size, so it stays sharp (a
// window drawn into a picture and reduced would blur it), and the artwork is drawn from the
// 1x or 2x picture the effective pixel ratio calls for (fitted_artwork.h). The design values
// stay recorded on each control, so a window can be drawn at another factor later.
//
// Controls are found from the window down: the children of plain container widgets and of
// stacked pages; a control placed by a layout keeps the layout's place, and the inner parts
// of Qt's own controls (a text box's viewport, a combo box's list) follow their control.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace shell {

// Places the window on the screen it opens on, inside the usable area, drawn smaller when
// its design size does not fit there (screen_fit.h). Call before showing it; a window not
// fitted before has its present size as its design size.
void fit_fixed_window(QWidget* window);

// Draws `window` at `scale` of its design size (1: as designed).
void apply_window_scale(QWidget* window, double scale);

// The factor the window of `widget` is drawn at (1 when it was never scaled).
double window_scale(const QWidget* widget);

// What `widget`'s place and size are at factor 1.
QRect design_geometry(const QWidget* widget);

// For controls whose font changes after the window was fitted (a text fitted to its
// label): `font` is given at design size and set at the window's factor.
void set_design_font(QWidget* widget, const QFont& font);

// A design-size area of `widget` (for painting artwork) as drawn at its window's factor.
QRect scaled_rect(const QWidget* widget, const QRect& design);

// A style sheet's pixel lengths at `scale` (font sizes rounded down, other lengths to the
// nearest pixel but not below 1).
QString scaled_style_sheet(const QString& sheet, double scale);

}  // namespace shell
