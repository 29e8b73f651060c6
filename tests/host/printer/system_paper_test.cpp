#include "host/printer/system_paper.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "case_names.h"
#include "host/scoped_variable.h"
#include "host/temp_dir.h"

namespace tarvelin::host {
namespace {

// Sets an environment variable, or removes it, for the life of the object.
using test_env::ScopedVariable;

struct PaperCase {
  const char* name;
  std::optional<std::string> paperSize;  // PAPERSIZE, unset when none
  std::optional<std::string> paperFile;  // what the paper configuration file says
  pdf::Paper expected;
};

void PrintTo(const PaperCase& c, std::ostream* out) {
  *out << c.name;
}

// The paper configuration file stands in for /etc/papersize, which libpaper reads in its
// place when PAPERCONF names it.
class SystemPaperTest : public ::testing::TestWithParam<PaperCase> {};

TEST_P(SystemPaperTest, FollowsPaperSizeThenThePaperFile) {
  const PaperCase& c = GetParam();
  hosttest::TempDir dir;
  const std::filesystem::path file = dir / "papersize";
  if (c.paperFile) std::ofstream(file) << *c.paperFile << "\n";
  const ScopedVariable paperSize("PAPERSIZE", c.paperSize);
  const ScopedVariable paperConf("PAPERCONF", file.string());
  EXPECT_EQ(systemPaper(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Papers, SystemPaperTest,
    ::testing::Values(PaperCase{"PaperSizeA4", "a4", "letter", pdf::Paper::A4},
                      PaperCase{"PaperSizeLetter", "letter", "a4", pdf::Paper::Letter},
                      PaperCase{"PaperSizeInCapitals", "A4", std::nullopt, pdf::Paper::A4},
                      PaperCase{"FileA4", std::nullopt, "a4", pdf::Paper::A4},
                      PaperCase{"FileLetter", std::nullopt, "letter", pdf::Paper::Letter},
                      PaperCase{"OtherNamesAreLetter", std::nullopt, "legal", pdf::Paper::Letter}),
    test_names::CaseName());

}  // namespace
}  // namespace tarvelin::host
