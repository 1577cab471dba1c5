// The release tool: a key it makes and a field it prints are accepted by the client's check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "shell/code_pages.h"
#include "support/temp_folder.h"
#include "updater/manifest.h"
#include "updater/update_signature.h"

namespace fs = std::filesystem;

namespace {

// The result of one tool run: exit_code stays -1 when the pipe cannot open or the tool does not
// exit normally, and output holds standard output only.
struct ToolRun {
  int exit_code = -1;
  std::string output;
};

ToolRun run_tool(const std::string& arguments) {
  ToolRun run;
  // The tool path is single-quoted so a space in it survives the shell, and arguments go in
  // verbatim, so callers quote their own paths; standard error is dropped so output holds only
  // what the tool prints.
  const std::string command = std::string("'") + SIGN_UPDATE_TOOL + "' " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  const int status = pclose(pipe);
  // pclose returns the wait status, and a death by signal maps to -1, which no expectation accepts
  // as success.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class SignUpdateTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    std::ofstream(folder_ / "program", std::ios::binary) << "the new program";
  }
  std::string path(const char* name) const { return "'" + (folder_ / name).string() + "'"; }
  testsupport::TempFolder temp_{"sign-update"};
  const fs::path folder_ = temp_.path();
};

TEST_F(SignUpdateTool, SignsAFieldTheClientAccepts) {
  const ToolRun keygen = run_tool("keygen " + path("key.pem"));
  ASSERT_EQ(keygen.exit_code, 0);
  // The first line keygen prints is the public key, and the private half goes to the named file.
  const std::string public_key = keygen.output.substr(0, keygen.output.find('\n'));
  struct stat info {};
  ASSERT_EQ(stat((folder_ / "key.pem").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "the private key is for its owner only";

  // With --gbk the tool prints a GBK-encoded manifest field, the form read_manifest parses.
  const ToolRun gbk = run_tool("sign --gbk " + path("key.pem") + " 2.4 " + path("program"));
  ASSERT_EQ(gbk.exit_code, 0);
  const std::string signature = updater::read_manifest(gbk.output).signature;
  const std::string digest = updater::sha256_hex("the new program");
  EXPECT_EQ(updater::check_update_signature(public_key, signature, "2.4", digest), updater::SignatureCheck::Valid);
  // The signature covers the version as well as the digest, so the same signature checked for 2.5
  // fails.
  EXPECT_EQ(updater::check_update_signature(public_key, signature, "2.5", digest), updater::SignatureCheck::Invalid);

  // Without --gbk the same field comes out as UTF-8 text.
  const ToolRun utf8 = run_tool("sign " + path("key.pem") + " 2.4 " + path("program"));
  EXPECT_EQ(utf8.output, text::gbk_to_utf8(gbk.output));
}

TEST_F(SignUpdateTool, RefusesToOverwriteAKeyAndReportsBadInput) {
  ASSERT_EQ(run_tool("keygen " + path("key.pem")).exit_code, 0);
  const std::string before = [&] {
    std::ifstream in(folder_ / "key.pem");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // A second keygen onto an existing key must fail and leave the file byte for byte as it was.
  EXPECT_NE(run_tool("keygen " + path("key.pem")).exit_code, 0);
  std::ifstream in(folder_ / "key.pem");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);

  EXPECT_NE(run_tool("sign " + path("program") + " 2.4 " + path("program")).exit_code, 0);  // not a key
  EXPECT_NE(run_tool("sign " + path("key.pem") + " 2.4 " + path("missing")).exit_code, 0);
  // Leaving out the version and program gives exit code 2; the other failures are only required to
  // be nonzero.
  EXPECT_EQ(run_tool("sign " + path("key.pem")).exit_code, 2);  // usage
}

}  // namespace
