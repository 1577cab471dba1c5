// How labels read to screen readers. A number shown beside a caption drawn in the artwork
// is read with that caption ("原文字数 363"); a status line is read as one, with its
// caption, and a new status is announced without the reader having to go there.
#pragma once

#include <QString>

class QLabel;

namespace shell {

// The label reads as "<caption> <its text>" whatever text it shows later.
void read_with_caption(QLabel* label, const QString& caption);

// The label reads as a status line "<caption>：<its text>".
void make_status_line(QLabel* label, const QString& caption);

// A picture that only decorates (a window's background): screen readers pass over it.
void hide_from_screen_readers(QLabel* picture);

// Tells assistive technology that the status line now says something new, so a screen
// reader speaks it; call it after setting a text worth saying (not for every tick of a
// clock).
void announce_status(QLabel* status_line);

}  // namespace shell
