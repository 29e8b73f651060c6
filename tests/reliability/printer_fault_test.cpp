// Faults of real host printer targets in the middle of a listing: a device that takes
// nothing, a FIFO whose reader goes away, a capture file whose writes start failing, a CUPS
// server that goes away, a PDF directory that can no longer take the file. Each run shows the
// error screen with the code and starts over, and the target holds exactly the bytes it
// took, compared with the byte stream the test machine's printer records for the same run.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "fifo_reader.h"
#include "host/printer/cups_server.h"
#include "host/temp_dir.h"
#include "listing_files.h"
#include "host/printer/open_printer.h"
#include "host/printer/pdf_printer.h"
#include "rig.h"

namespace tarvelin::reliability {
namespace {

namespace fs = std::filesystem;
using hosttest::readFile;
using hosttest::TempDir;
using hosttest::writeFile;

constexpr int kDeviceFault = 25;
constexpr std::uint8_t kCompressedMode = 0x0F;
constexpr std::uint8_t kFormFeed = 0x0C;

std::unique_ptr<host::HostPrinter> openTarget(const std::string& target) {
  return host::openHostPrinter({.target = target});
}

// Lowers the size a file written by this process may reach, the way a full quota or a file
// size limit stops a capture file; the writes past it fail with EFBIG.
class FileSizeLimit {
 public:
  FileSizeLimit() { ::getrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() { lift(); }

  void limitTo(std::size_t bytes) {
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
  }
  void lift() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

struct Reference {
  std::string printed;
  std::vector<int> errors;
};

class TargetFaultTest : public ::testing::Test {
 protected:
  TargetFaultTest() {
    fs::create_directory(dir / "d");
    writeFile(dir / "d" / "big.txt", listingFile(300));
    writeFile(dir / "d" / "huge.txt", listingFile(900, 'H'));
    writeFile(dir / "d" / "small.txt", listingFile(12, 'S'));
    drives.directories[3] = dir / "d";
  }

  // The same answers on the test machine's recording printer, refusing what the host target
  // refused.
  Reference reference(const std::vector<std::string>& names,
                      const std::vector<TappedPrinter::Refusal>& refusals = {}) {
    host::HostDisk disk(drives);
    Rig rig(&disk);
    rig.answers(names);
    refuseLikeTheHost(rig, refusals);
    EXPECT_EQ(rig.run(), ExitKind::Normal);
    return {rig.vm.printed(), rig.errorsShown()};
  }

  TempDir dir;
  host::DriveMap drives = host::DriveMap::standard();
};

TEST_F(TargetFaultTest, FullDeviceFailsEveryListingAtItsCompressedModeByte) {
  auto target = openTarget("/dev/full");
  ASSERT_TRUE(target->portPresent(0)) << target->unavailableReason();
  TappedPrinter tap(*target);
  host::HostDisk disk(drives);
  Rig rig(&disk, &tap);
  // A small listing and a missing file too: the fault comes before the file is opened.
  rig.answers({"d:big.txt", "d:small.txt", "d:missing.txt"});
  EXPECT_EQ(rig.run(), ExitKind::Normal);
  EXPECT_EQ(rig.errorsShown(), (std::vector<int>{kDeviceFault, kDeviceFault, kDeviceFault}));
  ASSERT_EQ(tap.refusals().size(), 3u);
  for (const TappedPrinter::Refusal& refusal : tap.refusals()) {
    EXPECT_EQ(refusal.byte, kCompressedMode);
  }
  EXPECT_EQ(tap.refusals()[2].index, tap.sent()) << "nothing of any listing after it";
  EXPECT_EQ(target->unreportedFailure(), "");
}

// A target that fails while a listing that fits in any buffer is printed: the fault shows on
// that listing, at its form feed at the latest, and nothing is left for the end.
// `target` with its '%' standing for `directory`.
std::string inDirectory(std::string target, const fs::path& directory) {
  if (const auto at = target.find('%'); at != std::string::npos) {
    target.replace(at, 1, directory.string());
  }
  return target;
}

// For a target named as a FIFO, the FIFO made and a reader on it; none for any other.
std::unique_ptr<FifoReader> readerFor(const std::string& target) {
  if (!target.ends_with(".fifo")) return nullptr;
  EXPECT_EQ(::mkfifo(target.c_str(), 0600), 0) << target;
  return std::make_unique<FifoReader>(target);
}

struct FailureOnTheListing {
  std::string label;
  std::string target;  // '%' stands for the test's directory
  std::function<void(const fs::path& dir)> breakIt;
};

std::ostream& operator<<(std::ostream& out, const FailureOnTheListing& c) {
  return out << c.label;
}

class FailureOnTheListingTest : public TargetFaultTest,
                                public ::testing::WithParamInterface<FailureOnTheListing> {};

TEST_P(FailureOnTheListingTest, ShowsOnTheListingItBelongsTo) {
  const FailureOnTheListing& c = GetParam();
  const std::string targetName = inDirectory(c.target, dir.path());
  const std::unique_ptr<FifoReader> reader = readerFor(targetName);
  auto target = openTarget(targetName);
  ASSERT_TRUE(target->portPresent(0)) << target->unavailableReason();
  FileSizeLimit limit;
  TappedPrinter tap(*target);
  tap.beforeByte([&](std::size_t index) {
    if (index == 10) {
      if (c.breakIt) c.breakIt(dir.path());
      if (reader) reader->close();
      if (targetName.ends_with(".prn")) limit.limitTo(5);
    }
  });
  host::HostDisk disk(drives);
  Rig rig(&disk, &tap);
  rig.answers({"d:small.txt"});
  rig.onErrorScreen([&](int) { limit.lift(); });
  EXPECT_EQ(rig.run(), ExitKind::Normal);
  limit.lift();
  EXPECT_EQ(rig.errorsShown(), std::vector<int>{kDeviceFault});
  ASSERT_EQ(tap.refusals().size(), 1u);
  EXPECT_LT(tap.refusals()[0].index, reference({"d:small.txt"}).printed.size() + 1);
  EXPECT_EQ(target->unreportedFailure(), "");
  if (targetName.ends_with(".prn")) {
    // The file holds exactly what the kernel took before the limit.
    EXPECT_EQ(readFile(targetName), reference({"d:small.txt"}).printed.substr(0, 5));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FailureOnTheListingTest,
                         ::testing::Values(FailureOnTheListing{"FifoReaderGone", "%/lpt1.fifo", {}},
                                           FailureOnTheListing{
                                               "CaptureFileFull", "%/capture.prn", {}}),
                         [](const auto& test) { return test.param.label; });

TEST_F(TargetFaultTest, TheHostIsAskedAgainAndAgainWhileAFifoWithoutAReaderKeepsItWaiting) {
  const fs::path fifo = dir / "lpt1.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto target = openTarget(fifo.string());
  std::unique_ptr<FifoReader> reader;
  int asked = 0;
  target->setWaitCheck([&] {
    // A reader comes while the program waits.
    if (++asked == 3) reader = std::make_unique<FifoReader>(fifo);
    return true;
  });
  host::HostDisk disk(drives);
  Rig rig(&disk, target.get());
  rig.answers({"d:small.txt"});
  EXPECT_EQ(rig.run(), ExitKind::Normal);
  EXPECT_TRUE(rig.errorsShown().empty());
  EXPECT_GE(asked, 3);
  ASSERT_TRUE(reader && reader->open());
  reader->drain();
  EXPECT_EQ(reader->received(), reference({"d:small.txt"}).printed);
}

TEST_F(TargetFaultTest, AWaitForThePrinterThatTheHostEndsIsATimeOut) {
  const fs::path fifo = dir / "lpt1.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A reader that never reads: the pipe fills and the next write has to wait.
  FifoReader reader(fifo);
  auto target = openTarget(fifo.string());
  int asked = 0;
  target->setWaitCheck([&] { return ++asked < 2; });
  TappedPrinter tap(*target);
  host::HostDisk disk(drives);
  Rig rig(&disk, &tap);
  rig.answers({"d:huge.txt"});
  EXPECT_EQ(rig.run(), ExitKind::Normal);
  EXPECT_EQ(rig.errorsShown(), std::vector<int>{24});
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(tap.refusals().size(), 1u);
  reader.drain();
  EXPECT_GE(reader.received().size(), reader.capacity());
  EXPECT_EQ(reader.received(),
            reference({"d:huge.txt"}, tap.refusals()).printed.substr(0, reader.received().size()));
}

// A target that fails when the program has already gone back to its prompt, and the user
// who then ends the program.
struct FailureAtTheEnd {
  std::string label;
  std::string target;                                // '%' stands for the test's directory
  std::function<void(const fs::path& dir)> breakIt;  // while the listing is printed
  std::string said;
};

std::ostream& operator<<(std::ostream& out, const FailureAtTheEnd& c) {
  return out << c.label;
}

class FailureAtTheEndTest : public TargetFaultTest,
                            public ::testing::WithParamInterface<FailureAtTheEnd> {};

TEST_P(FailureAtTheEndTest, IsKeptForTheHostToReport) {
  const FailureAtTheEnd& c = GetParam();
  const std::string targetName = inDirectory(c.target, dir.path());
  const std::unique_ptr<FifoReader> reader = readerFor(targetName);
  if (targetName.starts_with("pdf:")) fs::create_directory(targetName.substr(4));
  auto target = openTarget(targetName);
  ASSERT_TRUE(target->portPresent(0)) << target->unavailableReason();
  TappedPrinter tap(*target);
  tap.beforeByte([&](std::size_t index) {
    if (index == 10) {
      if (c.breakIt) c.breakIt(dir.path());
      if (reader) reader->close();
    }
  });
  host::HostDisk disk(drives);
  Rig rig(&disk, &tap);
  rig.answers({"d:small.txt"});
  EXPECT_EQ(rig.run(), ExitKind::Normal);
  // The listing fitted in what the target held back, so the program saw nothing fail.
  EXPECT_TRUE(rig.errorsShown().empty());
  EXPECT_TRUE(tap.refusals().empty());
  EXPECT_NE(target->unreportedFailure().find(c.said), std::string::npos)
      << target->unreportedFailure();
}

INSTANTIATE_TEST_SUITE_P(Targets, FailureAtTheEndTest,
                         ::testing::Values(FailureAtTheEnd{
                             "PdfDirectoryRemoved", "pdf:%/pdf",
                             [](const fs::path& dir) { fs::remove_all(dir / "pdf"); },
                             "PDF could not be written"}),
                         [](const auto& test) { return test.param.label; });

TEST_F(TargetFaultTest, FifoReaderGoneInTheMiddleOfALine) {
  const std::vector<std::string> names{"d:big.txt", "d:big.txt"};
  const std::size_t cut = midLine(reference(names).printed, 10000);
  const fs::path fifo = dir / "lpt1.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FifoReader first(fifo);
  ASSERT_TRUE(first.open());
  std::unique_ptr<FifoReader> second;

  auto target = openTarget(fifo.string());
  TappedPrinter tap(*target);
  tap.beforeByte([&](std::size_t index) {
    FifoReader& reader = second ? *second : first;
    if (index % 1024 == 0) reader.drain();
    if (index == cut && !second) {
      first.drain();
      first.close();
    }
  });
  host::HostDisk disk(drives);
  Rig rig(&disk, &tap);
  rig.answers(names);
  rig.onErrorScreen([&](int) { second = std::make_unique<FifoReader>(fifo); });
  EXPECT_EQ(rig.run(), ExitKind::Normal);
  ASSERT_TRUE(second && second->open());
  second->drain();

  EXPECT_EQ(rig.errorsShown(), std::vector<int>{kDeviceFault});
  ASSERT_EQ(tap.refusals().size(), 1u);
  const Reference expected = reference(names, tap.refusals());
  EXPECT_EQ(expected.errors, rig.errorsShown());
  const std::size_t resumed = tap.refusals()[0].index - 1;
  ASSERT_GT(first.received().size(), 0u);
  ASSERT_LT(first.received().size(), cut);
  EXPECT_EQ(first.received(), expected.printed.substr(0, first.received().size()));
  EXPECT_EQ(second->received(), expected.printed.substr(resumed));
}

TEST_F(TargetFaultTest, CaptureFileWhoseWritesStartFailing) {
  const std::vector<std::string> names{"d:big.txt", "d:big.txt"};
  const std::size_t taken = midLine(reference(names).printed, 6000) - 1;
  const fs::path capture = dir / "capture.prn";
  auto target = openTarget(capture.string());
  TappedPrinter tap(*target);
  host::HostDisk disk(drives);
  Rig rig(&disk, &tap);
  rig.answers(names);
  FileSizeLimit limit;
  // Room again by the time the user has read the error.
  rig.onErrorScreen([&](int) { limit.lift(); });
  limit.limitTo(taken);
  EXPECT_EQ(rig.run(), ExitKind::Normal);
  limit.lift();

  EXPECT_EQ(rig.errorsShown(), std::vector<int>{kDeviceFault});
  ASSERT_EQ(tap.refusals().size(), 1u);
  const Reference expected = reference(names, tap.refusals());
  EXPECT_EQ(expected.errors, rig.errorsShown());
  const std::size_t resumed = tap.refusals()[0].index - 1;
  ASSERT_LT(taken, resumed);
  EXPECT_EQ(readFile(capture),
            expected.printed.substr(0, taken) + expected.printed.substr(resumed));
}

TEST_F(TargetFaultTest, CupsServerGoneInTheMiddleOfAJob) {
  hosttest::CupsServer server;
  server.start();
  // Longer than what libcups gathers before it writes to the server, so the write that
  // meets the missing server comes while the listing runs.
  const std::vector<std::string> names{"d:huge.txt", "d:big.txt"};
  const std::size_t cut = midLine(reference(names).printed, 6000);
  auto target = openTarget("lp:raw");
  ASSERT_TRUE(target->portPresent(0)) << target->unavailableReason();
  TappedPrinter tap(*target);
  tap.beforeByte([&](std::size_t index) {
    if (index == cut) server.stop();
  });
  host::HostDisk disk(drives);
  Rig rig(&disk, &tap);
  rig.answers(names);
  rig.onErrorScreen([&](int) { server.start(); });
  EXPECT_EQ(rig.run(), ExitKind::Normal);

  EXPECT_EQ(rig.errorsShown(), std::vector<int>{kDeviceFault});
  ASSERT_EQ(tap.refusals().size(), 1u);
  const Reference expected = reference(names, tap.refusals());
  const std::size_t resumed = tap.refusals()[0].index - 1;
  ASSERT_TRUE(server.waitForJobs(1));
  EXPECT_EQ(server.jobs(), std::vector<std::string>{expected.printed.substr(resumed)});
}

// What becomes of the PDF directory, and when.
struct PdfFault {
  std::string label;
  bool duringTheJob;  // while the first listing is printed, else before the second begins
  std::function<void(const fs::path& dir, FileSizeLimit& limit)> breakIt;
  std::function<void(const fs::path& dir, FileSizeLimit& limit)> repairIt;
  std::size_t filesAfter;  // PDFs in the directory at the end
  // A page that cannot be written fails at the byte that completes it, in its own listing;
  // every other fault shows at the next listing's first byte.
  bool failsAtThePage = false;
};

std::ostream& operator<<(std::ostream& out, const PdfFault& fault) {
  return out << fault.label;
}

void removeDirectory(const fs::path& dir, FileSizeLimit&) {
  fs::remove_all(dir);
}
void makeDirectory(const fs::path& dir, FileSizeLimit&) {
  fs::create_directory(dir);
}

class PdfFaultTest : public TargetFaultTest, public ::testing::WithParamInterface<PdfFault> {
 protected:
  static std::vector<fs::path> pdfsIn(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }
  static std::string textOf(const fs::path& pdf) {
    const fs::path text = pdf.string() + ".txt";
    const std::string command =
        "pdftotext -layout '" + pdf.string() + "' '" + text.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "(pdftotext failed on " + pdf.string() + ")";
    const std::string result = readFile(text);
    fs::remove(text);
    return result;
  }
};

TEST_P(PdfFaultTest, ErrorScreenAndTheListingAfterTheRepairIsRendered) {
  const PdfFault& fault = GetParam();
  const std::vector<std::string> names{"d:small.txt", "d:small.txt", "d:small.txt"};
  const fs::path pdfDir = dir / "pdf";
  fs::create_directory(pdfDir);
  auto target = openTarget("pdf:" + pdfDir.string());
  ASSERT_TRUE(target->portPresent(0)) << target->unavailableReason();
  TappedPrinter tap(*target);
  FileSizeLimit limit;
  const std::size_t cut = midLine(reference({names[0]}).printed, 100);
  if (fault.duringTheJob) {
    tap.beforeByte([&](std::size_t index) {
      if (index == cut) fault.breakIt(pdfDir, limit);
    });
  }
  host::HostDisk disk(drives);
  Rig rig(&disk, &tap);
  rig.onPrompt([&](std::size_t prompt) {
    if (prompt == 1 && !fault.duringTheJob) fault.breakIt(pdfDir, limit);
    return prompt < names.size() ? names[prompt] : std::string();
  });
  rig.onErrorScreen([&](int) { fault.repairIt(pdfDir, limit); });
  EXPECT_EQ(rig.run(), ExitKind::Normal);
  limit.lift();

  EXPECT_EQ(rig.errorsShown(), std::vector<int>{kDeviceFault});
  ASSERT_EQ(tap.refusals().size(), 1u);
  const std::vector<fs::path> pdfs = pdfsIn(pdfDir);
  ASSERT_EQ(pdfs.size(), fault.filesAfter);
  if (fault.failsAtThePage) {
    // The small listing's one page is complete at its form feed; the two after the repair
    // are each a file of their own.
    EXPECT_EQ(tap.refusals()[0].byte, kFormFeed);
    for (const fs::path& pdf : pdfs) {
      const std::string shown = textOf(pdf);
      EXPECT_NE(shown.find("120 PRINT"), std::string::npos) << shown;
    }
    return;
  }
  // The failure shows at the first byte after it, the next listing's.
  EXPECT_EQ(tap.refusals()[0].byte, kCompressedMode);

  // The last PDF holds the listing after the repair, as the renderer draws the reference
  // stream from the refused byte on.
  const Reference expected = reference(names, tap.refusals());
  const std::string resumed = expected.printed.substr(tap.refusals()[0].index - 1);
  const fs::path rendered = dir / "expected.pdf";
  host::renderPdf(std::span(reinterpret_cast<const std::uint8_t*>(resumed.data()), resumed.size()),
                  pdf::PrinterOptions{}, rendered);
  const std::string shown = textOf(pdfs.back());
  EXPECT_NE(shown.find("120 PRINT"), std::string::npos) << shown;
  EXPECT_EQ(shown, textOf(rendered));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PdfFaultTest,
    ::testing::Values(
        PdfFault{"DirectoryRemovedBetweenListings", false, removeDirectory, makeDirectory, 1},
        PdfFault{"DirectoryReplacedByAFile", false,
                 [](const fs::path& dir, FileSizeLimit&) {
                   fs::rename(dir, dir.string() + ".away");
                   writeFile(dir, "in the way");
                 },
                 [](const fs::path& dir, FileSizeLimit&) {
                   fs::remove(dir);
                   fs::rename(dir.string() + ".away", dir);
                 },
                 2},
        PdfFault{"DirectoryRemovedDuringTheJob", true, removeDirectory, makeDirectory, 1},
        PdfFault{"WritesFailDuringTheJob", true,
                 [](const fs::path&, FileSizeLimit& limit) { limit.limitTo(64); },
                 [](const fs::path&, FileSizeLimit& limit) { limit.lift(); }, 2, true}),
    [](const auto& test) { return test.param.label; });

}  // namespace
}  // namespace tarvelin::reliability
