#include "shell/gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace shell {

QLocale qt_translation_locale(const QLocale& system_locale) {
  if (system_locale.language() == QLocale::Chinese) return system_locale;
  return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

bool install_qt_translations() {
  static QTranslator* installed = [] {
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QLocale locale = qt_translation_locale(QLocale::system());
    // Where Qt's installation keeps them (the system's Qt on Linux), then the copy built into
    // the program (the Windows program carries its own, as it carries its own Qt).
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral(":/qt-translations")};
    for (const QString& folder : folders) {
      if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
          QCoreApplication::installTranslator(translator)) {
        return translator;
      }
    }
    delete translator;
    return static_cast<QTranslator*>(nullptr);
  }();
  return installed != nullptr;
}

}  // namespace shell
