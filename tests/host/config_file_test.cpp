/*
 * Checks reading a config file through its three outcomes: nothing at the path gives neither file
 * nor problem, a readable file gives its name and text, and a refused one gives only a problem
 * line. Each test puts something at a path in a temporary directory, calls readConfigFile and
 * compares the result with the exact text expected. The refused kinds are a table of cases, each
 * pairing a function that makes the entry with the words that must follow the file's name.
 */
#include "host/config_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/unique_fd.h"
#include "temp_dir.h"

namespace tarvelin::host {
namespace {

using hosttest::TempDir;
using hosttest::writeFile;

class ConfigFileReading : public testing::Test {
 protected:
  std::string path() const { return (dir / "config").string(); }

  TempDir dir;
};

TEST_F(ConfigFileReading, NoFileIsNoConfigAndNoProblem) {
  const ConfigReading read = readConfigFile(path());
  EXPECT_FALSE(read.file.has_value());
  EXPECT_EQ(read.problem, "");
}

TEST_F(ConfigFileReading, ARegularFileOrALinkToOneIsRead) {
  writeFile(dir / "real", "quiet\nprinter none\n");
  std::filesystem::create_symlink(dir / "real", path());
  const ConfigReading read = readConfigFile(path());
  ASSERT_TRUE(read.file.has_value()) << read.problem;
  // The name reported is the path asked for, not the target of the link.
  EXPECT_EQ(read.file->name, path());
  EXPECT_EQ(read.file->text, "quiet\nprinter none\n");
}

// /dev/null is itself a character device, yet it reads as empty, while links to /dev/zero and
// /dev/tty are refused below. Refusing the whole device kind would break this case.
TEST_F(ConfigFileReading, ALinkToDevNullIsAnEmptyFile) {
  std::filesystem::create_symlink("/dev/null", path());
  const ConfigReading read = readConfigFile(path());
  ASSERT_TRUE(read.file.has_value()) << read.problem;
  EXPECT_EQ(read.file->text, "");
}

TEST_F(ConfigFileReading, TheLimitItselfIsTakenAndOneByteMoreIsNot) {
  writeFile(path(), std::string(kConfigFileLimit, '#'));
  ConfigReading read = readConfigFile(path());
  ASSERT_TRUE(read.file.has_value()) << read.problem;
  EXPECT_EQ(read.file->text.size(), kConfigFileLimit);

  writeFile(path(), std::string(kConfigFileLimit + 1, '#'));
  read = readConfigFile(path());
  EXPECT_FALSE(read.file.has_value());
  EXPECT_EQ(read.problem, "config file " + path() + " is larger than 64 KiB");
}

TEST_F(ConfigFileReading, ANulAnywhereIsAProblem) {
  // The length is given because a plain C string would end at the NUL, at offset 19, and leave a
  // file with nothing to refuse.
  writeFile(path(), std::string("quiet\nprinter a.prn\0 b.prn\n", 26));
  const ConfigReading read = readConfigFile(path());
  EXPECT_FALSE(read.file.has_value());
  EXPECT_EQ(read.problem, "config file " + path() + " holds a NUL byte");
}

struct KindCase {
  const char* name;
  // An ASSERT that fails in here leaves only this function; the test still goes on to read the
  // path.
  void (*make)(const std::filesystem::path& at);
  const char* why;
};

std::ostream& operator<<(std::ostream& out, const KindCase& c) {
  return out << c.name;
}

class ConfigFileKinds : public testing::TestWithParam<KindCase> {};

// Each is refused from what its path names, without being opened for reading, so none can
// make the reading wait or take the memory.
TEST_P(ConfigFileKinds, AreRefusedNamingTheFile) {
  TempDir dir;
  const std::filesystem::path config = dir / "config";
  GetParam().make(config);
  const ConfigReading read = readConfigFile(config.string());
  EXPECT_FALSE(read.file.has_value());
  EXPECT_EQ(read.problem, "config file " + config.string() + " " + GetParam().why);
}

// Links are followed before the kind is judged, so a link to a device is reported as the device
// and not as a link.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConfigFileKinds,
    testing::Values(
        KindCase{"Directory", [](const auto& at) { std::filesystem::create_directory(at); },
                 "is a directory, not a regular file"},
        KindCase{"Fifo", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
                 "is a FIFO, not a regular file"},
        KindCase{"LinkToDevZero",
                 [](const auto& at) { std::filesystem::create_symlink("/dev/zero", at); },
                 "is a character device, not a regular file"},
        KindCase{"LinkToATerminal",
                 [](const auto& at) { std::filesystem::create_symlink("/dev/tty", at); },
                 "is a character device, not a regular file"},
        KindCase{"Socket",
                 [](const auto& at) {
                   UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM, 0));
                   sockaddr_un address{};
                   address.sun_family = AF_UNIX;
                   // The address starts zeroed and the copy stops one byte short of the array, so
                   // the path stays NUL-terminated. The bind then creates the socket's entry in
                   // the directory.
                   at.string().copy(address.sun_path, sizeof address.sun_path - 1);
                   ASSERT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address),
                                    sizeof address),
                             0);
                 },
                 "is a socket, not a regular file"}),
    [](const testing::TestParamInfo<KindCase>& test) { return std::string(test.param.name); });

TEST(ConfigFileNames, AreShownEscapedInTheProblem) {
  TempDir dir;
  // The name holds a real ESC byte, while the problem must show the four characters \x1b in its
  // place, so that printing the line cannot clear a terminal.
  const std::filesystem::path config = dir / "con\x1b[2Jfig";
  std::filesystem::create_directory(config);
  const ConfigReading read = readConfigFile(config.string());
  EXPECT_EQ(read.problem, "config file " + (dir / "con\\x1b[2Jfig").string() +
                              " is a directory, not a regular file");
}

}  // namespace
}  // namespace tarvelin::host
