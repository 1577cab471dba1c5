// Speed of the text codecs and the reply reader against floors measured in the same run:
// one plain conversion of the same text by the platform's converter for the codecs, one std::string::find of the
// key over the same reply for json_field, and one std::string::find pass over the whole
// reply for a reply that is one long run of line feeds. Prints a summary of the ratios at
// the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/core/code_page_floor.h"
#include "bench/support/figure_line.h"
#include "bench/support/median_times_reporter.h"
#include "regex/regex_wrapper.h"
#include "shell/code_pages.h"
#include "web/codecs.h"
#include "web/reply_readers.h"

namespace {

// A 2000-character Chinese article in GBK, with the punctuation and the odd Latin word
// that real articles carry.
std::string make_article() {
  const std::string paragraph = text::gbk(
      "春天来了，山上的树木都发出了新芽，田野里一片嫩绿。农民们忙着耕地播种，"
      "孩子们在河边放风筝，欢笑声传得很远。城市里的人们也走出家门，到公园里散步、"
      "赏花、拍照，享受这难得的好天气。我们应该珍惜时间，努力学习，为将来打下坚实的基础。");
  std::string article;
  while (text::char_count(article) + text::char_count(paragraph) + 2 <= 2000) article += paragraph + "\r\n";
  while (text::char_count(article) < 2000) article += text::gbk("好");
  return article;
}

// The same article as the service sends it: a JSON string value with \u escapes.
std::string make_escaped(const std::string& article) {
  std::string out;
  char buf[8];
  for (const char16_t unit : text::multibyte_to_wide(article, text::kCodePageGbk)) {
    if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\' && unit != '/') {
      out.push_back(static_cast<char>(unit));
    } else if (unit == '\r') {
      out += "\\r";
    } else if (unit == '\n') {
      out += "\\n";
    } else {
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(unit));
      out += buf;
    }
  }
  return out;
}

// A 4 KB rewrite reply whose last member is the one looked up.
std::string make_reply(const std::string& escaped) {
  std::string reply = R"({"code":0,"msg":"\u6210\u529f","data":{"content":")";
  reply += escaped.substr(0, 4096 - 120);
  reply += R"(","words":2000,"vercode":5,"elapsed":"0.82"},"checksum":"9f8e7d"})";
  return reply;
}

const std::string& article() {
  static const std::string a = make_article();
  return a;
}
const std::string& escaped() {
  static const std::string e = make_escaped(article());
  return e;
}
const std::string& reply() {
  static const std::string r = make_reply(escaped());
  return r;
}

void BM_floor_icu_article(benchmark::State& state) { bench::code_page_decode_floor(state, article()); }
void BM_char_count_article(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(text::char_count(article()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * article().size()));
}

void BM_floor_icu_escaped(benchmark::State& state) { bench::code_page_decode_floor(state, escaped()); }
void BM_decode_u_escapes_escaped(benchmark::State& state) {
  if (web::decode_u_escapes(escaped()) != article()) state.SkipWithError("decoded text differs from the article");
  for (auto _ : state) benchmark::DoNotOptimize(web::decode_u_escapes(escaped()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * escaped().size()));
}

void find_floor(benchmark::State& state, const std::string& key) {
  const std::string& r = reply();
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.find(key));
    benchmark::ClobberMemory();
  }
}
void json_field_run(benchmark::State& state, const std::string& key, const std::string& expected) {
  if (web::json_field(reply(), key) != expected) state.SkipWithError("unexpected field value");
  for (auto _ : state) benchmark::DoNotOptimize(web::json_field(reply(), key));
}

void BM_floor_find_code(benchmark::State& state) { find_floor(state, "code"); }
void BM_json_field_code(benchmark::State& state) { json_field_run(state, "code", "0"); }
void BM_floor_find_checksum(benchmark::State& state) { find_floor(state, "checksum"); }
void BM_json_field_checksum(benchmark::State& state) { json_field_run(state, "checksum", "9f8e7d"); }

// The blank-line clean-up on its own, over a 4 KB value of CR LF lines with blank lines.
void BM_regex_blank_lines_4k(benchmark::State& state) {
  std::string value;
  while (value.size() < 4096) value += "line of text\r\n\r\n  \r\n";
  for (auto _ : state) {
    regex::RegexWrapper re;
    re.Create(R"(\n\s*\r)", value);
    benchmark::DoNotOptimize(re.Replace(""));
  }
}

