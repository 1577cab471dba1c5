// The one place where GBK text crosses into Qt strings and back.
#pragma once

#include <QString>
#include <string>

namespace shell {

QString from_gbk(const std::string& gbk_text);
std::string to_gbk(const QString& text);

// Text for a multi-line box: the client's texts hold CR LF line breaks, a box holds line feeds.
QString from_gbk_for_box(const std::string& gbk_text);

}  // namespace shell
