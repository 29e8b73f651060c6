// The bash completion (packaging/tarvelin.bash-completion), sourced in a bash of the test's
// own: the options come from the program's --help, their values from the completion's lists,
// the CUPS queues from lpstat -e, and the rest are file names. A line is completed as bash
// would: the candidates replace only the part of the word after its last "=" or ":".

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "cli_run.h"
#include "temp_dir.h"

namespace tarvelin::hosttest {
namespace {

struct Completion {
  const char* name;
  std::string typed;                   // after "tarvelin "
  std::vector<std::string> offered{};  // sorted; in full when `exact`
  bool exact = true;
  friend void PrintTo(const Completion& c, std::ostream* os) { *os << c.name; }
};

// Single quotes around `text` for the shell.
std::string quotedForShell(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// COMPREPLY, sorted, after completing `line` at its end in `dir`, with an lpstat on PATH that
// knows two queues.
std::vector<std::string> complete(const std::filesystem::path& dir, const std::string& line) {
  const std::filesystem::path bin = dir / "bin";
  std::filesystem::create_directories(bin);
  writeFile(bin / "lpstat", "#!/bin/sh\n[ \"$1\" = -e ] && printf 'office\\ndraft_a4\\n'\n");
  std::filesystem::permissions(bin / "lpstat", std::filesystem::perms::owner_all);
  // COMP_WORDBREAKS as bash starts with it. The words as bash splits them, break characters on
  // their own, are what COMP_WORDS holds; the completion reads only the program's name from them.
  const std::string script =
      "COMP_WORDBREAKS=$'" + std::string(" \\t\\n\"\\'><=;|&(:") + "'\n" + "source " +
      quotedForShell(std::string(TARVELIN_SOURCE_DIR) + "/packaging/tarvelin.bash-completion") +
      "\n"
      "COMP_LINE=" +
      quotedForShell(std::string(TARVELIN_BINARY) + " " + line) + "\n" +
      "COMP_POINT=${#COMP_LINE}\n"
      "COMP_WORDS=(" +
      quotedForShell(TARVELIN_BINARY) +
      " x)\nCOMP_CWORD=1\n"
      "_tarvelin\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  writeFile(dir / "complete.sh", script);
  const std::string command =
      "cd " + quotedForShell(dir.string()) + " && PATH=" + quotedForShell(bin.string()) +
      ":\"$PATH\" bash --norc " + quotedForShell((dir / "complete.sh").string()) + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  for (std::size_t got;
       pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  if (pipe != nullptr) ::pclose(pipe);
  std::vector<std::string> offered;
  std::istringstream lines(output);
  for (std::string candidate; std::getline(lines, candidate);) {
    if (!candidate.empty()) offered.push_back(candidate);
  }
  std::ranges::sort(offered);
  return offered;
}

class BashCompletionTest : public ::testing::TestWithParam<Completion> {};

TEST_P(BashCompletionTest, OffersWhatTheWordCanBe) {
  const Completion& test = GetParam();
  TempDir dir;
  writeFile(dir / "listing.bas", "10 PRINT\n");
  writeFile(dir / "letters.txt", "x\n");
  std::filesystem::create_directories(dir / "pages");
  const std::vector<std::string> offered = complete(dir.path(), test.typed);
  if (test.exact) {
    EXPECT_EQ(offered, test.offered);
  } else {
    for (const std::string& candidate : test.offered) {
      EXPECT_TRUE(std::ranges::find(offered, candidate) != offered.end())
          << candidate << " not among " << ::testing::PrintToString(offered);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Words, BashCompletionTest,
    ::testing::Values(
        // Options, with "=" after those that take a value.
        Completion{"AnOptionThatTakesAValue", "--pap", {"--paper="}},
        Completion{"OptionsThatBeginAlike", "--no-", {"--no-config", "--no-screen"}},
        Completion{"EveryOption",
                   "--",
                   {"--current-drive=", "--drive=", "--help", "--line-ends=", "--paper=",
                    "--printer=", "--quiet", "--version", "--video-mode="},
                   false},
        Completion{"AnOptionWithAShortNameToo", "--h", {"--help"}},
        // Values, after "=" and as the next word.
        Completion{"PaperAfterTheEqualsSign", "--paper=", {"a4", "letter"}},
        Completion{"PaperAsTheNextWord", "--paper l", {"letter"}},
        Completion{"VideoModes", "--video-mode=", {"0", "1", "2", "3", "4", "5", "6", "7"}},
        Completion{"TheDirectoryOfADrive", "--drive C=pa", {"pages/"}},
        Completion{"LineEnds", "--line-ends=", {"auto", "dos", "unix"}},
        Completion{"Encodings", "--encoding=", {"auto", "cp437", "utf-8"}},
        Completion{"TargetKindsAndFilesAppendedTo",
                   "--printer=l",
                   {"letters.txt", "listing.bas", "lp", "lp+pdf", "lp+pdf:", "lp:"}},
        Completion{"NoneAsATarget", "--printer no", {"none"}},
        // CUPS queues after "lp:" and "lp+pdf:", past the ":" bash breaks the word at.
        Completion{"QueuesOfLp", "--printer=lp:", {"draft_a4", "office"}},
        Completion{"AQueueOfLpPdf", "--printer lp+pdf:of", {"office"}},
        Completion{"PdfDirectory", "--printer=pdf:pa", {"pages/"}},
        // Anything else is a file to list.
        Completion{"FilesToList", "li", {"listing.bas"}},
        Completion{"AFileAfterAnOptionWithoutAValue", "--quiet le", {"letters.txt"}}),
    test_names::CaseName{});

}  // namespace
}  // namespace tarvelin::hosttest
