// The font system's set-up, begun on a worker at program start. Reading the font
// configuration and the list of installed fonts takes several milliseconds, and the first
// window's first text would otherwise wait for it on the UI thread.
#pragma once

namespace shell {

// Starts the set-up on a worker and returns at once; does nothing where the platform's font
// system needs no set-up ahead of the first text.
void start_font_warmup();

}  // namespace shell
