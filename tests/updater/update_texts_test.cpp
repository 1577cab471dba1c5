// Manifest reading, the start-up decision, progress captions, signatures and script texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <chrono>
#include <limits>
#include <vector>

#include "shell/code_pages.h"
#include "support/temp_folder.h"
#include "test_files.h"
#include "updater/current_version.h"
#include "updater/manifest.h"
#include "updater/pipelined_digest.h"
#include "updater/progress_view.h"
#include "updater/swap_script.h"
#include "updater/update_decision.h"
#include "updater/update_ending.h"
#include "updater/update_messages.h"
#include "updater/update_signature.h"
#include "updater/version_order.h"
#include "web/base64.h"

namespace {

using shell::InstallKind;
using updater::DownloadProgress;
using updater::UpdateCheckDecision;
using text::gbk;

// Turns GBK text produced by the code under test back into UTF-8, so expectations can be written
// as ordinary literals in this file. `gbk` does the reverse for inputs.
std::string utf8(const std::string& gbk_text) { return text::gbk_to_utf8(gbk_text); }

// Base64 of 64 bytes: shaped like an Ed25519 signature, which is all the decision looks at.
const std::string kWellFormedSignature = web::base64_encode(std::string(64, '\x5a'));

// Each field is a GBK label followed by a value in 【】 brackets. Both texts below must give the
// same four values, so the order of fields does not matter, and text outside the brackets is
// skipped.
TEST(ManifestReading, ReadsEveryFieldInAnyOrderAndIgnoresOtherText) {
  const std::string ordered = gbk(
      "标题\r\n版本号：【2.4】\r\n更新内容：【第一行\r\n第二行】\r\n下载地址：【http://h/a.exe】\r\n签名：【c2ln】\r\n");
  // This text has no line breaks between some fields and puts loose text in between them, so each
  // label must be found by searching the text rather than read line by line.
  const std::string reversed = gbk(
      "签名：【c2ln】下载地址：【http://h/a.exe】\r\n说明文字\r\n更新内容：【第一行\r\n第二行】版本号：【2.4】");
  for (const std::string& text : {ordered, reversed}) {
    const auto manifest = updater::read_manifest(text);
    EXPECT_EQ(manifest.version, "2.4");
    // The CRLF inside the brackets survives, so the notes keep their own line breaks exactly as
    // written.
    EXPECT_EQ(utf8(manifest.notes), "第一行\r\n第二行");
    EXPECT_EQ(manifest.download_url, "http://h/a.exe");
    EXPECT_EQ(manifest.signature, "c2ln");
  }
}

// A field that is absent reads as an empty string rather than as an error, and the other fields
// are still read.
TEST(ManifestReading, MissingFieldsAndUtf8ManifestsReadAsEmpty) {
  const auto partial = updater::read_manifest(gbk("版本号：【2.4】"));
  EXPECT_EQ(partial.notes, "");
  EXPECT_EQ(partial.download_url, "");
  EXPECT_EQ(partial.signature, "");
  // The markers are GBK bytes: a manifest saved as UTF-8 matches none of them.
  EXPECT_EQ(updater::read_manifest("版本号：【2.4】").version, "");
  // The first closing bracket ends the value.
  EXPECT_EQ(updater::read_manifest(gbk("版本号：【2.4】】")).version, "2.4");
}

// `notes_to_show` keeps at most `kMaxShownNotesBytes` bytes and never splits a double-byte GBK
// character.
TEST(ManifestReading, TheWindowShowsAtMostFourKilobytesOfNotesCutBetweenCharacters) {
  EXPECT_EQ(updater::notes_to_show(gbk("短的说明")), gbk("短的说明"));
  // ASCII is one byte per character, so 5000 of them are cut at exactly the limit.
  EXPECT_EQ(updater::notes_to_show(std::string(5000, 'a')).size(), updater::kMaxShownNotesBytes);
  // A double-byte character that would straddle the limit is left out whole.
  const std::string straddling = std::string(updater::kMaxShownNotesBytes - 1, 'a') + gbk("中文");
  // With limit−1 single bytes in front, 中 would fill bytes limit−1 and limit. It is dropped whole,
  // leaving limit−1 bytes.
  EXPECT_EQ(updater::notes_to_show(straddling), std::string(updater::kMaxShownNotesBytes - 1, 'a'));
  // With limit−2 single bytes in front, 中 ends exactly at the limit and is kept, and 文 is dropped.
  const std::string fitting = std::string(updater::kMaxShownNotesBytes - 2, 'a') + gbk("中文");
  EXPECT_EQ(updater::notes_to_show(fitting), std::string(updater::kMaxShownNotesBytes - 2, 'a') + gbk("中"));
}

TEST(ManifestReading, AVersionAsLongAsTheManifestIsNamedCutInEveryMessage) {
  // The version is "2." followed by one double-byte character and then 60000 nines. The cut
  // therefore falls among the nines, and the cut version is exactly `kMaxShownNotesBytes` long.
  const std::string huge = "2." + gbk("版") + std::string(60000, '9');
  const struct {
    const char* what;
    std::string message;
    std::string tail;
  } cases[] = {
      {"the question", updater::update_question(huge), gbk("，是否更新？")},
      {"cannot verify", updater::messages::cannot_verify(huge), gbk("，但该更新没有有效的签名，无法验证，将继续使用当前版本。")},
      {"package manager", updater::messages::use_package_manager(huge),
       gbk("。本程序由系统的软件包管理器安装，请通过软件包管理器更新。")},
  };
  // Every case shares this GBK head, and each case's tail is fixed text that follows the version.
  const std::string head = gbk("软件版本已更新至：");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the version is shortened: head + limit + tail. The head and tail count in full.
    EXPECT_EQ(c.message.size(), head.size() + updater::kMaxShownNotesBytes + c.tail.size());
    // The first four version bytes are "2." plus the two-byte 版. This shows the cut keeps the
    // start of the version and leaves the double-byte character intact.
    EXPECT_EQ(c.message.substr(0, head.size() + 4), head + "2." + gbk("版"));
    EXPECT_EQ(c.message.substr(c.message.size() - c.tail.size()), c.tail) << "the question itself stays whole";
  }
  // A short version is not touched, so the whole sentence reads as usual.
  EXPECT_EQ(updater::update_question("2.4"), gbk("软件版本已更新至：2.4，是否更新？"));
}

