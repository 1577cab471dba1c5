// Which program names and folders the replacement script can carry, and the batch text it
// gets for each form of expansion. Plain code, run on Linux and under Wine; the batch swap
// test under Wine runs these forms for real.
#include <gtest/gtest.h>

#include <string>

#include "updater/swap_names.h"
#include "updater/swap_script.h"

namespace {

using updater::BatchNameForm;

const char* form_name(BatchNameForm form) {
  switch (form) {
    case BatchNameForm::DelayedExpansion: return "delayed";
    case BatchNameForm::PlainExpansion: return "plain";
    case BatchNameForm::ListedVariable: return "listed";
    case BatchNameForm::None: break;
  }
  return "none";
}

TEST(BatchNameForm, NoNameHoldsACharacterItsOwnFormWouldReadAgain) {
  struct Case {
    std::u16string name;
    BatchNameForm expected;
  };
  const Case cases[] = {
      {u"app.exe", BatchNameForm::DelayedExpansion},
      {u"改写助手.exe", BatchNameForm::DelayedExpansion},
      {u"한국어 프로그램.exe", BatchNameForm::DelayedExpansion},
      {u"rewrite 100%.exe", BatchNameForm::DelayedExpansion},
      {u"x&y^(1) %PATH%.exe", BatchNameForm::DelayedExpansion},
      {u"hi!.exe", BatchNameForm::PlainExpansion},
      {u"!REWRITE_SWAP_PROGRAM!.exe", BatchNameForm::PlainExpansion},
      {u"한국어!.exe", BatchNameForm::PlainExpansion},
      {u"=a!.exe", BatchNameForm::PlainExpansion},
      {u"50%!.exe", BatchNameForm::ListedVariable},
      {u"q%PATH%!x&y^(1).exe", BatchNameForm::ListedVariable},
      {u"x%ay!%b.exe", BatchNameForm::ListedVariable},  // the loop's variables are upper case
      {u"a=b%!.exe", BatchNameForm::ListedVariable},
      {u"한국어%!.exe", BatchNameForm::None},  // the listing passes through the console's code page
      {u"改写%!.exe", BatchNameForm::None},
      {u"=a%!.exe", BatchNameForm::None},   // a leading "=" is taken as a delimiter
      {u"x%Ay!.exe", BatchNameForm::None},  // "%A" is the loop's own variable
      {u"x%By!.exe", BatchNameForm::None},
      {u"x%~nAy!.exe", BatchNameForm::None},
      {u"", BatchNameForm::None},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(form_name(updater::batch_name_form(c.name)), form_name(c.expected))
        << std::string(c.name.begin(), c.name.end());
  }
}

// The longest file the script touches is "update.exe.tmp" (14) or the program's ".bak" copy,
// whichever is longer; with the separator it must stay within 259 units.
TEST(BatchSwapPossible, EveryPathTheScriptTouchesStaysWithinMaxPath) {
  struct Case {
    std::size_t folder_length;
    std::u16string program;
    bool expected;
  };
  const Case cases[] = {
      {244, u"改写助手.exe", true},   // 244 + 1 + 14 = 259: the download is the longest
      {245, u"改写助手.exe", false},  // 260
      {238, u"0123456789ab.exe", true},   // 238 + 1 + 16 + 4 = 259: the copy is the longest
      {239, u"0123456789ab.exe", false},
      {20, u"hi!.exe", true},
      {20, u"한국어%!.exe", false},  // a name no form carries, whatever the folder
  };
  for (const Case& c : cases) {
    std::u16string folder = u"C:\\";
    folder.resize(c.folder_length, u'a');
    EXPECT_EQ(updater::batch_swap_possible(folder, c.program), c.expected) << c.folder_length;
  }
  // A folder given with its closing separator (a drive's root) takes no second one.
  EXPECT_TRUE(updater::batch_swap_possible(u"C:\\", u"app.exe"));
  EXPECT_TRUE(updater::batch_swap_possible(std::u16string(244, u'a') + u"\\", u"app.exe"));
  EXPECT_FALSE(updater::batch_swap_possible(std::u16string(245, u'a'), u"app.exe"));
  EXPECT_FALSE(updater::batch_swap_possible(u"", u"app.exe"));
}

TEST(ShellSwapPossible, AnyNameWithinPathMaxAndNameMax) {
  EXPECT_TRUE(updater::shell_swap_possible("/opt/a b/'q'", "it's 100%!.bin"));
  EXPECT_TRUE(updater::shell_swap_possible(std::string(4095 - 1 - 14, 'a'), "app"));
  EXPECT_FALSE(updater::shell_swap_possible(std::string(4095 - 14, 'a'), "app"));
  EXPECT_TRUE(updater::shell_swap_possible("/opt", std::string(251, 'p')));
  EXPECT_FALSE(updater::shell_swap_possible("/opt", std::string(252, 'p')));  // its ".bak" copy exceeds NAME_MAX
  EXPECT_FALSE(updater::shell_swap_possible("/opt", ""));
}

// The lines that name the program, per form; everything else is the same in each.
TEST(SwapScriptText, BatchScriptEndsOnlyThisProcessAndNamesTheProgramInItsForm) {
  struct Case {
    BatchNameForm form;
    std::string setlocal;
    std::string line_start;
    std::string name;
  };
  const std::string listed = "for /f \"tokens=1* delims==\" %%A in ('set REWRITE_SWAP_PROGRAM') do "
                             "if \"%%A\"==\"REWRITE_SWAP_PROGRAM\" ";
  const Case cases[] = {
      {BatchNameForm::DelayedExpansion, "setlocal EnableDelayedExpansion", "", "!REWRITE_SWAP_PROGRAM!"},
      {BatchNameForm::PlainExpansion, "setlocal DisableDelayedExpansion", "", "%REWRITE_SWAP_PROGRAM%"},
      {BatchNameForm::ListedVariable, "setlocal DisableDelayedExpansion", listed, "%%B"},
  };
  for (const Case& c : cases) {
    const std::string& n = c.name;
    const std::string& at = c.line_start;
    EXPECT_EQ(updater::batch_swap_script(4242, c.form),
              "@echo off\r\n" + c.setlocal +
                  "\r\n"
                  "taskkill /f /pid 4242\r\n"
                  "set n=0\r\n"
                  ":wait\r\n"
                  "tasklist /fi \"PID eq 4242\" 2>nul | find \" 4242 \" >nul || goto gone\r\n"
                  "set /a n+=1\r\n"
                  "if %n% lss 10 (ping -n 2 127.0.0.1 >nul & goto wait)\r\n"
                  ":gone\r\n" +
                  at + "copy /y \"" + n + "\" \"" + n + ".bak\" >nul\r\n" +
                  at + "if exist \"update.exe.tmp\" move /y \"update.exe.tmp\" \"" + n + "\" >nul\r\n" +
                  at + "if exist \"" + n + "\" start \"\" \"" + n + "\"\r\n" +
                  at + "if exist \"" + n + "\" if exist \"" + n + ".bak\" del \"" + n + ".bak\"\r\n" +
                  "del \"%~nx0\"\r\n"
                  "exit")
        << form_name(c.form);
  }
  EXPECT_EQ(updater::batch_swap_script(4242, BatchNameForm::None), "");
  // The folder never enters the command line, so no folder name can change it.
  EXPECT_EQ(updater::batch_command_line(), "cmd.exe /d /s /c \"\".\\update1.bat\"\"");
}

}  // namespace
