#include "shell/gui/font_warmup.h"

namespace shell {

// Windows' own font system is up before any program starts.
void start_font_warmup() {}

}  // namespace shell
