// A printer target whose library cannot be loaded: the machine has no printer port, the first
// byte of a listing raises 68, and the reason is one line that names the library, says what
// the dynamic linker found wrong with it, and names the package that holds it.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "case_names.h"
#include "host/printer/open_printer.h"
#include "host/temp_dir.h"
#include "listing_printer.h"

namespace tarvelin::hosttest {
namespace {

constexpr ErrorCode kDeviceUnavailable = 68;
constexpr const char* kAbsent = "libtarvelin-absent.so.0";
// Present on every machine, and holds none of the functions the printer targets need.
constexpr const char* kWithoutTheFunctions = "libm.so.6";

struct MissingLibrary {
  const char* name;
  std::string target;  // "pdf:" is given an empty directory of the test's own
  std::string host::LibraryNames::*library;
  const char* standIn;
  const char* package;  // the one that holds the library the stand-in stands for
  friend void PrintTo(const MissingLibrary& c, std::ostream* os) { *os << c.name; }
};

// What the dynamic linker itself says about `soname`: why it cannot be opened, or, for a
// library that is there, how it reports a function that the library does not have (up to
// the function's name, the same for every missing one).
std::string linkerError(const char* soname) {
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return ::dlerror();
  ::dlerror();
  const bool found = ::dlsym(handle, "tarvelin_no_such_function") != nullptr;
  const std::string error = found ? std::string() : std::string(::dlerror());
  ::dlclose(handle);
  // Past the library's path, the account of a missing function is the same for every name.
  return error.substr(0, error.find("tarvelin_no_such_function"));
}

class MissingLibraryTest : public ::testing::TestWithParam<MissingLibrary> {};

TEST_P(MissingLibraryTest, LeavesNoPortAndSaysWhichLibraryAndWhy) {
  const MissingLibrary& test = GetParam();
  TempDir dir;
  const bool rendersToFiles = test.target == "pdf:";
  const std::string target = rendersToFiles ? "pdf:" + dir.path().string() : test.target;
  host::LibraryNames names;
  names.*test.library = test.standIn;

  const auto printer = host::openHostPrinter({.target = target}, names);

  EXPECT_FALSE(printer->portPresent(0));
  const std::string reason = printer->unavailableReason();
  EXPECT_NE(reason.find(std::string("needs ") + test.standIn), std::string::npos) << reason;
  const std::string error = linkerError(test.standIn);
  ASSERT_FALSE(error.empty());
  EXPECT_NE(reason.find(error), std::string::npos) << reason << "\nlacks: " << error;
  EXPECT_NE(reason.find(std::string("(Debian package ") + test.package + ")"), std::string::npos)
      << reason;
  EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
  ListingPrinter listing(*printer);
  EXPECT_EQ(listing.print(sampleListing(2)), kDeviceUnavailable);
  // A target that cannot be used leaves nothing behind.
  if (rendersToFiles) {
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

using host::LibraryNames;

INSTANTIATE_TEST_SUITE_P(
    Targets, MissingLibraryTest,
    ::testing::Values(
        MissingLibrary{"LpWithoutCups", "lp", &LibraryNames::cups, kAbsent, "libcups2"},
        MissingLibrary{"LpQueueWithACupsThatLacksItsFunctions", "lp:raw", &LibraryNames::cups,
                       kWithoutTheFunctions, "libcups2"},
        MissingLibrary{"LpPdfWithoutCups", "lp+pdf:raw", &LibraryNames::cups, kAbsent, "libcups2"},
        MissingLibrary{"LpPdfWithoutCairo", "lp+pdf", &LibraryNames::cairo, kAbsent, "libcairo2"},
        MissingLibrary{"LpPdfWithoutFontconfig", "lp+pdf:raw", &LibraryNames::fontconfig, kAbsent,
                       "libfontconfig1"},
        MissingLibrary{"PdfWithoutCairo", "pdf:", &LibraryNames::cairo, kAbsent, "libcairo2"},
        MissingLibrary{"PdfWithACairoThatLacksItsFunctions", "pdf:", &LibraryNames::cairo,
                       kWithoutTheFunctions, "libcairo2"},
        MissingLibrary{"PdfWithoutFontconfig", "pdf:", &LibraryNames::fontconfig, kAbsent,
                       "libfontconfig1"}),
    test_names::CaseName{});

}  // namespace
}  // namespace tarvelin::hosttest