// Every manifest here carries a well-formed signature and is checked online, as a portable copy,
// where the swap is possible. Only the version field decides the outcome, against the current
// version "2.3" pinned below.
TEST(UpdateDecision, OffersOnlyANewerWellFormedVersion) {
  struct Case {
    std::string version_field;
    UpdateCheckDecision expected;
  };
  // Appended after each version field, so the signature check never decides an outcome in this
  // table.
  const std::string signed_field = gbk("签名：【") + kWellFormedSignature + gbk("】");
  // "2.3.0" equals "2.3", so there is nothing to offer. "2.30" is newer because 30 > 3 as a
  // number. A trailing space, a "v", an empty part, 33 digits, an empty value, no version field or
  // an empty text all give ManifestUnavailable instead of a comparison.
  const Case cases[] = {
      {gbk("版本号：【2.3】"), UpdateCheckDecision::ShowSignIn},
      {gbk("版本号：【2.3.0】"), UpdateCheckDecision::ShowSignIn},
      {gbk("版本号：【2.30】"), UpdateCheckDecision::AskToUpdate},
      {gbk("版本号：【2.4】"), UpdateCheckDecision::AskToUpdate},
      {gbk("版本号：【10.0】"), UpdateCheckDecision::AskToUpdate},
      {gbk("版本号：【2.3.1】"), UpdateCheckDecision::AskToUpdate},
      {gbk("版本号：【2.2】"), UpdateCheckDecision::ShowSignIn},    // older: no downgrade
      {gbk("版本号：【1.99】"), UpdateCheckDecision::ShowSignIn},
      {gbk("版本号：【2.3 】"), UpdateCheckDecision::ManifestUnavailable},
      {gbk("版本号：【v2.4】"), UpdateCheckDecision::ManifestUnavailable},
      {gbk("版本号：【2..4】"), UpdateCheckDecision::ManifestUnavailable},
      {gbk("版本号：【") + std::string(33, '9') + gbk("】"), UpdateCheckDecision::ManifestUnavailable},
      {gbk("版本号：【】"), UpdateCheckDecision::ManifestUnavailable},
      {gbk("更新内容：【无版本】"), UpdateCheckDecision::ManifestUnavailable},
      {"", UpdateCheckDecision::ManifestUnavailable},
  };
  for (const Case& c : cases) {
    const auto manifest = updater::read_manifest(c.version_field + signed_field);
    // The second argument is true here. The later arguments are the install kind and whether the
    // swap script can be written.
    EXPECT_EQ(updater::decide_update(manifest, true, InstallKind::Portable, true), c.expected) << utf8(c.version_field);
    // With the second argument false, every case gives Offline, even a manifest with no usable
    // version. Offline therefore outranks every other outcome.
    EXPECT_EQ(updater::decide_update(manifest, false, InstallKind::Portable, true), UpdateCheckDecision::Offline);
  }
  // The table above depends on this value. If the current version changes, the expected outcomes
  // shift.
  EXPECT_STREQ(updater::current_version(), "2.3");
  EXPECT_EQ(utf8(updater::update_question("2.4")), "软件版本已更新至：2.4，是否更新？");
}

