// Linked into every window test run under Wine, which passes no QT_* variable through:
// the tests draw on the offscreen platform, with the Chinese font the set-up installs.
#include <cstdlib>

#ifndef REWRITE_TEST_FONT_FOLDER
#error "REWRITE_TEST_FONT_FOLDER must name the folder of the test's fonts"
#endif

namespace {

const bool environment_set = [] {
  _putenv_s("QT_QPA_PLATFORM", "offscreen");
  _putenv_s("QT_QPA_FONTDIR", REWRITE_TEST_FONT_FOLDER);
  return true;
}();

}  // namespace
