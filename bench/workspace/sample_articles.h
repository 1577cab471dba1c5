// Realistic GBK articles for the workspace benchmarks: sentences of everyday Chinese prose
// (with the odd Latin word and number) in a fixed pseudo-random order, cut into paragraphs,
// and a rewritten version of such an article with synonyms swapped in and clauses moved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/code_pages.h"
#include "shell/gbk_chars.h"

namespace bench_text {

inline const std::vector<std::string>& sentences() {
  static const std::vector<std::string> all = [] {
    const char* utf8[] = {
        "春天来了，山上的树木都发出了新芽，田野里一片嫩绿。",
        "农民们忙着耕地播种，希望今年能有一个好收成。",
        "孩子们在河边放风筝，欢笑声传得很远很远。",
        "城市里的人们也走出家门，到公园里散步、赏花、拍照。",
        "我们应该珍惜时间，努力学习，为将来打下坚实的基础。",
        "这家公司在2023年推出了新的App，用户数量增长了三倍。",
        "老师告诉我们，阅读是提高写作水平最有效的方法之一。",
        "周末的时候，爸爸妈妈经常带我去图书馆看书。",
        "科技的发展改变了人们的生活方式，也带来了新的挑战。",
        "他每天早上六点起床，坚持跑步已经有五年了。",
        "这座古老的城市有着悠久的历史和丰富的文化遗产。",
        "网络购物非常方便，但是我们也要注意保护个人信息。",
        "经过大家的共同努力，这个项目终于按时完成了。",
        "夏天的夜晚，天空中繁星点点，微风吹来十分凉爽。",
        "学校组织学生参观了博物馆，同学们都觉得收获很大。",
        "健康的饮食习惯和适量的运动对身体非常重要。",
        "她用流利的English介绍了自己的家乡和美食。",
        "保护环境是每个人的责任，我们要从身边的小事做起。",
        "这本书讲述了一个普通人通过奋斗改变命运的故事。",
        "秋天到了，果园里的苹果红了，空气中弥漫着香甜的味道。",
        "运动会上，运动员们奋力拼搏，取得了优异的成绩。",
        "随着经济的快速发展，人们的生活水平不断提高。",
        "下雨天的时候，我喜欢坐在窗边听音乐、喝咖啡。",
        "他们决定利用假期去西部旅行，看看祖国的大好河山。",
    };
    std::vector<std::string> out;
    for (const char* s : utf8) out.push_back(text::gbk(s));
    return out;
  }();
  return all;
}

// A fixed sequence of pseudo-random numbers, the same on every machine and every run.
class Sequence {
 public:
  explicit Sequence(std::uint32_t seed) : state_(seed) {}
  std::size_t below(std::size_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<std::size_t>(state_ >> 8) % n;
  }

 private:
  std::uint32_t state_;
};

// Sentences in a seeded order until about `chars` characters, CR LF after every fourth one.
inline std::vector<std::string> article_sentences(long chars, std::uint32_t seed) {
  Sequence order(seed);
  std::vector<std::string> out;
  long count = 0;
  while (count < chars) {
    std::string s = sentences()[order.below(sentences().size())];
    if (out.size() % 4 == 3) s += "\r\n";
    count += text::char_count(s);
    out.push_back(std::move(s));
  }
  return out;
}

inline std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += p;
  return out;
}

// What the service might give back: synonyms in place of some words, every fifth pair of
// sentences in the other order.
inline std::string rewritten(std::vector<std::string> parts) {
  static const std::pair<std::string, std::string> synonyms[] = {
      {text::gbk("我们"), text::gbk("大家")}, {text::gbk("非常"), text::gbk("十分")},
      {text::gbk("应该"), text::gbk("需要")}, {text::gbk("努力"), text::gbk("用功")},
      {text::gbk("经常"), text::gbk("常常")}, {text::gbk("方法"), text::gbk("途径")},
      {text::gbk("城市"), text::gbk("都市")}, {text::gbk("快速"), text::gbk("迅速")},
  };
  for (std::size_t i = 0; i + 1 < parts.size(); i += 10) std::swap(parts[i], parts[i + 1]);
  std::string out = joined(parts);
  for (const auto& [from, to] : synonyms) {
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size())) {
      if (text::at_char_boundary(out, at)) out.replace(at, from.size(), to);
    }
  }
  return out;
}

