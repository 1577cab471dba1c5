// The batch's files as writers keep them: each encoding and line-break style read and written
// back byte for byte, a rewritten text written in the source's form, files that cannot be
// read refused with their reason, output names, and what a file costs before it is sent.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "shell/code_pages.h"
#include "support/temp_folder.h"
#include "workspace/batch/batch_captions.h"
#include "workspace/batch/encoding_detector.h"
#include "workspace/batch/file_preparation.h"
#include "workspace/batch/gb18030_without_table.h"
#include "workspace/batch/output_naming.h"
#include "workspace/batch/text_file_format.h"

namespace {

using workspace::batch::LineBreaks;
using workspace::batch::TextEncoding;
using workspace::batch::TextFileFormat;

// Builds UTF-16 bytes by hand, apart from the code under test: the byte-order mark for the chosen
// order, then each code unit's two bytes in that order.
std::string utf16_bytes(std::u16string_view text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    // A character beyond the BMP arrives as two surrogate units, so it takes four bytes here.
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// GBK's bytes, and the formula's for characters beyond the BMP (checked against fixed bytes
// below), so the expectations hold where the platform has no GB18030 table of its own.
std::string gb18030_bytes(std::string_view utf8) {
  return workspace::batch::utf16_to_gb18030_without_table(text::multibyte_to_wide(utf8, text::kCodePageUtf8));
}

// Converts UTF-8 to UTF-16 through the shell's code-page conversion.
std::u16string u16(std::string_view utf8) { return text::multibyte_to_wide(utf8, text::kCodePageUtf8); }

// Three lines joined by LF with no final break; every other line-break form in these tests is made
// from it.
const char* const kArticle =
    "春天的公园里，孩子们在草地上奔跑，老人们坐在长椅上聊天。\n"
    "湖面上有几只小船，远处的山峦在薄雾中若隐若现。\n"
    "这是一个适合散步的好日子，人们的脸上都洋溢着笑容。";

// Replaces each LF with brk and copies every other byte, a CR included, as it is.
std::string with_breaks(std::string text, const std::string& brk) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += brk;
    else out += c;
  }
  return out;
}

// One case holds the file's bytes, the format the reader must find in them, and the text it must
// yield.
struct EncodingCase {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
  LineBreaks breaks;
  std::string text_utf8;  // as the file holds it, its line breaks unchanged
};

// The cases without any line break, and the empty file, read as UTF-8 with CR LF, so that is the
// form chosen when the bytes show none; ASCII-only text reads as plain UTF-8.
std::vector<EncodingCase> encoding_cases() {
  const std::string crlf = with_breaks(kArticle, "\r\n"), lf = kArticle, cr = with_breaks(kArticle, "\r");
  return {
      {"UTF-8, CR LF", crlf, TextEncoding::Utf8, LineBreaks::CrLf, crlf},
      {"UTF-8, LF", lf, TextEncoding::Utf8, LineBreaks::Lf, lf},
      {"UTF-8 with a mark, CR", "\xEF\xBB\xBF" + cr, TextEncoding::Utf8WithBom, LineBreaks::Cr, cr},
      {"UTF-16 LE with a mark, CR LF", utf16_bytes(u16(crlf), false), TextEncoding::Utf16LeWithBom, LineBreaks::CrLf,
       crlf},
      {"UTF-16 BE with a mark, LF", utf16_bytes(u16(lf), true), TextEncoding::Utf16BeWithBom, LineBreaks::Lf, lf},
      {"UTF-16 LE, a character beyond the BMP", utf16_bytes(u16("吉祥𠮷\r\n"), false), TextEncoding::Utf16LeWithBom,
       LineBreaks::CrLf, "吉祥𠮷\r\n"},
      {"GBK, CR LF", gb18030_bytes(crlf), TextEncoding::Gb18030, LineBreaks::CrLf, crlf},
      {"GBK, LF", gb18030_bytes(lf), TextEncoding::Gb18030, LineBreaks::Lf, lf},
      {"GB18030 four-byte characters", gb18030_bytes("这是“𠮷”和“𪚥”字。\r\n" + crlf), TextEncoding::Gb18030,
       LineBreaks::CrLf, "这是“𠮷”和“𪚥”字。\r\n" + crlf},
      {"ASCII only", "Plain words only.\nSecond line.", TextEncoding::Utf8, LineBreaks::Lf,
       "Plain words only.\nSecond line."},
      {"no line break", "一句话。", TextEncoding::Utf8, LineBreaks::CrLf, "一句话。"},
      {"empty", "", TextEncoding::Utf8, LineBreaks::CrLf, ""},
  };
}

