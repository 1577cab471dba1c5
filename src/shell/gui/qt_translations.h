// Qt's own texts (the text boxes' context menus, the file dialog, the standard buttons) in
// the interface's language: the whole interface is Chinese, so Qt's texts are too, in the
// system's Chinese variant when it has one and in simplified Chinese otherwise.
#pragma once

#include <QLocale>

namespace shell {

// The locale whose Qt translation the program loads for a system in `system_locale`.
QLocale qt_translation_locale(const QLocale& system_locale);

// Loads and installs Qt's translation once per process; false when none could be found.
bool install_qt_translations();

}  // namespace shell
