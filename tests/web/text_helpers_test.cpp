// Header name and value of a line, and the text in front of a marker.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "shell/code_pages.h"
#include "web/web_request.h"

namespace {

TEST(HeaderNameAndValue, SplitAtTheFirstColonAndTrimSpacesOnly) {
  // The same two bytes stand for one full-width space in front of the name, around the colon and
  // before the value.
  const std::string full_width_space = "\xA1\xA1";
  // Each case holds a description, the line, the expected name and the expected value.
  const std::vector<std::tuple<const char*, std::string, std::string, std::string>> cases = {
      {"plain", "Accept: */*", "Accept", "*/*"},
      {"no colon", "Accept */*", "", ""},
      {"empty", "", "", ""},
      {"colon first", ": value", "", "value"},
      {"first colon wins", "Referer: http://h:8/x", "Referer", "http://h:8/x"},
      {"spaces around", "  Name  :  v  ", "Name", "v"},
      {"tabs stay", "\tName:\tv\t", "\tName", "\tv\t"},
      {"full-width spaces trimmed", full_width_space + "N" + full_width_space + ":" + full_width_space + "v",
       "N", "v"},
      {"empty value", "X-Empty:", "X-Empty", ""},
  };
  // Tabs are never trimmed, only ordinary and full-width spaces; with no colon at all both parts
  // come back empty.
  for (const auto& [what, line, name, value] : cases) {
    EXPECT_EQ(web::header_name(line), name) << what;
    EXPECT_EQ(web::header_value(line), value) << what;
  }
}

TEST(TextBefore, TextInFrontOfTheFirstMarkerAtOrAfterStart) {
  const std::string gbk = text::gbk("中文");  // D6 D0 CE C4: "\xD0\xCE" spans two characters
  // Each case holds a description, the text, the marker, the start, whether case is ignored, and
  // the expected text.
  const std::vector<std::tuple<const char*, std::string, std::string, long, bool, std::string>> cases = {
      {"found", "Set-Cookie: a=1", ": ", 0, false, "Set-Cookie"},
      {"not found", "Set-Cookie:a=1", ": ", 0, false, ""},
      {"marker at start", ": x", ": ", 0, false, ""},
      {"start skips earlier marker", "a;b;c", ";", 3, false, "a;b"},
      {"start of 0 or below is 1", "a;b", ";", -7, false, "a"},
      {"start beyond text", "a;b", ";", 10, false, ""},
      {"case ignored", "abcXdef", "x", 0, true, "abc"},
      {"case kept by default", "abcXdef", "x", 0, false, ""},
      {"no match on a second byte", gbk + "!", "\xD0\xCE", 0, false, ""},
      {"match on a whole character", "ab" + gbk, gbk.substr(2, 2), 0, false, "ab" + gbk.substr(0, 2)},
  };
  // The start counts from 1: in "a;b;c", start 3 is "b", so the first ";" at or after it is the
  // second one and "a;b" is returned. A start of 0 or below counts as 1, and a missing marker or a
  // start past the end gives "".
  for (const auto& [what, text, marker, start, ignore_case, expected] : cases)
    EXPECT_EQ(web::text_before(text, marker, start, ignore_case), expected) << what;
}

}  // namespace