// Decoding and then encoding with the format found must give back the exact bytes, marks and
// breaks included.
TEST(BatchTextFile, eachEncodingReadsAndWritesBackTheSameBytes) {
  for (const EncodingCase& c : encoding_cases()) {
    SCOPED_TRACE(c.name);
    const workspace::batch::DecodedTextFile decoded = workspace::batch::decode_text_file(c.bytes);
    ASSERT_TRUE(decoded.readable) << decoded.failure;
    EXPECT_EQ(decoded.format.encoding, c.encoding);
    EXPECT_EQ(decoded.format.line_breaks, c.breaks);
    // The decoded text keeps the file's own line breaks, which are changed only when the text is
    // written.
    EXPECT_EQ(decoded.text, u16(c.text_utf8));
    EXPECT_EQ(workspace::batch::encode_text_file(decoded.text, decoded.format), c.bytes);
  }
}

TEST(BatchTextFile, aRewrittenTextIsWrittenInTheSourcesEncodingAndLineBreaks) {
  // The service answers with CR LF; each file gets its own style and mark back.
  const std::u16string reply = u16("改写后的第一行。\r\n改写后的第二行。");
  struct Case {
    TextFileFormat format;
    std::string expected;
  };
  // The reply's CR LF becomes LF or CR, or stays, as each case asks; the mark is added only where
  // the format has one, and the GB18030 bytes come from the formula encoder.
  const std::vector<Case> cases = {
      {{TextEncoding::Utf8, LineBreaks::Lf}, "改写后的第一行。\n改写后的第二行。"},
      {{TextEncoding::Utf8WithBom, LineBreaks::CrLf}, "\xEF\xBB\xBF改写后的第一行。\r\n改写后的第二行。"},
      {{TextEncoding::Utf16LeWithBom, LineBreaks::Cr}, utf16_bytes(u"改写后的第一行。\r改写后的第二行。", false)},
      {{TextEncoding::Utf16BeWithBom, LineBreaks::CrLf}, utf16_bytes(u"改写后的第一行。\r\n改写后的第二行。", true)},
      {{TextEncoding::Gb18030, LineBreaks::Lf}, gb18030_bytes("改写后的第一行。\n改写后的第二行。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(workspace::batch::encoding_name(c.format.encoding));
    EXPECT_EQ(workspace::batch::encode_text_file(reply, c.format), c.expected);
  }
}

// The formula-only converter is checked in both directions on fixed bytes, and against the
// platform's decoder wherever that decoder picks GB18030.
TEST(BatchTextFile, gb18030WithoutThePlatformsTableReadsGbkAndCharactersBeyondTheBmp) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"GBK", "\xBC\xAA\xCF\xE9", u"吉祥"},
      {"beyond the BMP", "\xBC\xAA\x95\x34\xB2\x35", u"吉𠮷"},
      {"the first and the last", std::string("\x90\x30\x81\x30" "a" "\xE3\x32\x9A\x35"), u"\U00010000a\U0010FFFF"},
      {"ASCII", "plain\r\n", u"plain\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::u16string> text = workspace::batch::gb18030_to_utf16_without_table(c.bytes);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.text);
    EXPECT_EQ(workspace::batch::utf16_to_gb18030_without_table(c.text), c.bytes);
    // Where the platform has the table (ICU here, Windows itself), both agree.
    const workspace::batch::DecodedTextFile read = workspace::batch::decode_text_file(c.bytes);
    // The detector may name bytes such as plain ASCII some other encoding, so the comparison runs
    // only when it chose GB18030.
    if (read.format.encoding == TextEncoding::Gb18030) {
      EXPECT_EQ(read.text, c.text);
    }
  }
  // A four-byte sequence for a character inside the BMP (U+0080) needs the table.
  EXPECT_FALSE(workspace::batch::gb18030_to_utf16_without_table("\x81\x30\x81\x30").has_value());
  EXPECT_FALSE(workspace::batch::gb18030_to_utf16_without_table("\xE3\x32\x9A\x36").has_value());
}