// The question is asked only when "Yes" can lead somewhere: a portable copy, a signature
// that could verify, and a place the replacement script can carry. Otherwise the user is told
// why and the program goes on as it is.
TEST(UpdateDecision, AsksOnlyWhenThisCopyCanVerifyAndInstallTheUpdate) {
  // `swap_possible` defaults to true, so only the rows about the program's folder set it.
  struct Case {
    const char* what;
    std::string manifest;
    InstallKind install;
    UpdateCheckDecision expected;
    bool swap_possible = true;
  };
  const std::string newer = gbk("版本号：【2.4】");
  const std::string same = gbk("版本号：【2.3】");
  // Wraps a value in the signature field's GBK label and brackets.
  auto signature = [](const std::string& value) { return gbk("签名：【") + value + gbk("】"); };
  // The rows fix an order of precedence. An unusable version, or one that is not newer, comes
  // first. Then comes package management, then the signature, and last the swap. For example, an
  // unsigned package-managed copy is told to use the package manager, and an unsigned copy in a
  // bad folder is told the update cannot be verified.
  const Case cases[] = {
      {"signed, portable", newer + signature(kWellFormedSignature), InstallKind::Portable,
       UpdateCheckDecision::AskToUpdate},
      {"no signature field", newer, InstallKind::Portable, UpdateCheckDecision::CannotVerify},
      {"empty signature", newer + signature(""), InstallKind::Portable, UpdateCheckDecision::CannotVerify},
      {"not Base64", newer + signature(std::string(87, '!') + "="), InstallKind::Portable,
       UpdateCheckDecision::CannotVerify},
      {"63 bytes", newer + signature(web::base64_encode(std::string(63, 'x'))), InstallKind::Portable,
       UpdateCheckDecision::CannotVerify},
      {"65 bytes", newer + signature(web::base64_encode(std::string(65, 'x'))), InstallKind::Portable,
       UpdateCheckDecision::CannotVerify},
      {"signed, package-managed", newer + signature(kWellFormedSignature), InstallKind::PackageManaged,
       UpdateCheckDecision::UsePackageManager},
      {"unsigned, package-managed", newer, InstallKind::PackageManaged, UpdateCheckDecision::UsePackageManager},
      {"same version unsigned", same, InstallKind::Portable, UpdateCheckDecision::ShowSignIn},
      {"same version, package-managed", same, InstallKind::PackageManaged, UpdateCheckDecision::ShowSignIn},
      {"no version, package-managed", signature(kWellFormedSignature), InstallKind::PackageManaged,
       UpdateCheckDecision::ManifestUnavailable},
      {"signed, portable, place the swap cannot carry", newer + signature(kWellFormedSignature),
       InstallKind::Portable, UpdateCheckDecision::CannotSwapHere, false},
      {"unsigned, place the swap cannot carry", newer, InstallKind::Portable, UpdateCheckDecision::CannotVerify, false},
      {"package-managed, place the swap cannot carry", newer + signature(kWellFormedSignature),
       InstallKind::PackageManaged, UpdateCheckDecision::UsePackageManager, false},
      {"same version, place the swap cannot carry", same + signature(kWellFormedSignature), InstallKind::Portable,
       UpdateCheckDecision::ShowSignIn, false},
  };
  for (const Case& c : cases) {
    const auto manifest = updater::read_manifest(c.manifest);
    EXPECT_EQ(updater::decide_update(manifest, true, c.install, c.swap_possible), c.expected) << c.what;
    // Offline still wins over every row, including the package-managed and bad-folder rows.
    EXPECT_EQ(updater::decide_update(manifest, false, c.install, c.swap_possible), UpdateCheckDecision::Offline)
        << c.what;
  }
  // These are the sentences the user sees for the three outcomes that do not ask the question.
  EXPECT_EQ(utf8(updater::messages::cannot_swap_here()),
            "程序所在文件夹的名称或长度使自动更新无法进行，请将程序移到其他文件夹后再更新。");
  EXPECT_EQ(utf8(updater::messages::cannot_verify("2.4")),
            "软件版本已更新至：2.4，但该更新没有有效的签名，无法验证，将继续使用当前版本。");
  EXPECT_EQ(utf8(updater::messages::use_package_manager("2.4")),
            "软件版本已更新至：2.4。本程序由系统的软件包管理器安装，请通过软件包管理器更新。");
}

