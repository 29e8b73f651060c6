// Installing: the install rules put the program and its documents in place under DESTDIR and
// the uninstall takes them away again, the man page renders without a warning, a build
// without tests never looks for GoogleTest, and the Debian package names the libraries the
// program needs, holds what Debian expects and passes lintian.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"
#include "temp_dir.h"

namespace tarvelin::hosttest {
namespace {

// A status of -1 means the pipe could not be opened or the command did not exit normally, so a
// check for status 0 fails in those cases too.
struct Shell {
  int status = -1;
  std::string output;  // standard output and standard error together
};

Shell shell(const std::string& command) {
  Shell result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  // Reads up to 4096 bytes a pass until fread gives 0. Draining the pipe before pclose matters: a
  // command still writing would otherwise lose its reader and could be cut off.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.output.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  // pclose returns a wait status, not an exit code: an exit with 1 arrives as 256 and is unpacked
  // to 1 here.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// `command -v` looks the name up without running the tool, so asking has no side effects.
bool haveTool(const std::string& tool) {
  return shell("command -v " + tool).status == 0;
}

// Every file and directory under `root`, as paths relative to it, sorted.
std::vector<std::string> treeUnder(const std::filesystem::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    found.push_back(std::filesystem::relative(entry.path(), root).string());
  }
  std::ranges::sort(found);
  return found;
}

// The targets of the README's relative links and pictures: "](path)" and "](path#part)".
std::vector<std::string> relativeLinks(const std::string& markdown) {
  std::vector<std::string> links;
  for (std::size_t at = markdown.find("]("); at != std::string::npos;
       at = markdown.find("](", at + 2)) {
    const std::size_t close = markdown.find(')', at);
    if (close == std::string::npos) break;
    std::string target = markdown.substr(at + 2, close - at - 2);
    target = target.substr(0, target.find('#'));
    if (target.empty() || target.find("://") != std::string::npos ||
        target.starts_with("mailto:")) {
      continue;
    }
    links.push_back(target);
  }
  return links;
}

// The install and the uninstall share the build directory's record of what was installed,
// so they run in one test, one after the other.
TEST(Install, PutsEverythingUnderDestdirAndUninstallTakesItAllAway) {
  TempDir dir;
  // A directory that was there before, with a file of someone else's: the uninstall leaves
  // both.
  const std::filesystem::path shared = dir / "opt/tv/share/man";
  std::filesystem::create_directories(shared);
  writeFile(shared / "other.txt", "not ours\n");

  const Shell install = shell("DESTDIR='" + dir.path().string() + "' cmake --install '" +
                              TARVELIN_BUILD_DIR + "' --prefix /opt/tv");
  ASSERT_EQ(install.status, 0) << install.output;
  const std::filesystem::path binary = dir / "opt/tv/bin/tarvelin";
  ASSERT_TRUE(std::filesystem::exists(binary)) << install.output;
  const std::filesystem::path doc = dir / "opt/tv/share/doc/tarvelin";
  for (const std::filesystem::path& file :
       {dir / "opt/tv/share/man/man1/tarvelin.1.gz", doc / "README.md", doc / "NEWS",
        doc / "copyright", doc / "changelog.gz",
        dir / "opt/tv/share/bash-completion/completions/tarvelin"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  }
  const Shell version = shell("'" + binary.string() + "' --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.output.starts_with("tarvelin ")) << version.output;
  // The installed man page is the source's, compressed.
  const Shell man = shell("gzip -dc '" + (dir / "opt/tv/share/man/man1/tarvelin.1.gz").string() +
                          "' | cmp - '" + TARVELIN_SOURCE_DIR + "/docs/tarvelin.1'");
  EXPECT_EQ(man.status, 0) << man.output;
  // Each file the installed README links to is installed beside it.
  const std::vector<std::string> links = relativeLinks(readWhole(doc / "README.md"));
  EXPECT_FALSE(links.empty());
  for (const std::string& link : links) {
    EXPECT_TRUE(std::filesystem::exists(doc / link)) << link;
  }

  const Shell uninstall =
      shell("DESTDIR='" + dir.path().string() + "' cmake -DRECORD='" + TARVELIN_BUILD_DIR +
            "/install_record' -P '" + TARVELIN_SOURCE_DIR + "/cmake/uninstall.cmake'");
  ASSERT_EQ(uninstall.status, 0) << uninstall.output;
  EXPECT_EQ(treeUnder(dir.path()),
            (std::vector<std::string>{"opt", "opt/tv", "opt/tv/share", "opt/tv/share/man",
                                      "opt/tv/share/man/other.txt"}))
      << uninstall.output;

  // Once more without the directory of someone else's: nothing at all is left.
  std::filesystem::remove_all(dir / "opt");
  const Shell again = shell("DESTDIR='" + dir.path().string() + "' cmake --install '" +
                            TARVELIN_BUILD_DIR + "' --prefix /opt/tv");
  ASSERT_EQ(again.status, 0) << again.output;
  // An uninstall under another DESTDIR would remove nothing there: it is refused.
  TempDir elsewhere;
  const Shell wrong =
      shell("DESTDIR='" + elsewhere.path().string() + "' cmake -DRECORD='" + TARVELIN_BUILD_DIR +
            "/install_record' -P '" + TARVELIN_SOURCE_DIR + "/cmake/uninstall.cmake'");
  EXPECT_NE(wrong.status, 0) << wrong.output;
  EXPECT_TRUE(std::filesystem::exists(binary));
  const Shell last =
      shell("DESTDIR='" + dir.path().string() + "' cmake -DRECORD='" + TARVELIN_BUILD_DIR +
            "/install_record' -P '" + TARVELIN_SOURCE_DIR + "/cmake/uninstall.cmake'");
  ASSERT_EQ(last.status, 0) << last.output;
  EXPECT_EQ(treeUnder(dir.path()), std::vector<std::string>{}) << last.output;
}

TEST(Install, TheManPageRendersWithoutAWarning) {
  if (!haveTool("man")) GTEST_SKIP() << "man is not installed";
  const Shell man = shell("MANWIDTH=80 man --warnings -l '" + std::string(TARVELIN_SOURCE_DIR) +
                          "/docs/tarvelin.1' 2>&1 >/dev/null");
  EXPECT_EQ(man.status, 0) << man.output;
  EXPECT_EQ(man.output, "");
  const Shell text = shell("MANWIDTH=80 man -l '" + std::string(TARVELIN_SOURCE_DIR) +
                           "/docs/tarvelin.1' | col -b");
  for (const char* section :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "THE SCREEN", "FILE NAMES", "OPTIONS", "PRINTERS",
        "ERRORS", "FILES", "ENVIRONMENT", "EXIT STATUS", "EXAMPLES", "SEE ALSO"}) {
    EXPECT_NE(text.output.find("\n" + std::string(section) + "\n"), std::string::npos) << section;
  }
}

TEST(Install, ABuildWithoutTestsNeverLooksForGoogleTest) {
  TempDir dir;
  const Shell configure =
      shell("cmake -S '" + std::string(TARVELIN_SOURCE_DIR) + "' -B '" + dir.path().string() +
            "' -G Ninja -DBUILD_TESTING=OFF --debug-find-pkg=GTest");
  ASSERT_EQ(configure.status, 0) << configure.output;
  // The debug output would list the places searched for the package's files.
  for (const char* searched : {"GTestConfig", "gtest-config", "FindGTest"}) {
    EXPECT_EQ(configure.output.find(searched), std::string::npos) << configure.output;
  }
  const std::string cache = readWhole(dir / "CMakeCache.txt");
  EXPECT_EQ(cache.find("GTest"), std::string::npos);
  EXPECT_NE(cache.find("BUILD_TESTING:BOOL=OFF"), std::string::npos);
}

#ifdef TARVELIN_SANITIZED_BUILD
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

// The Debian package, made once for the suite by CPack from the build directory.
class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (kSanitizedBuild) return;
    if (!haveTool("cpack") || !haveTool("dpkg-deb") || !haveTool("dpkg-shlibdeps")) return;
    dir_ = new TempDir;
    made_ = shell("cd '" + std::string(TARVELIN_BUILD_DIR) + "' && cpack -G DEB -B '" +
                  dir_->path().string() + "' -D CPACK_PACKAGING_INSTALL_PREFIX=/usr");
    for (const auto& entry : std::filesystem::directory_iterator(dir_->path())) {
      if (entry.path().extension() == ".deb") deb_ = entry.path();
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (kSanitizedBuild) GTEST_SKIP() << "a sanitized build is not packaged to ship";
    if (dir_ == nullptr) GTEST_SKIP() << "cpack, dpkg-deb or dpkg-shlibdeps is not installed";
    ASSERT_EQ(made_.status, 0) << made_.output;
    ASSERT_FALSE(deb_.empty()) << made_.output;
  }

  // The value of the control file's field `name`.
  static std::string field(const std::string& name) {
    Shell value = shell("dpkg-deb -f '" + deb_.string() + "' " + name);
    if (value.status != 0) return std::string();
    if (value.output.ends_with('\n')) value.output.pop_back();
    return value.output;
  }

  static TempDir* dir_;
  static Shell made_;
  static std::filesystem::path deb_;
};

TempDir* Package::dir_ = nullptr;
Shell Package::made_;
std::filesystem::path Package::deb_;

TEST_F(Package, DependsOnTheLinkedLibrariesAndRecommendsTheLoadedOnes) {
  const std::string depends = field("Depends");
  for (const char* library : {"libncursesw", "libc6", "libstdc++", "libpaper"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }
  // The program runs without these; a target that needs one names its package.
  const std::string recommends = field("Recommends");
  for (const char* library : {"libcups2", "libcairo2", "libfontconfig1", "fonts-dejavu-core"}) {
    EXPECT_NE(recommends.find(library), std::string::npos) << library << " in " << recommends;
    EXPECT_EQ(depends.find(library), std::string::npos) << library << " in " << depends;
  }
}

TEST_F(Package, HoldsAStrippedHardenedBinaryAndTheDocumentsDebianExpects) {
  TempDir tree;
  const Shell extract = shell("dpkg-deb -x '" + deb_.string() + "' '" + tree.path().string() + "'");
  ASSERT_EQ(extract.status, 0) << extract.output;
  const std::string binary = (tree / "usr/bin/tarvelin").string();
  if (haveTool("file")) {
    const Shell kind = shell("file -b '" + binary + "'");
    EXPECT_NE(kind.output.find(", stripped"), std::string::npos) << kind.output;
    EXPECT_NE(kind.output.find("pie executable"), std::string::npos) << kind.output;
  }
  const Shell dynamic = shell("readelf -d '" + binary + "'");
  EXPECT_NE(dynamic.output.find("BIND_NOW"), std::string::npos) << dynamic.output;
  const Shell segments = shell("readelf -lW '" + binary + "'");
  EXPECT_NE(segments.output.find("GNU_RELRO"), std::string::npos) << segments.output;

  const std::filesystem::path doc = tree / "usr/share/doc/tarvelin";
  const std::string copyright = readWhole(doc / "copyright");
  EXPECT_TRUE(copyright.starts_with(
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
      << copyright;
  // The licence in the copyright file is LICENSE's, word for word.
  const std::string license = readWhole(std::filesystem::path(TARVELIN_SOURCE_DIR) / "LICENSE");
  const std::string permission = license.substr(license.find("Permission is hereby granted"));
  std::string indented = " ";
  for (std::size_t i = 0; i + 1 < permission.size(); ++i) {
    indented += permission[i];
    if (permission[i] == '\n') indented += permission[i + 1] == '\n' ? " ." : " ";
  }
  EXPECT_NE(copyright.find(indented), std::string::npos) << copyright;
  const std::string maintainer = field("Maintainer");
  EXPECT_NE(copyright.find("Upstream-Contact: " + maintainer), std::string::npos) << copyright;
  const Shell changelog = shell("gzip -dc '" + (doc / "changelog.gz").string() + "'");
  EXPECT_EQ(changelog.status, 0) << changelog.output;
  EXPECT_TRUE(changelog.output.starts_with("tarvelin (" + field("Version") + ")"))
      << changelog.output;
  const Shell man = shell("gzip -t '" + (tree / "usr/share/man/man1/tarvelin.1.gz").string() + "'");
  EXPECT_EQ(man.status, 0) << man.output;
  EXPECT_TRUE(
      std::filesystem::is_regular_file(tree / "usr/share/bash-completion/completions/tarvelin"));
}

TEST_F(Package, LintianFindsNoErrorOrWarning) {
  if (!haveTool("lintian")) GTEST_SKIP() << "lintian is not installed";
  const Shell lintian =
      shell("lintian --display-info --tag-display-limit 0 '" + deb_.string() + "'");
  for (const char* severity : {"\nE: ", "\nW: "}) {
    EXPECT_EQ(("\n" + lintian.output).find(severity), std::string::npos) << lintian.output;
  }
  // Nor does it find the hardening missing, which it tells only as information.
  for (const char* tag : {"hardening-no-bindnow", "hardening-no-relro", "hardening-no-pie"}) {
    EXPECT_EQ(lintian.output.find(tag), std::string::npos) << lintian.output;
  }
  EXPECT_EQ(lintian.status, 0) << lintian.output;
}

}  // namespace
}  // namespace tarvelin::hosttest
