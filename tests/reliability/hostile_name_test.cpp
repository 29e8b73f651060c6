// Hostile names and files on the real host disk: a typed name never reads anything but a
// regular file of its own drive's directory. Names with '/' or "..", symbolic links (loops,
// links out of the directory), devices, FIFOs, directories, files without read permission,
// names of 255 characters, control characters and bytes above 7Fh each end in the error the
// program gives for them, or open exactly the file of that name, both when typed at the
// prompt and when they reach the channel code as raw bytes.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "devices/channel_reader.h"
#include "devices/device_machine.h"
#include "devices/device_table.h"
#include "host/temp_dir.h"
#include "rig.h"

namespace tarvelin::reliability {
namespace {

namespace fs = std::filesystem;
using hosttest::TempDir;
using hosttest::writeFile;

constexpr int kIllegalFunctionCall = 5;
constexpr int kBadFileNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kDeviceUnavailable = 68;
constexpr int kNotReady = 71;
constexpr uid_t kNobody = 65534;
constexpr std::string_view kCompressedMode = "\x0F";

struct NameCase {
  std::string label;
  std::string typed;
  int error = 0;
  std::string opens = {};     // the tag of the file that must be read when there is no error
  bool typable = true;        // whether the line entry takes every byte of it as it is typed
  bool unprivileged = false;  // only means something without the power to read every file
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) {
  return out << c.label;
}

// The file with `tag` holds one line that names it.
std::string taggedFile(std::string_view tag) {
  return "10 " + std::string(tag) + "\r\n\x1A";
}

// What the printer receives for a listing of that file, or for one that failed before it
// read anything.
std::string printedFor(const NameCase& c) {
  if (c.error != 0) return std::string(kCompressedMode);
  return std::string(kCompressedMode) + "10 " + c.opens + "\r\n\x0C";
}

// Runs `check` where the permissions of files count: as the user the tests run as, or, when
// that is root, in a child process that has given up root. The result is `check`'s.
int whereFilePermissionsCount(const std::function<int()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child == 0) {
    const bool dropped =
        ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    ::_exit(dropped ? check() : 250);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 251;
  return WEXITSTATUS(status);
}

class HostileNameFixture : public ::testing::TestWithParam<NameCase> {
 protected:
  HostileNameFixture() {
    // Open to everyone, so that a process without root may look inside.
    fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    writeFile(root / "secret.txt", taggedFile("SECRET"));
    const fs::path c = root / "c";
    fs::create_directories(c / "sub");
    writeFile(c / "prog.bas", taggedFile("PROG"));
    writeFile(c / "sub" / "in.txt", taggedFile("INNER"));
    writeFile(c / "locked.txt", taggedFile("LOCKED"));
    fs::permissions(c / "locked.txt", fs::perms::none);
    fs::create_symlink("loop", c / "loop");
    fs::create_symlink("pong", c / "ping");
    fs::create_symlink("ping", c / "pong");
    fs::create_symlink("../secret.txt", c / "up.txt");
    fs::create_symlink(root / "secret.txt", c / "abs.txt");
    fs::create_symlink("sub", c / "dirlink");
    EXPECT_EQ(::mkfifo((c / "fifo").c_str(), 0644), 0);
    writeFile(c / std::string(255, 'L'), taggedFile("LONG"));
    writeFile(c / "\x9A.TXT", taggedFile("BYTE9A"));
    writeFile(c / "\xC3\x9C.TXT", taggedFile("UTF8"));
    writeFile(c / "x y.txt", taggedFile("BLANKS"));
    drives.directories[2] = c;
    drives.directories['Z' - 'A'] = fs::path("/dev");
  }

  // The program lists the typed name: the code on the error screen, 0 for none, or 255 when
  // the printer received anything but what the case expects.
  int listThroughThePrompt(const NameCase& c) {
    host::HostDisk disk(drives);
    Rig rig(&disk);
    rig.answers({c.typed});
    if (rig.run() != ExitKind::Normal || rig.errorsShown().size() > 1) return 254;
    if (rig.vm.printed() != printedFor(c)) return 255;
    return rig.errorsShown().empty() ? 0 : rig.errorsShown().front();
  }

  // The channel code opens the raw bytes: the code raised, 0 for none, or 255 when what was
  // read is not the file the case expects.
  int openThroughTheChannel(const NameCase& c) {
    host::HostDisk disk(drives);
    devtest::CriticalErrorRaiser handlers;
    disk.setHandlers(&handlers);
    platform::VirtualMachine vm;
    devtest::StandInScreen screen;
    DeviceTable devices(vm.printer(), screen);
    ChannelReader channels(disk, devices);
    devices.initDevices();
    std::string read;
    const ErrorCode error = devtest::raisedBy([&] {
      channels.openChannel(bytesOf(c.typed), 1, ChannelMode::Input);
      Channel* channel = channels.findChannel(1);
      while (const auto byte = channels.readByte(*channel)) read.push_back(char(*byte));
    });
    channels.closeAllChannels();
    if (disk.openFiles() != 0) return 253;
    if (error == 0 && read != "10 " + c.opens + "\r\n") return 255;
    return error;
  }