// `compare_versions` returns −1, 0 or 1 by comparing the dot-separated numbers from left to right.
TEST(VersionOrder, ComparesDottedNumbersPartByPart) {
  const struct {
    const char* a;
    const char* b;
    // Missing trailing parts count as zero ("1.0" equals "1"). Leading zeros are ignored. Parts
    // compare as numbers, so 10 > 9. The twenty-digit parts exceed the 64-bit integer range and
    // must still compare.
    int order;
  } cases[] = {
      {"2.3", "2.3", 0},       {"2.3", "2.3.0", 0},  {"02.3", "2.3", 0},     {"2.10", "2.9", 1},
      {"2.3", "2.4", -1},      {"3", "2.99", 1},     {"2.3.1", "2.3", 1},    {"1.0", "1", 0},
      {"99999999999999999999.1", "99999999999999999999.0", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(updater::compare_versions(c.a, c.b), c.order) << c.a << " " << c.b;
    // Swapping the operands must flip the sign, so no pair depends on argument order.
    EXPECT_EQ(updater::compare_versions(c.b, c.a), -c.order) << c.b << " " << c.a;
  }
  // An empty text, an empty part, a non-digit character, a leading space or a comma each make a
  // version ill-formed.
  for (const char* bad : {"", ".", "2.", ".2", "2..3", "2.3a", " 2.3", "2,3"}) {
    EXPECT_FALSE(updater::is_well_formed_version(bad)) << bad;
  }
  // 32 characters are accepted and 33 are refused. This matches the 33-nine row that gives
  // ManifestUnavailable in the decision test.
  EXPECT_TRUE(updater::is_well_formed_version(std::string(32, '1')));
  EXPECT_FALSE(updater::is_well_formed_version(std::string(33, '1')));
}

// The `DownloadProgress` values here are the total, the bytes received, the milliseconds elapsed
// and the bytes read in that time.
TEST(ProgressView, BarPercentSizeAndSpeedFollowTheBytesReceived) {
  // A 25000-byte body read in chunks of 10240: the last call ends the bar and the percentage.
  const auto last = updater::progress_view(DownloadProgress{25000, 25000, 500, 25000});
  // The bar counts in hundredths of a percent: 25000 of 25000 gives 10000.
  EXPECT_EQ(last.bar_position, 10000);
  EXPECT_EQ(utf8(last.percent_caption), "已完成：100%");
  // The size caption shows megabytes of 1048576 bytes to two places: 25000 bytes is 0.0238, which
  // shows as 0.02.
  EXPECT_EQ(utf8(last.size_caption), "0.02MB");

  // 1572864 / 1048576 = 1.5, shown without a trailing zero.
  EXPECT_EQ(utf8(updater::progress_view(DownloadProgress{1572864, 0, 10, 0}).size_caption), "1.5MB");
  // 51200 bytes is 50 KB of 1024 bytes, and over 1000 ms that is 50 KB per second.
  EXPECT_EQ(utf8(updater::progress_view(DownloadProgress{0, 0, 1000, 51200}).speed_caption), "50KB/秒");

  const auto third = updater::progress_view(DownloadProgress{3, 1, 10, 1});
  // 1 of 3 bytes is 3333.3 hundredths, which shows as 3333 on the bar and 33% in the caption.
  EXPECT_EQ(third.bar_position, 3333);
  EXPECT_EQ(utf8(third.percent_caption), "已完成：33%");
  // A positive total means the bar shows real progress instead of running busy.
  EXPECT_FALSE(third.busy);
}

TEST(ProgressView, RoundsHalvesAwayFromZeroAndPrintsNoTrailingZeros) {
  // 1 of 8 bytes is 12.5 %, which rounds up to 13.
  EXPECT_EQ(utf8(updater::progress_view(DownloadProgress{8, 1, 10, 1}).percent_caption), "已完成：13%");
  // 3 MB exactly prints without a decimal point.
  EXPECT_EQ(utf8(updater::progress_view(DownloadProgress{3 * 1048576, 0, 10, 0}).size_caption), "3MB");
  // 1024 bytes in 3 ms: 333.333... KB/s to two places.
  EXPECT_EQ(utf8(updater::progress_view(DownloadProgress{0, 0, 3, 1024}).speed_caption), "333.33KB/秒");
}

TEST(ProgressView, WithoutATotalRunsABusyBarAndShowsTheBytesReceived) {
  // The total is 0, so no percentage can be computed. The percent caption shows the bytes received
  // instead: 1310720 / 1048576 = 1.25 MB. The speed is 1280 KB in 100 ms, which is 12800 KB per
  // second.
  const auto view = updater::progress_view(DownloadProgress{0, 1310720, 100, 1310720});
  EXPECT_TRUE(view.busy);
  EXPECT_EQ(view.bar_position, 0);
  EXPECT_EQ(utf8(view.percent_caption), "已完成：1.25MB");
  EXPECT_EQ(utf8(view.speed_caption), "12800KB/秒");
}

// The bar is held to 0–10000 whatever the values. Half of the largest total giving 5000 shows the
// position is worked out without overflowing. A count above the total gives 10000, a negative
// count gives 0, and a total of zero or less runs busy at 0.
TEST(ProgressView, BarStaysWithinItsRangeForExtremeTotalsAndCounts) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  constexpr long long kMin = std::numeric_limits<long long>::min();
  struct Case {
    const char* what;
    long long total, done;
    bool busy;
    int bar;
  };
  const std::vector<Case> cases = {
      {"huge total, all of it", kMax, kMax, false, 10000},
      {"huge total, half of it", kMax, kMax / 2, false, 5000},
      {"huge total, nothing yet", kMax, 0, false, 0},
      {"huge total, one byte", kMax, 1, false, 0},
      {"more bytes than the total", 100, 250, false, 10000},
      {"far more bytes than a one-byte total", 1, kMax, false, 10000},
      {"a count below zero", 100, -5, false, 0},
      {"the lowest count", 1, kMin, false, 0},
      {"zero total", 0, kMax, true, 0},
      {"negative total", -1, 100, true, 0},
      {"lowest total", kMin, kMin, true, 0},
  };
  for (const auto& c : cases) {
    // The time and speed bytes are fixed at 10 ms and 0, so only the total and the count vary
    // between rows.
    const auto view = updater::progress_view(DownloadProgress{c.total, c.done, 10, 0});
    EXPECT_EQ(view.busy, c.busy) << c.what;
    EXPECT_EQ(view.bar_position, c.bar) << c.what;
    // Even the extreme rows produce readable captions, never empty ones.
    EXPECT_FALSE(view.percent_caption.empty()) << c.what;
    EXPECT_FALSE(view.size_caption.empty()) << c.what;
  }
}

