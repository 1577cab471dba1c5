// Work started ahead of need (at program start: the fonts, the opening's requests, the first
// window's pictures) yields the processor to the UI thread, which has the first window to
// build; on a machine with few cores the two would otherwise take turns.
#pragma once

namespace shell {

// Lowers the calling thread's scheduling priority a little; threads it starts inherit it.
void lower_this_thread_priority();

}  // namespace shell
