// The one place where GBK text crosses into Qt strings and back.
#pragma once

#include <QString>
#include <string>

namespace shell {

QString from_gbk(const std::string& gbk_text);
std::string to_gbk(const QString& text);

}  // namespace shell
