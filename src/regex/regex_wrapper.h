// A small regular-expression object: Create compiles a pattern and runs it over a subject,
// Replace rewrites the matches. ECMAScript-like meaning; "\s" is exactly space, tab, LF,
// CR, VT and FF. Works on GBK bytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace regex {

class RegexWrapper {
 public:
  RegexWrapper();
  ~RegexWrapper();
  RegexWrapper(const RegexWrapper& other);             // shares the compiled pattern
  RegexWrapper& operator=(const RegexWrapper& other);

  bool Create(std::string_view pattern, std::string_view subject, bool case_sensitive = false,
              bool multi_line = true, bool all_matches = true, bool quote_placeholder = false);
  std::string Replace(std::string_view replacement) const;

  std::string pattern() const;
  long match_count() const;

 private:
  struct Engine;
  std::shared_ptr<Engine> engine_;
  std::string subject_;
};

}  // namespace regex
