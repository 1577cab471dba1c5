#include "shell/gui/qt_text.h"

#include "web/codecs.h"

namespace shell {

QString from_gbk(const std::string& gbk_text) {
  return QString::fromStdU16String(web::multibyte_to_wide(gbk_text, web::kCodePageGbk));
}

std::string to_gbk(const QString& text) {
  return web::wide_to_multibyte(text.toStdU16String(), web::kCodePageGbk);
}

}  // namespace shell
