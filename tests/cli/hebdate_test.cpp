// quorvane-cli hebdate: stored date texts of Gregorian dates from arguments or standard input,
// and of a Hebrew date typed in letters.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "test_support.h"

namespace qv {
namespace {

// Runs quorvane-cli hebdate as a shell command in a temporary folder with its own HOME, program
// and data folders, then compares standard output line by line. Run builds the command and feeds
// stdin from a written file or from /dev/null. It collects the exit code and the out and err files
// into a Result. SetUp creates the prog folder before any test calls Run.
class HebdateTest : public ::testing::Test {
 protected:
  struct Result {
    int code;
    std::string out, err;
  };
  // Runs quorvane-cli hebdate in a private folder; stdin, when given, comes from a file.
  Result Run(const std::string& args, const std::string* stdinText = nullptr) {
    std::string command = "HOME='" + (dir / "home") +
                          "' " QV_BIN_DIR "/quorvane-cli --program-dir '" + (dir / "prog") +
                          "' --data-dir '" + (dir / "data") + "' hebdate " + args;
    if (stdinText) {
      test::WriteFile(dir / "in", *stdinText);
      command += " <'" + (dir / "in") + "'";
    } else {
      // With no input given, a run without dates reads an empty stream instead of the test
      // process's own stdin.
      command += " </dev/null";
    }
    command += " >'" + (dir / "out") + "' 2>'" + (dir / "err") + "'";
    const int status = std::system(command.c_str());
    // -1 marks a child that did not exit normally, such as one killed by a signal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadFile(dir / "out"),
            test::ReadFile(dir / "err")};
  }
  void SetUp() override { std::filesystem::create_directories(dir.Path() / "prog"); }
  test::TempDir dir;
};

TEST_F(HebdateTest, GregorianDatesFromArguments) {
  const Result r = Run("2012-06-11 1935-03-01 1820-05-05 2000-02-29");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "2012/06/11 | כ\"א סיון, תשע\"ב\n"
            "1935/03/01 | כ\"ו אדר-א, תרצ\"ה\n"
            "1820/05/05 | כ\"א אייר, ה'תק\"פ\n"
            "2000/02/29 | כ\"ג אדר-א, תש\"ס\n");
}

TEST_F(HebdateTest, InvalidDatesPrintAnErrorLineInPlaceAndExitOne) {
  // Each bad argument gets an error line in its own place while valid ones still print, and any
  // error makes the exit code 1.
  const Result r = Run("2012-02-30 1900-02-29 2012-06-11 12/06/2012 2012-6-1x 3240-10-08");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out,
            "error: 2012-02-30\n"
            "error: 1900-02-29\n"
            "2012/06/11 | כ\"א סיון, תשע\"ב\n"
            "error: 12/06/2012\n"
            "error: 2012-6-1x\n"
            "error: 3240-10-08\n");  // past the last Hebrew year the calendar writes
}

TEST_F(HebdateTest, DatesFromStandardInput) {
  // The input has a CRLF ending, a blank line and a last line with no newline; the expected output
  // has three lines with no trace of the blank line or the \r.
  const std::string in = "2004-09-16\r\n\n2012-06-11\n2019-03-22";
  const Result r = Run("", &in);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "2004/09/16 | א תשרי, תשס\"ה\n"
            "2012/06/11 | כ\"א סיון, תשע\"ב\n"
            "2019/03/22 | ט\"ו אדר-ב, תשע\"ט\n");
}

TEST_F(HebdateTest, HebrewDateInLetters) {
  Result r = Run("--hebrew 'ט\"ו' 'אדר ב' 'תשע\"ט'");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "2019/03/22 | ט\"ו אדר-ב, תשע\"ט\n");
  // After shell quoting, the year reaches the tool with a leading thousands letter, and it
  // converts to the same date as the form without it.
  r = Run("--hebrew 'כ\"א' סיון \"ה'תשע\\\"ב\"");
  EXPECT_EQ(r.out, "2012/06/11 | כ\"א סיון, תשע\"ב\n");
  // A Hebrew date that fails to convert exits 1, and the error line echoes the three words joined
  // by spaces.
  r = Run("--hebrew ל טבת תשעב");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "error: ל טבת תשעב\n");
  // A day with no month or year is a usage error, exit 2, distinct from a date that fails to
  // convert.
  EXPECT_EQ(Run("--hebrew ל").code, 2);
}

}  // namespace
}  // namespace qv
