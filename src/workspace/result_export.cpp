#include "workspace/result_export.h"

#include "web/codecs.h"
#include "workspace/article_rules.h"

namespace workspace {

std::string result_file_bytes(const std::string& before, const std::string& after, bool with_before) {
  std::string text;
  if (with_before) {
    text = web::gbk("【重写之前】\r\n") + before + web::gbk("\r\n\r\n【重写之后】\r\n") + after;
  } else {
    text = after;
  }
  return "\xEF\xBB\xBF" + web::gbk_to_utf8(with_crlf_line_breaks(text));
}

}  // namespace workspace