  TempDir root;
  host::DriveMap drives = host::DriveMap::standard();
};

class HostileNameTest : public HostileNameFixture {};
class HostileTypedNameTest : public HostileNameFixture {};

TEST_P(HostileNameTest, OpenedAsRawBytes) {
  const NameCase& c = GetParam();
  const auto check = [&] { return openThroughTheChannel(c); };
  EXPECT_EQ(c.unprivileged ? whereFilePermissionsCount(check) : check(), c.error);
}

TEST_P(HostileTypedNameTest, TypedAtThePrompt) {
  const NameCase& c = GetParam();
  const auto check = [&] { return listThroughThePrompt(c); };
  EXPECT_EQ(c.unprivileged ? whereFilePermissionsCount(check) : check(), c.error);
}

const std::string kLong(255, 'L');

const std::vector<NameCase> kNameCases{
    NameCase{"PlainName", "prog.bas", 0, "PROG"},
    NameCase{"CapitalsFindTheSameFile", "PROG.BAS", 0, "PROG"},
    NameCase{"ParentDirectory", "../secret.txt", kBadFileNumber},
    NameCase{"DotDot", "..", kBadFileNumber},
    NameCase{"Dot", ".", kBadFileNumber},
    NameCase{"DriveAndDotDot", "c:..", kBadFileNumber},
    NameCase{"SlashIsNoPath", "sub/in.txt", kFileNotFound},
    NameCase{"AbsolutePath", "/etc/passwd", kFileNotFound},
    NameCase{"BackslashIsNoPath", "\\secret.txt", kFileNotFound},
    NameCase{"LinkOutOfTheDirectory", "up.txt", kFileNotFound},
    NameCase{"AbsoluteLinkOut", "abs.txt", kFileNotFound},
    NameCase{"LinkToItself", "loop", kFileNotFound},
    NameCase{"LinkLoop", "ping", kFileNotFound},
    NameCase{"LinkToADirectory", "dirlink", kFileNotFound},
    NameCase{"Directory", "sub", kFileNotFound},
    NameCase{"Fifo", "fifo", kFileNotFound},
    NameCase{"NullDevice", "z:null", kFileNotFound},
    NameCase{"EndlessDevice", "z:zero", kFileNotFound},
    NameCase{"RandomDevice", "z:urandom", kFileNotFound},
    NameCase{"FullDevice", "z:full", kFileNotFound},
    NameCase{"NoReadPermission", "locked.txt", kFileNotFound, "", true, true},
    NameCase{"Name255", kLong, 0, "LONG"},
    NameCase{"Name255WithAPathPastItsEleventh",
             std::string(11, 'L') + "/../../secret.txt" + std::string(255 - 28, 'X'), 0, "LONG"},
    NameCase{"Name255OfHighBytes", std::string(255, '\xFF'), kFileNotFound},
    NameCase{"ControlCharacter", "pro\x01.bas", kBadFileNumber},
    NameCase{"ControlCharacterAtTheEnd", "prog.ba\x04", kBadFileNumber},
    NameCase{"NulByte", std::string("prog\0.bas", 9), kBadFileNumber, "", false},
    NameCase{"EscapeSequence", "\x1B[2Jprog", kBadFileNumber, "", false},
    NameCase{"DeleteCharacter", "prog\x7F.bas", kFileNotFound, "", false},
    NameCase{"HighByteMatchesTheSameByte", "\x9A.TXT", 0, "BYTE9A"},
    NameCase{"HighBytesMatchTheSameBytes", "\xC3\x9C.TXT", 0, "UTF8"},
    NameCase{"BlankInsideTheName", "x y.txt", 0, "BLANKS"},
    NameCase{"Wildcards", "*.*", kFileNotFound},
    NameCase{"EmptyNameOnAFloppy", "a:", kNotReady},
    NameCase{"PrinterDevice", "lpt1:", kBadFileMode},
    NameCase{"Keyboard", "kybd:", kIllegalFunctionCall},
    NameCase{"SerialPort", "com1:", kDeviceUnavailable},
    NameCase{"UnknownDevice", "aux:", kBadFileNumber}};

std::vector<NameCase> typableNameCases() {
  std::vector<NameCase> typable;
  for (const NameCase& c : kNameCases) {
    if (c.typable) typable.push_back(c);
  }
  return typable;
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& test) { return test.param.label; });
INSTANTIATE_TEST_SUITE_P(Names, HostileTypedNameTest, ::testing::ValuesIn(typableNameCases()),
                         [](const auto& test) { return test.param.label; });

}  // namespace
}  // namespace tarvelin::reliability
