// The config file as a script meets it: whatever lies at its path, the program starts or says
// in one line why not, and never waits on it or reads more than a config file can hold.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "cli_run.h"
#include "temp_dir.h"

namespace tarvelin::hosttest {
namespace {

class CliConfig : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / ".config" / "tarvelin");
    writeFile(dir / "ONE.BAS", "10 END");
  }
  std::filesystem::path config() const { return dir / ".config" / "tarvelin" / "config"; }

  TempDir dir;
};

struct BadConfig {
  const char* name;
  void (*make)(const std::filesystem::path& at);
  const char* why;
};

std::ostream& operator<<(std::ostream& out, const BadConfig& c) {
  return out << c.name;
}

class CliBadConfig : public CliConfig, public testing::WithParamInterface<BadConfig> {};

TEST_P(CliBadConfig, IsOneLineNamingTheFileAndStatusTwo) {
  GetParam().make(config());
  const CliResult result = runCli(dir.path(), {"--printer", "out.prn", "ONE.BAS"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "tarvelin: config file " + config().string() + " " + GetParam().why + "\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.prn"));
}

// Each of these would not get past the reading as a stream: the FIFO waits for a writer
// forever, /dev/zero never ends, a directory reads as nothing, a NUL ends a value short.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CliBadConfig,
    testing::Values(
        BadConfig{"Fifo", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
                  "is a FIFO, not a regular file"},
        BadConfig{"LinkToDevZero",
                  [](const auto& at) { std::filesystem::create_symlink("/dev/zero", at); },
                  "is a character device, not a regular file"},
        BadConfig{"Directory", [](const auto& at) { std::filesystem::create_directory(at); },
                  "is a directory, not a regular file"},
        BadConfig{"Nul", [](const auto& at) { writeFile(at, std::string("printer x.prn\0y", 15)); },
                  "holds a NUL byte"},
        BadConfig{"TenMegabytes",
                  [](const auto& at) {
                    writeFile(at, "printer " + std::string(10 * 1024 * 1024, 'p') + "\n");
                  },
                  "is larger than 64 KiB"}),
    [](const testing::TestParamInfo<BadConfig>& test) { return std::string(test.param.name); });

TEST_F(CliConfig, NoConfigLeavesABadFileAlone) {
  ASSERT_EQ(::mkfifo(config().c_str(), 0600), 0);
  const CliResult result = runCli(dir.path(), {"--no-config", "--printer", "out.prn", "ONE.BAS"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readWhole(dir / "out.prn"),
            "\x0f"
            "10 END\r\n\x0c");
}

TEST_F(CliConfig, ALinkToDevNullIsAnEmptyConfig) {
  std::filesystem::create_symlink("/dev/null", config());
  const CliResult result = runCli(dir.path(), {"--printer", "out.prn", "ONE.BAS"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(readWhole(dir / "out.prn"),
            "\x0f"
            "10 END\r\n\x0c");
}

// A long value is echoed cut, and its control bytes escaped, so the message is one short line.
TEST_F(CliConfig, ABadValueIsEchoedCutAndEscaped) {
  writeFile(config(), "video-mode \x1b]2;x\x07" + std::string(50'000, '9') + "\n");
  const CliResult result = runCli(dir.path(), {"ONE.BAS"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "tarvelin: " + config().string() +
                            ":1: --video-mode takes a display mode from 0 to 7, not "
                            "'\\x1b]2;x\\x07" +
                            std::string(80 - 6, '9') +
                            "...'\n"
                            "Try 'tarvelin --help' for more information.\n");
}

TEST(CliUsage, AValueGivenOnTheCommandLineIsEchoedEscaped) {
  TempDir dir;
  const CliResult result = runCli(dir.path(), {"--paper", "a\x1b[2J\xff"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "tarvelin: --paper takes letter or a4, not 'a\\x1b[2J\\xff'\n"
            "Try 'tarvelin --help' for more information.\n");
}

// The drive and the printer target are checked by their own rooms, whose lines quote them.
TEST(CliUsage, ADriveOrTargetGivenOnTheCommandLineIsEchoedEscaped) {
  TempDir dir;
  CliResult result = runCli(dir.path(), {"--drive", "\x1b[2J"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "tarvelin: \"\\x1b[2J\" is not L=DIR (a drive letter, '=' and a directory)\n"
            "Try 'tarvelin --help' for more information.\n");
  result = runCli(dir.path(), {"--printer", "/nowhere\x1b]2;x\x07/out.prn", "A.BAS"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("/nowhere\\x1b]2;x\\x07"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find_first_of("\x1b\x07"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace tarvelin::hosttest
