#include "regex/regex_wrapper.h"

#include <algorithm>
#include <vector>

#include "regex/compiled_pattern.h"
#include "shell/per_thread.h"
#include "shell/gbk_chars.h"
#include "shell/text.h"

namespace regex {
namespace {

// "#引号" in GBK: a pattern may write its double quotes this way.
constexpr std::string_view kQuotePlaceholder = "#\xD2\xFD\xBA\xC5";

// Bounds on the work of one search, so that no subject can make a pattern spin.
constexpr uint32_t kMatchLimit = 2'000'000;
constexpr uint32_t kDepthLimit = 5'000;

// Match data and limits are scratch space for one search; each thread keeps its own so
// that a search allocates nothing.
struct SearchScratch {
  pcre2_match_data* data = nullptr;
  uint32_t pairs = 0;
  pcre2_match_context* context = nullptr;

  SearchScratch() {
    context = pcre2_match_context_create(nullptr);
    if (context != nullptr) {
      pcre2_set_match_limit(context, kMatchLimit);
      pcre2_set_depth_limit(context, kDepthLimit);
    }
  }
  SearchScratch(const SearchScratch&) = delete;
  SearchScratch& operator=(const SearchScratch&) = delete;
  ~SearchScratch() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
  }

  // Match data with room for `needed` offset pairs, or null when memory ran out.
  pcre2_match_data* data_for(uint32_t needed) {
    if (data == nullptr || pairs < needed) {
      pcre2_match_data_free(data);
      pairs = std::max<uint32_t>(needed, 16);
      data = pcre2_match_data_create(pairs, nullptr);
      if (data == nullptr) pairs = 0;
    }
    return data;
  }
};

SearchScratch& scratch() { return shell::per_thread<SearchScratch>(); }

}  // namespace

struct RegexWrapper::Engine {
  std::string pattern;
  CompiledPattern code;  // null when the pattern did not compile
  uint32_t group_count = 0;
  // Offsets of every match: 2 * (group_count + 1) per match, PCRE2_UNSET for an unset group.
  std::vector<PCRE2_SIZE> offsets;

  size_t match_count() const { return offsets.size() / (2 * (group_count + 1)); }
  const PCRE2_SIZE* match(size_t i) const { return offsets.data() + i * 2 * (group_count + 1); }

  // Runs the pattern over the subject the way a global ECMAScript search does: matches do
  // not overlap, an empty match moves on by one character, and a match never starts on the
  // second byte of a double-byte character.
  void execute(std::string_view subject, bool all_matches) {
    SearchScratch& space = scratch();
    pcre2_match_data* data = space.data_for(group_count + 1);
    pcre2_match_context* context = space.context;
    if (data == nullptr || context == nullptr) return;
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
    const size_t n = subject.size();
    const size_t pairs = group_count + 1;
    size_t offset = 0;
    size_t boundary = 0;  // a character boundary at or before the next candidate
    while (offset <= n) {
      const int rc = pcre2_match(code.get(), bytes, n, offset, 0, data, context);
      // No match, or a search that hit its limits: the matches found so far stand.
      if (rc < 0) break;
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
      const size_t start = ov[0];
      const size_t end = ov[1];
      if (start < offset || end < start) break;  // \K tricks; treat as the end of matching
      while (boundary < start) boundary += text::char_width(subject, boundary);
      if (boundary != start) {
        offset = boundary;  // began inside a character: look again from the next one
        continue;
      }
      for (size_t k = 0; k < 2 * pairs; ++k) offsets.push_back(k / 2 < static_cast<size_t>(rc) ? ov[k] : PCRE2_UNSET);
      if (!all_matches) break;
      if (end == start) {
        if (start >= n) break;
        offset = start + text::char_width(subject, start);
      } else {
        offset = end;
      }
    }
  }
};

RegexWrapper::RegexWrapper() = default;
RegexWrapper::~RegexWrapper() = default;
RegexWrapper::RegexWrapper(const RegexWrapper& other) = default;
RegexWrapper& RegexWrapper::operator=(const RegexWrapper& other) = default;

bool RegexWrapper::Create(std::string_view pattern, std::string_view subject, bool case_sensitive, bool multi_line,
                          bool all_matches, bool quote_placeholder) {
  auto engine = std::make_shared<Engine>();
  engine->pattern = quote_placeholder ? text::replace_all(pattern, kQuotePlaceholder, "\"") : std::string(pattern);
  engine->code = compile_cached(engine->pattern, case_sensitive, multi_line);
  subject_.assign(subject);
  if (engine->code != nullptr) {
    pcre2_pattern_info(engine->code.get(), PCRE2_INFO_CAPTURECOUNT, &engine->group_count);
    engine->execute(subject_, all_matches);
  }
  engine_ = std::move(engine);
  return engine_->code != nullptr;
}

std::string RegexWrapper::Replace(std::string_view replacement) const {
  if (engine_ == nullptr || engine_->code == nullptr) return {};
  const std::string_view subject = subject_;
  const Engine& e = *engine_;
  std::string out;
  out.reserve(subject.size());
  size_t last = 0;
  for (size_t m = 0; m < e.match_count(); ++m) {
    const PCRE2_SIZE* ov = e.match(m);
    out.append(subject.substr(last, ov[0] - last));
    // ECMAScript replacement patterns: $$, $&, $`, $' and $1 to $99.
    for (size_t i = 0; i < replacement.size(); ++i) {
      const char c = replacement[i];
      if (c != '$' || i + 1 >= replacement.size()) {
        out.push_back(c);
        continue;
      }
      const char d = replacement[i + 1];
      if (d == '$') {
        out.push_back('$');
        ++i;
      } else if (d == '&') {
        out.append(subject.substr(ov[0], ov[1] - ov[0]));
        ++i;
      } else if (d == '`') {
        out.append(subject.substr(0, ov[0]));
        ++i;
      } else if (d == '\'') {
        out.append(subject.substr(ov[1]));
        ++i;
      } else if (d >= '0' && d <= '9') {
        size_t group = static_cast<size_t>(d - '0');
        size_t used = 1;
        if (i + 2 < replacement.size() && replacement[i + 2] >= '0' && replacement[i + 2] <= '9') {
          const size_t two = group * 10 + static_cast<size_t>(replacement[i + 2] - '0');
          if (two >= 1 && two <= e.group_count) {
            group = two;
            used = 2;
          }
        }
        if (group >= 1 && group <= e.group_count) {
          if (ov[2 * group] != PCRE2_UNSET) out.append(subject.substr(ov[2 * group], ov[2 * group + 1] - ov[2 * group]));
          i += used;
        } else {
          out.push_back('$');
        }
      } else {
        out.push_back('$');
      }
    }
    last = ov[1];
  }
  if (last < subject.size()) out.append(subject.substr(last));
  return out;
}

std::string RegexWrapper::pattern() const { return engine_ ? engine_->pattern : std::string(); }

long RegexWrapper::match_count() const { return engine_ ? static_cast<long>(engine_->match_count()) : 0; }

}  // namespace regex