TEST(ProgressView, CountdownCaptions) {
  // The number of seconds goes straight into the sentence, with no plural form.
  EXPECT_EQ(utf8(updater::countdown_caption(3)), "更新完毕，等待3秒自动运行新版本……");
  EXPECT_EQ(utf8(updater::countdown_caption(1)), "更新完毕，等待1秒自动运行新版本……");
}

// `count_down` takes a callback that shows a caption and a callback that waits. The test records
// both and never sleeps.
TEST(UpdateEnding, CountsDownThreeSecondsOneSecondApart) {
  std::vector<std::string> shown;
  std::vector<long long> waits;
  updater::count_down([&](const std::string& caption) { shown.push_back(utf8(caption)); },
                      [&](std::chrono::milliseconds pause) { waits.push_back(pause.count()); });
  EXPECT_EQ(shown, (std::vector<std::string>{"更新完毕，等待3秒自动运行新版本……", "更新完毕，等待2秒自动运行新版本……",
                                             "更新完毕，等待1秒自动运行新版本……"}));
  // Three captions count down from 3 to 1, with three waits of 1000 ms.
  EXPECT_EQ(waits, (std::vector<long long>{1000, 1000, 1000}));
}

// Test files are written readable and writable by their owner only.
constexpr auto kPrivate = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// `start_installer` is given the digest the download had when it was checked. If the file no
// longer matches, it removes the download, writes no script, and reports that the update was
// cancelled.
TEST(UpdateEnding, ADownloadThatChangedAfterItsCheckIsRemovedAndNothingStarts) {
  testsupport::TempFolder folder;
  const std::string download = folder.file(updater::kDownloadFileName);
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"other bytes", [&] { testsupport::write_file(download, "tampered", kPrivate); }},
      {"gone", [&] { std::filesystem::remove(download); }},
