// Installing: the install rules put the binary and the man page in place under DESTDIR, the
// man page renders without a warning, a build without tests never looks for GoogleTest, and
// the Debian package names the libraries the program needs, the loaded ones among them.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli_run.h"
#include "temp_dir.h"

namespace tarvelin::hosttest {
namespace {

struct Shell {
  int status = -1;
  std::string output;  // standard output and standard error together
};

Shell shell(const std::string& command) {
  Shell result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.output.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool haveTool(const std::string& tool) {
  return shell("command -v " + tool).status == 0;
}

TEST(Install, PutsTheBinaryTheManPageAndTheReadmeUnderDestdir) {
  TempDir dir;
  const Shell install = shell("DESTDIR='" + dir.path().string() + "' cmake --install '" +
                              TARVELIN_BUILD_DIR + "' --prefix /opt/tv");
  ASSERT_EQ(install.status, 0) << install.output;
  const std::filesystem::path binary = dir / "opt/tv/bin/tarvelin";
  ASSERT_TRUE(std::filesystem::exists(binary)) << install.output;
  EXPECT_TRUE(std::filesystem::exists(dir / "opt/tv/share/man/man1/tarvelin.1"));
  EXPECT_TRUE(std::filesystem::exists(dir / "opt/tv/share/doc/tarvelin/README.md"));
  const Shell version = shell("'" + binary.string() + "' --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.output.starts_with("tarvelin ")) << version.output;
}

TEST(Install, TheManPageRendersWithoutAWarning) {
  if (!haveTool("man")) GTEST_SKIP() << "man is not installed";
  const Shell man = shell("MANWIDTH=80 man --warnings -l '" + std::string(TARVELIN_SOURCE_DIR) +
                          "/docs/tarvelin.1' 2>&1 >/dev/null");
  EXPECT_EQ(man.status, 0) << man.output;
  EXPECT_EQ(man.output, "");
  const Shell text = shell("MANWIDTH=80 man -l '" + std::string(TARVELIN_SOURCE_DIR) +
                           "/docs/tarvelin.1' | col -b");
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "PRINTERS", "FILES",
                              "ENVIRONMENT", "EXIT STATUS", "EXAMPLES"}) {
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

TEST(Install, ThePackageNamesTheLibrariesItNeeds) {
  if (!haveTool("cpack") || !haveTool("dpkg-deb") || !haveTool("dpkg-shlibdeps")) {
    GTEST_SKIP() << "cpack, dpkg-deb or dpkg-shlibdeps is not installed";
  }
  TempDir dir;
  const Shell package = shell("cd '" + std::string(TARVELIN_BUILD_DIR) + "' && cpack -G DEB -B '" +
                              dir.path().string() + "' -D CPACK_PACKAGING_INSTALL_PREFIX=/usr");
  ASSERT_EQ(package.status, 0) << package.output;
  std::filesystem::path deb;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().extension() == ".deb") deb = entry.path();
  }
  ASSERT_FALSE(deb.empty()) << package.output;
  const Shell control = shell("dpkg-deb -I '" + deb.string() + "'");
  ASSERT_EQ(control.status, 0) << control.output;
  const std::size_t depends = control.output.find(" Depends: ");
  ASSERT_NE(depends, std::string::npos) << control.output;
  const std::string line =
      control.output.substr(depends, control.output.find('\n', depends) - depends);
  for (const char* library :
       {"libncursesw", "libc6", "libstdc++", "libcups2", "libcairo2", "libfontconfig1"}) {
    EXPECT_NE(line.find(library), std::string::npos) << library << " in" << line;
  }
  const Shell contents = shell("dpkg-deb -c '" + deb.string() + "'");
  EXPECT_NE(contents.output.find("./usr/bin/tarvelin"), std::string::npos) << contents.output;
  EXPECT_NE(contents.output.find("./usr/share/man/man1/tarvelin.1"), std::string::npos);
}

}  // namespace
}  // namespace tarvelin::hosttest
