// The keys of a plain-text box in a form of several boxes: Tab and Shift+Tab (and, as in
// other desktop programs, Ctrl+Tab and Ctrl+Shift+Tab) move to the next or previous
// control instead of typing a tab character, which a text sent as plain text never wants;
// Esc leaves the box, so that only a second Esc reaches the window.
#pragma once

class QPlainTextEdit;

namespace shell {

void use_form_keys(QPlainTextEdit* box);

}  // namespace shell