#if !defined(_WIN32)  // links need a privilege on Windows
      {"a link to the verified bytes elsewhere", [&] {
         // The symlink points at bytes that would pass the digest. Refusal here shows the check
         // does not follow a link put in the download's place.
         testsupport::write_file(folder.file("elsewhere"), "verified program", kPrivate);
         std::filesystem::remove(download);
         std::filesystem::create_symlink(folder.file("elsewhere"), download);
       }},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from the verified bytes, because the previous case removed the
    // download.
    testsupport::write_file(download, "verified program", kPrivate);
    c.change();
    const updater::InstallerStart start =
        updater::start_installer(folder.path().string(), "app", 1, updater::sha256_hex("verified program"));
    EXPECT_FALSE(start.started);
    EXPECT_EQ(utf8(start.message), "更新文件在安装前被改动，已取消更新。");
    // `symlink_status` looks at the entry itself, so this passes only if the link was removed as
    // well, not just what it pointed to.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(download)));
    EXPECT_FALSE(std::filesystem::exists(folder.file(updater::kShellScriptName)));
  }
}

// `remove_update_leftovers` deletes the download and both scripts. If the program is missing but
// "app.bak" exists, it restores the program from that copy.
TEST(UpdateEnding, LeftoversOfAnEarlierUpdateAreRemovedAndAMissingProgramPutBack) {
  testsupport::TempFolder folder;
  for (const char* name : {updater::kDownloadFileName, updater::kShellScriptName, updater::kBatchScriptName}) {
    testsupport::write_file(folder.file(name), "left", kPrivate);
  }
  testsupport::write_file(folder.file("app.bak"), "old program", kPrivate);
  updater::remove_update_leftovers(folder.path().string(), "app");
  // The program was missing, so the kept copy's bytes now sit under the program's name.
  EXPECT_EQ(testsupport::read_all(folder.file("app")), "old program");
  for (const char* name : {updater::kDownloadFileName, updater::kShellScriptName, updater::kBatchScriptName, "app.bak"}) {
    EXPECT_FALSE(std::filesystem::exists(folder.file(name))) << name;
  }
  // With the program in place, a kept copy simply goes.
  testsupport::write_file(folder.file("app.bak"), "older", kPrivate);
  updater::remove_update_leftovers(folder.path().string(), "app");
  EXPECT_EQ(testsupport::read_all(folder.file("app")), "old program");
  EXPECT_FALSE(std::filesystem::exists(folder.file("app.bak")));
}

