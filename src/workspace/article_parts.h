// A long article is sent to the service in parts of at most kMaxArticleChars characters.
// Cuts fall where a reader would pause: at a paragraph end if one will do, else at a
// sentence end, and only a sentence longer than a whole part is cut between characters.
#pragma once

#include <string>
#include <vector>

#include "workspace/article_rules.h"

namespace workspace {

// Splits an article (GBK, line breaks CR LF) into parts of at most max_chars characters each
// (text::char_count). Greedy: each part takes as many whole paragraphs (ending in CR LF) as
// fit; a paragraph longer than a part starts a part and is filled in whole sentences (ending
// after a run of 。！？；!?; or at CR LF); a sentence longer than a part starts a part and is
// cut between characters, never inside a double-byte character or between CR and LF.
// Joining the parts gives back the article exactly; an empty article gives no parts.
std::vector<std::string> split_article(const std::string& article, long max_chars = kMaxArticleChars);

}  // namespace workspace
