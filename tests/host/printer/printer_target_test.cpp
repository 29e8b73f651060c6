/*
 * Feeds printer target strings to readPrinterTarget and checks the kind, the rest and the missing
 * part it reads from each, then asks targetRendersPages about the same string. One parameterised
 * test runs over a table of cases, so a new spelling of a target needs only a new row.
 */
#include "host/printer/printer_target.h"

#include <gtest/gtest.h>

#include <string>

#include "case_names.h"

namespace tarvelin::host {
namespace {

struct TargetCase {
  const char* name;
  std::string target;
  TargetKind kind;
  // What follows the scheme's colon, or the whole target when it is a path: "office" for
  // "lp:office", "./-" for "./-".
  std::string rest;
  // Tells an empty name from one not asked for: "lp" and "lp:" both leave `rest` empty, but only
  // "lp:" reports "queue" here.
  std::string missing;
  bool rendersPages;
};

// GoogleTest prints a failing parameter through this, so the message shows the case's name instead
// of the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const TargetCase& c) {
  return out << c.name;
}

class ReadsPrinterTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(ReadsPrinterTarget, ByItsScheme) {
  const PrinterTarget read = readPrinterTarget(GetParam().target);
  EXPECT_EQ(read.kind, GetParam().kind);
  EXPECT_EQ(read.rest, GetParam().rest);
  EXPECT_EQ(read.missing, GetParam().missing);
  // Takes the target string itself, not `read`, so the two functions must agree on the schemes; an
  // incomplete "pdf:" still counts as rendering.
  EXPECT_EQ(targetRendersPages(GetParam().target), GetParam().rendersPages);
}

using K = TargetKind;

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadsPrinterTarget,
    testing::Values(
        TargetCase{"None", "none", K::NoPort, "", "", false},
        TargetCase{"DefaultQueue", "lp", K::RawQueue, "", "", false},
        TargetCase{"NamedQueue", "lp:office", K::RawQueue, "office", "", false},
        TargetCase{"QueueNamedAfterAScheme", "lp:lp+pdf", K::RawQueue, "lp+pdf", "", false},
        TargetCase{"EmptyQueue", "lp:", K::RawQueue, "", "queue", false},
        TargetCase{"RenderingDefaultQueue", "lp+pdf", K::RenderingQueue, "", "", true},
        TargetCase{"RenderingNamedQueue", "lp+pdf:office", K::RenderingQueue, "office", "", true},
        TargetCase{"RenderingEmptyQueue", "lp+pdf:", K::RenderingQueue, "", "queue", true},
        TargetCase{"PdfDirectory", "pdf:/tmp/out", K::PdfDirectory, "/tmp/out", "", true},
        TargetCase{"PdfWithoutDirectory", "pdf:", K::PdfDirectory, "", "directory", true},
        TargetCase{"StandardOutput", "-", K::StandardOutput, "", "", false},
        TargetCase{"DashInAPath", "./-", K::Path, "./-", "", false},
        TargetCase{"DashesAsAName", "--", K::Path, "--", "", false},
        // Only the exact words are schemes: anything else is a path.
        TargetCase{"DefaultFile", "LPT1.PRN", K::Path, "LPT1.PRN", "", false},
        TargetCase{"WordPdfAlone", "pdf", K::Path, "pdf", "", false},
        TargetCase{"QueueWordAsFile", "./lp", K::Path, "./lp", "", false},
        TargetCase{"LongerWord", "lpt1", K::Path, "lpt1", "", false},
        TargetCase{"UpperCase", "LP", K::Path, "LP", "", false},
        TargetCase{"NoneAsPrefix", "none.prn", K::Path, "none.prn", "", false},
        TargetCase{"Device", "/dev/usb/lp0", K::Path, "/dev/usb/lp0", "", false}),
    test_names::CaseName());

}  // namespace
}  // namespace tarvelin::host
