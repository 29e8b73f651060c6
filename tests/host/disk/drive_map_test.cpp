/*
 * Checks how drive letters are mapped to host directories and how bad options are refused. Drives
 * are numbered 1 to 26 from A, while the directory array counts from 0, so drive n is at index n -
 * 1. Options are first judged by their form alone, with an error text for a refusal; problem()
 * then looks at the finished map and reports letters given twice and directories that cannot be
 * used. It therefore has to be called after the options have been added, as the last group of
 * tests does.
 */
#include "host/disk/drive_map.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/temp_dir.h"

#include "case_names.h"

namespace tarvelin::hosttest {
namespace {

using host::DriveMap;

TEST(DriveMapTest, StandardMapIsTheWorkingDirectoryOnC) {
  const DriveMap drives = DriveMap::standard();
  EXPECT_EQ(drives.currentDrive, 3);
  for (std::size_t i = 0; i < drives.directories.size(); ++i) {
    EXPECT_EQ(drives.directories[i].has_value(), i == 2) << "drive " << char('A' + i);
  }
  // equivalent() compares the directories themselves, so the map may spell the working directory
  // in another way.
  EXPECT_TRUE(std::filesystem::equivalent(*drives.directories[2], std::filesystem::current_path()));
}

struct DriveOptionCase {
  std::string option;
  int drive;  // 1..26 that the option maps, 0 when it must be refused
  std::string directory;
};

std::ostream& operator<<(std::ostream& out, const DriveOptionCase& c) {
  return out << '"' << c.option << '"';
}

class DriveOptionTest : public ::testing::TestWithParam<DriveOptionCase> {};

TEST_P(DriveOptionTest, MapsALetterToADirectoryOrSaysWhyNot) {
  const DriveOptionCase& c = GetParam();
  DriveMap drives = DriveMap::standard();
  // Kept to show that a refused option changes no directory and that no option here, accepted or
  // not, moves the current drive.
  const DriveMap before = drives;
  std::string error;
  const bool accepted = drives.addDriveOption(c.option, error);
  EXPECT_EQ(accepted, c.drive != 0);
  if (accepted) {
    ASSERT_TRUE(drives.directories[c.drive - 1].has_value());
    EXPECT_EQ(drives.directories[c.drive - 1]->string(), c.directory);
    EXPECT_TRUE(error.empty());
  } else {
    // A refusal must quote the option as it was typed.
    EXPECT_NE(error.find(c.option), std::string::npos) << error;
    EXPECT_EQ(drives.directories, before.directories);
  }
  EXPECT_EQ(drives.currentDrive, before.currentDrive);
}

// The option splits at its first equals sign: z=x=y maps drive 26 to x=y. Letters count in either
// case, a relative directory is kept as given, and C= replaces the standard mapping.
INSTANTIATE_TEST_SUITE_P(
    Options, DriveOptionTest,
    ::testing::Values(DriveOptionCase{"D=/srv/listings", 4, "/srv/listings"},
                      DriveOptionCase{"a=floppy", 1, "floppy"},
                      DriveOptionCase{"C=/tmp", 3, "/tmp"}, DriveOptionCase{"z=x=y", 26, "x=y"},
                      DriveOptionCase{"D=", 0, ""}, DriveOptionCase{"D", 0, ""},
                      DriveOptionCase{"", 0, ""}, DriveOptionCase{"1=/tmp", 0, ""},
                      DriveOptionCase{"DD=/tmp", 0, ""}, DriveOptionCase{"D:/tmp", 0, ""}),
    [](const ::testing::TestParamInfo<DriveOptionCase>& test) {
      // GoogleTest allows only letters, digits and underscores in these names, and options hold
      // characters such as = and /.
      return test_names::spelled(test.param.option);
    });

struct CurrentDriveCase {
  std::string option;
  int drive;  // 0 when it must be refused
};

std::ostream& operator<<(std::ostream& out, const CurrentDriveCase& c) {
  return out << '"' << c.option << '"';
}

class CurrentDriveTest : public ::testing::TestWithParam<CurrentDriveCase> {};

TEST_P(CurrentDriveTest, PicksTheCurrentDrive) {
  const CurrentDriveCase& c = GetParam();
  DriveMap drives = DriveMap::standard();
  std::string error;
  EXPECT_EQ(drives.setCurrentDriveOption(c.option, error), c.drive != 0);
  // After a refusal the standard map's drive 3, C:, is still current.
  EXPECT_EQ(drives.currentDrive, c.drive != 0 ? c.drive : 3);
  EXPECT_EQ(error.empty(), c.drive != 0);
}

// One colon may follow the letter, so Z: gives 26, but anything after the colon is refused.
INSTANTIATE_TEST_SUITE_P(Options, CurrentDriveTest,
                         ::testing::Values(CurrentDriveCase{"D", 4}, CurrentDriveCase{"a", 1},
                                           CurrentDriveCase{"Z:", 26}, CurrentDriveCase{"", 0},
                                           CurrentDriveCase{"DE", 0}, CurrentDriveCase{"3", 0},
                                           CurrentDriveCase{"D:\\", 0}),
                         [](const ::testing::TestParamInfo<CurrentDriveCase>& test) {
                           // The prefix keeps the name from being empty, whatever the option is.
                           return "Drive_" + test_names::spelled(test.param.option);
                         });

struct DriveProblemCase {
  std::string label;
  std::vector<std::string> options;  // '%' stands for a temporary directory
  std::string problem;               // a part of the line that says why; empty for none
};

std::ostream& operator<<(std::ostream& out, const DriveProblemCase& c) {
  return out << c.label;
}

class DriveProblemTest : public ::testing::TestWithParam<DriveProblemCase> {};

TEST_P(DriveProblemTest, SaysInOneLineWhyTheDrivesCannotBeUsed) {
  const DriveProblemCase& c = GetParam();
  hosttest::TempDir dir;
  std::filesystem::create_directory(dir / "one");
  std::filesystem::create_directory(dir / "two");
  std::filesystem::create_directory(dir / "locked");
  hosttest::writeFile(dir / "file", "");
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
  // The label decides whether the case is skipped for root, whom mode 0 does not stop from
  // reading. A new case that relies on permissions needs Unreadable in its label.
  const bool needsPermissions = c.label.find("Unreadable") != std::string::npos;
  if (needsPermissions && ::geteuid() == 0) GTEST_SKIP() << "root reads every directory";

  DriveMap drives = DriveMap::standard();
  // Taken by copy because the case is const and the % is replaced in place. Only the first % of an
  // option is replaced.
  for (std::string option : c.options) {
    if (const std::size_t at = option.find('%'); at != std::string::npos) {
      option.replace(at, 1, dir.path().string());
    }
    std::string error;
    // Even an option naming a missing directory or a plain file must be accepted here; only
    // problem() may complain of it.
    ASSERT_TRUE(drives.addDriveOption(option, error)) << error;
  }
  const std::string problem = drives.problem();
  if (c.problem.empty()) {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
  }
}

// A letter counts as given twice in either case and even with the same directory, but two letters
// may share one directory. The standard mapping of C: does not count as given, so a single C= is
// no repeat.
INSTANTIATE_TEST_SUITE_P(
    Drives, DriveProblemTest,
    ::testing::Values(
        DriveProblemCase{"NoneGiven", {}, ""},
        DriveProblemCase{"TwoLetters", {"C=%/one", "D=%/two"}, ""},
        DriveProblemCase{"OneDirectoryForTwoLetters", {"C=%/one", "D=%/one"}, ""},
        DriveProblemCase{"LetterGivenTwice", {"C=%/one", "c=%/two"}, "drive C: is given more"},
        DriveProblemCase{"LetterGivenTwiceAlike", {"D=%/one", "D=%/one"}, "drive D: is given more"},
        DriveProblemCase{"MissingDirectory", {"C=%/one", "E=%/gone"}, "drive E: \""},
        DriveProblemCase{"MissingDirectoryNamed", {"E=%/gone"}, "gone\" does not exist"},
        DriveProblemCase{"FileForDirectory", {"F=%/file"}, "file\" is not a directory"},
        DriveProblemCase{"UnreadableDirectory", {"G=%/locked"}, "cannot be read"}),
    [](const auto& test) { return test.param.label; });

}  // namespace
}  // namespace tarvelin::hosttest
