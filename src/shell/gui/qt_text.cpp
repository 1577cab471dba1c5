/*
 * Converts between GBK-encoded std::string and QString through UTF-16 with the code-page helpers.
 */
#include "shell/gui/qt_text.h"

#include "shell/code_pages.h"

namespace shell {

QString from_gbk(const std::string& gbk_text) {
  return QString::fromStdU16String(text::multibyte_to_wide(gbk_text, text::kCodePageGbk));
}

std::string to_gbk(const QString& text) {
  return text::wide_to_multibyte(text.toStdU16String(), text::kCodePageGbk);
}

QString from_gbk_for_box(const std::string& gbk_text) {
  QString text = from_gbk(gbk_text);
  // Each CR LF pair becomes one LF; a lone CR is left as it is.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

}  // namespace shell