// An article that does not repeat itself: words of one to three characters drawn from the
// most common characters, the commoner ones more often, with a comma or a full stop every
// few words and `word` (when given) mixed in now and then. Packs about as badly as real
// prose or worse, so that sizes measured on it are not flattered by repetition.
inline std::string varied_article(long chars, std::uint32_t seed, const std::string& word = {}) {
  static const std::u16string common =
      u"的一是不了在人有我他这个们中来上大为和国地到以说时要就出会可也你对生能而子那得于着下自之年过发后作里"
      u"用道行所然家种事成方多经么去法学如都同现当没动面起看定天分还进好小部其些主样理心她本前开但因只从想实"
      u"日军者意无力它与长把机十民第公此已工使情明性知全三又关点正业外将两高间由问很最重并物手应战向头文体政"
      u"美相见被利什二等产或新己制身果加西斯月话合回特代内信表化老给世位次度门任常先海通教儿原东声提立及比员"
      u"解水名真论处走义各入几口认条平系气题活尔更别打女变四神总何电数安少报才结反受目太量再感建务做接必场件"
      u"计管期市直德资命山金指克许统区保至队形社便空决治展马科司五基眼书非则听白却界达光放强即像难且权思王象"
      u"完设式色路记南品住告类求据程北边死张该交规万取拉格望觉术领共确传师观清今切院让识候带导争运笑飞风步改"
      u"收根干造言联持组每济车亲极林服快办议往元英士证近失转夫令准布始怎呢存未远叫台单影具罗字爱击流备兵连调"
      u"深商算质团集百需价花党华城石级整府离况亚请技际约示复病息究线似官火断精满支视消越器容照须九增研写称企";
  Sequence next(seed);
  std::string out;
  long count = 0;
  long words_in_clause = 0;
  while (count < chars) {
    std::u16string w;
    if (!word.empty() && next.below(40) == 0) {
      out += word;
      count += text::char_count(word);
    } else {
      const std::size_t length = 1 + next.below(3);
      for (std::size_t k = 0; k < length; ++k) {
        const double u = static_cast<double>(next.below(10000)) / 10000.0;
        w += common[static_cast<std::size_t>(u * u * static_cast<double>(common.size()))];
      }
      out += text::wide_to_multibyte(w);
      count += static_cast<long>(w.size());
    }
    if (++words_in_clause >= 8 + static_cast<long>(next.below(8))) {
      out += next.below(3) == 0 ? text::gbk("。") : text::gbk("，");
      ++count;
      words_in_clause = 0;
    }
  }
  return out;
}

// A rewrite of `article` as the service might give it: about one clause in four replaced by
// other words of about the same length, the rest kept.
inline std::string reworded(const std::string& article, std::uint32_t seed) {
  const std::string comma = text::gbk("，");
  const std::string stop = text::gbk("。");
  Sequence next(seed);
  std::string out;
  std::size_t clause_start = 0;
  for (std::size_t i = 0; i < article.size(); i += text::char_width(article, i)) {
    const std::string_view here = std::string_view(article).substr(i, 2);
    if (here != comma && here != stop && i + 2 < article.size()) continue;
    const std::string clause = article.substr(clause_start, i - clause_start);
    out += next.below(4) == 0 ? varied_article(text::char_count(clause), seed + static_cast<std::uint32_t>(i)) : clause;
    clause_start = i;
  }
  out += article.substr(clause_start);
  return out;
}

}  // namespace bench_text
