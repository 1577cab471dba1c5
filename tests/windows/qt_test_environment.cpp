// Linked into every window test run under Wine, which passes no QT_* variable through:
// the tests draw on the offscreen platform, on a desktop-sized screen, with the Chinese font
// the set-up installs.
#include <cstdlib>

#ifndef REWRITE_TEST_FONT_FOLDER
#error "REWRITE_TEST_FONT_FOLDER must name the folder of the test's fonts"
#endif
#ifndef REWRITE_TEST_SCREEN_FILE
#error "REWRITE_TEST_SCREEN_FILE must name the offscreen platform's screen description"
#endif

namespace {

const bool environment_set = [] {
  _putenv_s("QT_QPA_PLATFORM", "offscreen:configfile=" REWRITE_TEST_SCREEN_FILE);
  _putenv_s("QT_QPA_FONTDIR", REWRITE_TEST_FONT_FOLDER);
  return true;
}();

}  // namespace