// A reply whose value opens with one long run of line feeds, then a line of text ended by
// CR LF: the shape that made the blank-line clean-up go over the run again from every line
// feed (a carriage return further on keeps the engine from giving up early). Nothing in it
// is a blank line, so the value comes back as it is.
constexpr std::string_view kLineFeedReplyHead = R"({"code":0,"msg":")";
constexpr std::string_view kLineFeedValueEnd = "end of text\r\n.";
constexpr std::string_view kLineFeedReplyTail = R"("})";
std::string make_line_feed_reply(size_t bytes) {
  const size_t fixed = kLineFeedReplyHead.size() + kLineFeedValueEnd.size() + kLineFeedReplyTail.size();
  std::string reply(kLineFeedReplyHead);
  reply.append(bytes - fixed, '\n');
  reply += kLineFeedValueEnd;
  reply += kLineFeedReplyTail;
  return reply;
}
const std::string& line_feed_reply(int64_t bytes) {
  static std::map<int64_t, std::string> replies;
  auto& r = replies[bytes];
  if (r.empty()) r = make_line_feed_reply(static_cast<size_t>(bytes));
  return r;
}

// The floor: one std::string::find pass over the whole reply (for a byte it does not hold).
void BM_floor_find_line_feed_reply(benchmark::State& state) {
  const std::string& r = line_feed_reply(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.find('\t'));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
void BM_json_field_line_feed_reply(benchmark::State& state) {
  const std::string& r = line_feed_reply(state.range(0));
  const size_t value_at = kLineFeedReplyHead.size();
  const std::string expected = r.substr(value_at, r.size() - value_at - kLineFeedReplyTail.size());
  if (web::json_field(r, "msg") != expected) state.SkipWithError("the value did not come back unchanged");
  for (auto _ : state) benchmark::DoNotOptimize(web::json_field(r, "msg"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_regex_blank_lines_4k);
BENCHMARK(BM_floor_find_line_feed_reply)->Arg(80 << 10)->Arg(1 << 20);
BENCHMARK(BM_json_field_line_feed_reply)->Arg(80 << 10)->Arg(1 << 20);
BENCHMARK(BM_floor_icu_article);
BENCHMARK(BM_char_count_article);
BENCHMARK(BM_floor_icu_escaped);
BENCHMARK(BM_decode_u_escapes_escaped);
BENCHMARK(BM_floor_find_code);
BENCHMARK(BM_json_field_code);
BENCHMARK(BM_floor_find_checksum);
BENCHMARK(BM_json_field_checksum);

// The summary: each routine beside its floor, as console text and as figure lines.
void print_summary(const bench::MedianTimesReporter& times) {
  struct Row {
    const char* what;
    const char* measured;
    const char* floor;
    double goal;
  };
  const Row rows[] = {
      {"char_count, 2000-character article", "BM_char_count_article", "BM_floor_icu_article", 3},
      {"decode_u_escapes, escaped article", "BM_decode_u_escapes_escaped", "BM_floor_icu_escaped", 3},
      // The key is found at the second byte, so the floor is a single compare; this row
      // shows the fixed cost of a call (mostly the clean-up wrapper), not a scan.
      {"json_field \"code\" (first member), 4 KB", "BM_json_field_code", "BM_floor_find_code", 0},
      {"json_field \"checksum\" (last member), 4 KB", "BM_json_field_checksum", "BM_floor_find_checksum", 10},
      {"json_field, 80 KB of line feeds", "BM_json_field_line_feed_reply/81920", "BM_floor_find_line_feed_reply/81920",
       10},
      {"json_field, 1 MB of line feeds", "BM_json_field_line_feed_reply/1048576",
       "BM_floor_find_line_feed_reply/1048576", 10},
  };
  std::printf("\n%-44s %12s %12s %8s %6s\n", "summary (CPU time)", "time (ns)", "floor (ns)", "ratio", "goal");
  for (const Row& row : rows) {
    const auto m = times.time(row.measured);
    const auto f = times.time(row.floor);
    if (!m || !f) continue;
    const double ratio = *m / *f;
    if (row.goal <= 0) {
      std::printf("%-44s %12.0f %12.0f %8.2f %6s\n", row.what, *m, *f, ratio, "-");
    } else {
      std::printf("%-44s %12.0f %12.0f %8.2f %5.0fx %s\n", row.what, *m, *f, ratio, row.goal,
                  ratio <= row.goal ? "met" : "MISSED");
    }
  }
  std::printf("\n");
  for (const Row& row : rows) {
    const auto m = times.time(row.measured);
    const auto f = times.time(row.floor);
    if (!m || !f) continue;
    const bool icu_floor = std::string_view(row.floor).find("icu") != std::string_view::npos;
    bench::print_figure(row.what, *m, *f, "ns", row.goal > 0 ? bench::goal_ratio_at_most(row.goal) : bench::no_goal(),
                        icu_floor ? bench::code_page_floor_note() : "floor: std::string::find");
  }
}

}  // namespace

int main(int argc, char** argv) {
  return bench::run_then_summarise(argc, argv, bench::MedianTimesReporter::Clock::Cpu, print_summary);
}