// The signed text is built from both the version and the file digest, so a signature holds only
// for that exact pair.
TEST(UpdateSignature, VerifiesOnlyTheSignedVersionAndDigest) {
  const auto key = updater::generate_signing_key();
  ASSERT_TRUE(key.has_value());
  const std::string digest = updater::sha256_hex("new program");
  const auto signature = updater::sign_text(key->private_pem, updater::signed_update_text("2.4", digest));
  ASSERT_TRUE(signature.has_value());

  using updater::SignatureCheck;
  EXPECT_EQ(updater::check_update_signature(key->public_base64, *signature, "2.4", digest), SignatureCheck::Valid);
  // The same file offered as another version, or another file as this version.
  EXPECT_EQ(updater::check_update_signature(key->public_base64, *signature, "2.5", digest), SignatureCheck::Invalid);
  EXPECT_EQ(updater::check_update_signature(key->public_base64, *signature, "2.4",
                                            updater::sha256_hex("new programme")),
            SignatureCheck::Invalid);
  // Another key, garbage, a truncated signature, no signature.
  const auto other = updater::generate_signing_key();
  EXPECT_EQ(updater::check_update_signature(other->public_base64, *signature, "2.4", digest), SignatureCheck::Invalid);
  EXPECT_EQ(updater::check_update_signature(key->public_base64, "not*base64", "2.4", digest), SignatureCheck::Invalid);
  // Dropping four Base64 characters removes one whole group. The rest still decodes, but it is
  // three bytes short and must fail.
  EXPECT_EQ(updater::check_update_signature(key->public_base64, signature->substr(4), "2.4", digest),
            SignatureCheck::Invalid);
  // An empty public key makes the check Invalid, not Missing.
  EXPECT_EQ(updater::check_update_signature("", *signature, "2.4", digest), SignatureCheck::Invalid);
  // Only an empty signature gives Missing, which keeps "unsigned" apart from "signed but wrong".
  EXPECT_EQ(updater::check_update_signature(key->public_base64, "", "2.4", digest), SignatureCheck::Missing);
}

// Chunks are filled in a slot from `slot_to_fill` and handed over with `publish(size)`.
// `finish_hex` gives the digest of everything published, in order.
TEST(UpdateSignature, PipelinedDigestEqualsTheDigestOfTheWholeStream) {
  // Far more chunks than ring slots, of uneven sizes, so the ring wraps many times.
  std::string whole;
  updater::PipelinedSha256 pipeline(4096);
  for (int i = 0; i < 1000; ++i) {
    // The sizes run from 1 to `chunk_bytes()`: i = 0 gives 1 and i = 1 gives 132. Many chunks are
    // neither empty nor full.
    const size_t size = 1 + (static_cast<size_t>(i) * 131) % pipeline.chunk_bytes();
    char* slot = pipeline.slot_to_fill();
    for (size_t j = 0; j < size; ++j) slot[j] = static_cast<char>(i + j);
    // The bytes are copied out before `publish`, since the slot may be handed out again
    // afterwards.
    whole.append(slot, size);
    pipeline.publish(size);
  }
  EXPECT_EQ(pipeline.finish_hex(), updater::sha256_hex(whole));
  // A pipeline that was given no chunks gives the digest of the empty string.
  EXPECT_EQ(updater::PipelinedSha256(16).finish_hex(), updater::sha256_hex(""));
}

TEST(UpdateSignature, DigestMatchesKnownValues) {
  // The digest is standard SHA-256 written as 64 lowercase hex digits.
  EXPECT_EQ(updater::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(updater::sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// The third argument is the process number given to `kill`. Names are single-quoted, so a space or
// an apostrophe cannot break the script.
TEST(SwapScriptText, ShellScriptQuotesNamesAndReplacesTheProgramByOneRename) {
  const std::string script = updater::shell_swap_script("/tmp/a b", "it's app", 99);
  EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
  // If the script cannot enter the folder it stops, so the later names are never resolved
  // somewhere else.
  EXPECT_NE(script.find("cd '/tmp/a b' || exit 1\n"), std::string::npos);
  EXPECT_NE(script.find("kill -KILL 99 "), std::string::npos);
  // The old program is kept by a hard link under ".bak", so the original name always points at a
  // whole file.
  EXPECT_NE(script.find("ln './it'\\''s app' './it'\\''s app.bak'"), std::string::npos);
  // One `mv -f` renames the checked download over the program, replacing it in a single step.
  EXPECT_NE(script.find("mv -f './update.exe.tmp' './it'\\''s app'"), std::string::npos);
  // The program file itself is never renamed away.
  EXPECT_EQ(script.find("mv -f './it'\\''s app' "), std::string::npos);
  // A single quote becomes '\'' : it closes the quoting, adds an escaped quote, and opens the
  // quoting again.
  EXPECT_EQ(updater::shell_quote("a'b"), "'a'\\''b'");
}

}  // namespace
