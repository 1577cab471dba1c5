// Byte-text conventions shared by every part of the client.
//
// Text is GBK bytes in std::string. Positions are 1-based byte positions; a search that
// finds nothing gives -1. Searches, replacements and splits step over double-byte
// characters (shell/gbk_chars.h), so a match never begins on the second byte of one.
// Ignoring case folds the ASCII letters only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

// First occurrence of `needle` at or after byte position `start` (1-based; below 1 counts
// as 1). Returns its 1-based position or -1. An empty needle is never found.
long find(std::string_view haystack, std::string_view needle, long start = 1, bool ignore_case = false);

bool contains(std::string_view haystack, std::string_view needle, bool ignore_case = false);

// Replaces every occurrence, scanning left to right without rescanning replaced text.
std::string replace_all(std::string_view subject, std::string_view from, std::string_view to,
                        bool ignore_case = false);

// Empty text: no items. An empty part before the first or between two separators is an
// item; an empty part after the last separator is not.
std::vector<std::string> split(std::string_view subject, std::string_view separator);

// Removes ASCII spaces and GBK full-width spaces (A1 A1) at both ends; tabs and line
// breaks stay.
std::string trim(std::string_view subject);

// Bytes become text up to their first zero byte.
std::string bytes_to_text(std::string_view bytes);

// ASCII-only lower casing that passes the second byte of a double-byte character unchanged.
std::string ascii_lower(std::string_view subject);

// "%.13g" of the value.
std::string number_text(double value);

// Rounds to `decimals` places, halves away from zero.
double round_half_away(double value, int decimals = 0);

}  // namespace text
