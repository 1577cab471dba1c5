/*
 * Builds the saved file's bytes from the labelled before and after texts, or from the after text
 * alone. Line breaks are made CR LF while the text is still GBK, then it is converted to UTF-8
 * behind the UTF-8 byte-order mark.
 */
#include "workspace/result_export.h"

#include "shell/code_pages.h"
#include "workspace/article_rules.h"

namespace workspace {

std::string result_file_bytes(const std::string& before, const std::string& after, bool with_before) {
  std::string text;
  if (with_before) {
    text = text::gbk("【重写之前】\r\n") + before + text::gbk("\r\n\r\n【重写之后】\r\n") + after;
  } else {
    text = after;
  }
  return "\xEF\xBB\xBF" + text::gbk_to_utf8(with_crlf_line_breaks(text));
}

}  // namespace workspace