// Each input must be refused, and its failure message must contain the given part.
TEST(BatchTextFile, bytesThatAreNoTextAreRefusedWithTheirReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason_part;
  };
  // The picture's header holds zero bytes, so it is refused for those rather than for its
  // signature; a UTF-8 or UTF-16 mark followed by bytes that do not fit it gets a reason that
  // names that encoding.
  const std::vector<Case> cases = {
      {"a zero byte", std::string("abc\0def", 7), "零字节"},
      {"a picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "零字节"},
      {"Latin-1 accents", "caf\xE9 au lait, na\xEFve d\xE9j\xE0 vu\n", "无法识别"},
      {"a lone GBK lead byte at the end", gb18030_bytes("春天") + "\xB4", "无法识别"},
      {"a UTF-8 mark before broken UTF-8", "\xEF\xBB\xBF\xE6\x98", "UTF-8"},
      {"a UTF-16 mark with an odd length", "\xFF\xFE\x41\x00\x42", "UTF-16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const workspace::batch::DecodedTextFile decoded = workspace::batch::decode_text_file(c.bytes);
    EXPECT_FALSE(decoded.readable);
    EXPECT_NE(decoded.failure.find(c.reason_part), std::string::npos) << decoded.failure;
  }
}

// Six copies of the article give the detector enough text; the same prose is named UTF-8 as it is
// and GB18030 after conversion.
TEST(BatchTextFile, theDetectorNamesLongerTextsInTheirEncoding) {
  std::string article;
  for (int i = 0; i < 6; ++i) article += kArticle;
  EXPECT_EQ(workspace::batch::detected_charset(article), "UTF-8");
  EXPECT_EQ(workspace::batch::detected_charset(gb18030_bytes(article)), "GB18030");
}

TEST(BatchOutputNames, theResultGoesBesideTheSourceOrIntoTheChosenFolder) {
  namespace fs = std::filesystem;
  struct Case {
    fs::path source, folder;
    int number;
    fs::path expected;
  };
  // The marker goes before the last extension only (a.b.txt keeps a.b), a name without an
  // extension gets .txt, an uppercase .TXT becomes .txt, number 1 adds no count, and a chosen
  // folder takes the place of the source's.
  const std::vector<Case> cases = {
      {u8"/d/文章.txt", {}, 1, u8"/d/文章_改写.txt"},
      {u8"/d/文章.txt", {}, 2, u8"/d/文章_改写(2).txt"},
      {u8"/d/a.b.txt", {}, 1, u8"/d/a.b_改写.txt"},
      {u8"/d/notes", {}, 1, u8"/d/notes_改写.txt"},
      {u8"/d/文章.TXT", u8"/out/结果", 3, u8"/out/结果/文章_改写(3).txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(workspace::batch::output_path(c.source, c.folder, c.number), c.expected) << c.expected;
  }
  // With numbers 2 and 3 taken and the unnumbered name free, the search still returns 4: it never
  // gives the unnumbered name and passes over each number the predicate reports taken.
  const std::set<fs::path> taken = {u8"/d/文章_改写(2).txt", u8"/d/文章_改写(3).txt"};
  EXPECT_EQ(workspace::batch::first_free_numbered_path(u8"/d/文章.txt", {},
                                                       [&](const fs::path& p) { return taken.count(p) > 0; }),
            fs::path(u8"/d/文章_改写(4).txt"));
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(BatchFilePreparation, eachFileGetsItsPartsAndCostOrAClearStateBeforeAnythingIsSent) {
  testsupport::TempFolder folder("batch-prepare");
  ASSERT_TRUE(folder.ok());
  // At three bytes a character, 9000 bytes is about 3000 characters, so the file must split into
  // two parts of at most 2000.
  std::string long_article;
  while (long_article.size() < 9000) long_article += std::string(kArticle) + "\n";  // 3 bytes a character
  struct Case {
    const char* name;
    std::string bytes;
    bool sendable;
    int parts;
    const char* message_part;
  };
  // Characters that cannot be sent block the file and are listed in its message; a file of only
  // spaces and breaks counts as empty, just like a file with no bytes.
  const std::vector<Case> cases = {
      {"short.txt", kArticle, true, 1, ""},
      {"long.txt", long_article, true, 2, ""},
      {"emoji.txt", std::string("今天很开心😀，吃了𠮷野家。\n"), false, 0, "2 个字符无法发送给服务器：😀 𠮷"},
      {"blank.txt", "  \r\n\r\n", false, 0, "空"},
      {"empty.txt", "", false, 0, "空"},
      {"binary.txt", std::string("\x01\x02\0\x03", 4), false, 0, "零字节"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(folder.path() / c.name, c.bytes);
    const workspace::batch::PreparedFile file =
        workspace::batch::prepare_file(folder.path() / c.name, "writer", {});
    // Only a sendable file starts Waiting; the others carry a state, a message and no parts.
    EXPECT_EQ(file.entry.state == workspace::batch::FileState::Waiting, c.sendable) << file.entry.message;
    EXPECT_EQ(static_cast<int>(file.parts.size()), c.parts);
    EXPECT_EQ(file.entry.part_count, c.parts);
    // An empty message_part matches any message, since find of an empty string returns 0.
    EXPECT_NE(file.entry.message.find(c.message_part), std::string::npos) << file.entry.message;
    std::string joined;
    for (const std::string& part : file.parts) {
      EXPECT_LE(text::char_count(part), 2000);
      joined += part;
    }
    // The request's text: the file's text with CR LF breaks, whole.
    if (c.sendable) {
      // The joined parts rebuild the whole text in GBK with CR LF breaks, so splitting drops and
      // adds nothing.
      EXPECT_EQ(joined, text::utf8_to_gbk(with_breaks(c.bytes, "\r\n")));
    }
  }
  // A path that does not exist still prepares, as a Failed entry.
  const workspace::batch::PreparedFile missing =
      workspace::batch::prepare_file(folder.path() / "gone.txt", "writer", {});
  EXPECT_EQ(missing.entry.state, workspace::batch::FileState::Failed);
}

TEST(BatchFilePreparation, theCostCountsOnePointPerStartedHundredCharactersOfEachRequest) {
  // One point per started hundred characters: 1 and 100 cost 1, 101 costs 2, 2000 costs 20.
  EXPECT_EQ(workspace::batch::request_points(1), 1);
  EXPECT_EQ(workspace::batch::request_points(100), 1);
  EXPECT_EQ(workspace::batch::request_points(101), 2);
  EXPECT_EQ(workspace::batch::request_points(2000), 20);
  // Each inner list holds one file's part lengths, and the empty file adds nothing: 2000 + 1500 +
  // 99 = 3599 characters, three requests, 20 + 15 + 1 points.
  const workspace::batch::BatchCost cost = workspace::batch::cost_of({{2000, 1500}, {99}, {}});
  EXPECT_EQ(cost.chars, 3599);
  EXPECT_EQ(cost.requests, 3);
  EXPECT_EQ(cost.points, 20 + 15 + 1);
}

}  // namespace

namespace {

TEST(BatchCaptions, theCostLineTheProgressLineAndTheOfferSayTheirFigures) {
  using workspace::batch::FileState;
  using workspace::batch::QueuedFile;
  // Builds a queued file holding only the figures the captions read.
  auto file = [](FileState state, long chars, long requests, long points) {
    QueuedFile f;
    f.state = state;
    f.chars_left = chars;
    f.requests_left = requests;
    f.points_left = points;
    return f;
  };
  const std::vector<QueuedFile> files = {file(FileState::Waiting, 4200, 3, 43), file(FileState::Working, 150, 1, 2),
                                         file(FileState::Done, 0, 0, 0), file(FileState::Failed, 0, 0, 0)};
  // Only the Waiting and Working files count as left: 4200 + 150 = 4350 characters, 3 + 1 = 4
  // requests, 43 + 2 = 45 points, while the total counts all four files.
  EXPECT_EQ(workspace::batch::summary_caption(files), "共 4 个文件，待改写 2 个、4350 字，需 4 次请求，约 45 积分（估算）");

  struct Case {
    long done, left;
    long long per_request_ms;
    const char* expected;
  };
  // The estimate is requests left times time per request: 5 × 1.2 s = 6 s, 50 × 1.9 s = 95 s = 1
  // min 35 s, 3000 × 2 s = 6000 s = 1 h 40 min; with no time measured yet, or nothing left, the
  // estimate is left out.
  const std::vector<Case> cases = {
      {0, 9, 0, "已完成 0 次请求，还剩 9 次"},
      {4, 5, 1200, "已完成 4 次请求，还剩 5 次，预计还需 6 秒"},
      {4, 50, 1900, "已完成 4 次请求，还剩 50 次，预计还需 1 分 35 秒"},
      {10, 3000, 2000, "已完成 10 次请求，还剩 3000 次，预计还需 1 小时 40 分"},
      {9, 0, 800, "已完成 9 次请求，还剩 0 次"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(workspace::batch::progress_caption(c.done, c.left, std::chrono::milliseconds(c.per_request_ms)),
              c.expected);
  }
  EXPECT_EQ(workspace::batch::unfinished_offer(7), "上次的批量改写还有 7 个文件未完成，是否继续？");
}

}  // namespace
