// The windows drawn over light artwork (the sign-in window, the workspace, the update check)
// take none of their colours from the desktop: under a dark desktop theme its light text
// and dark boxes would be unreadable on the artwork. They use one light palette of their own,
// every role set in every colour group, so the desktop's palette, then or later, reaches none
// of their controls. Plain windows without artwork (history, update, message boxes) follow
// the desktop.
#pragma once

#include <QPalette>

class QColor;
class QWidget;

namespace shell {

// The light palette: dark text on white boxes and light faces, as the artwork was drawn for.
QPalette light_palette();

// Gives `window` and everything in it the light palette.
void use_light_palette(QWidget* window);

// A small note's text colour and size in pixels, set without a style sheet: the first style
// sheet a program uses sets up Qt's style-sheet machinery, which the sign-in window's first
// show need not wait for. The window's scaling follows the font's pixel size.
void set_note_look(QWidget* note, const QColor& colour, int pixel_size);

}  // namespace shell
