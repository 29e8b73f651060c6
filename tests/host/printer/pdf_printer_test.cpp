/*
 * Feeds the PDF printer as a program would feed LPT1 and checks the files that come out. A job
 * opens with its first byte and grows as bytes arrive. It ends at onIdle, which gives the file its
 * final name, or at onTermination, which drops it. The tests therefore send a listing, call onIdle
 * and read the result back through pdftotext and pdfinfo. The last tests use JobFile directly: a
 * file is written, closed and then published under a name, or it is removed.
 */
#include "host/printer/pdf_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "host/printer/job_file.h"
#include "pdf_test_files.h"

namespace tarvelin::host {
namespace {

namespace status = platform::printer_status;
using testing::listingBytes;
using testing::quoted;
using testing::runTool;

// NAME-YYYYMMDD-HHMMSS.pdf, or NAME-YYYYMMDD-HHMMSS-N.pdf
bool isJobName(const std::string& file, const std::string& name) {
  // Past the name, a d in the pattern stands for one digit. The loop asks for i >= name.size()
  // first, because the d in a name such as "readme" would otherwise demand a digit.
  const std::string pattern = name + "-dddddddd-dddddd";
  // Keeps file.size() - 4 from wrapping and makes the loop reach the whole pattern. For "listing"
  // the pattern has 23 characters, so 27 is the shortest name accepted.
  if (file.size() < pattern.size() + 4 || !file.ends_with(".pdf")) return false;
  for (std::size_t i = 0; i < file.size() - 4; ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(file[i])) != 0;
    if (i >= pattern.size()) {
      // Beyond the pattern comes the number of a repeated name: a hyphen in the first position,
      // digits after it.
      if (i == pattern.size() ? file[i] != '-' : !digit) return false;
    } else if (pattern[i] == 'd' && i >= name.size() ? !digit : file[i] != pattern[i]) {
      return false;
    }
  }
  return true;
}

class PdfPrinterTest : public ::testing::Test {
 protected:
  PdfPrinterTest() : dir(temp / "out"), printer(openPdfPrinter(dir, {})) {}

  // Sends the bytes; false when one is not taken.
  bool print(const std::vector<std::uint8_t>& bytes) {
    const platform::PrintedRun run = printer->printChars(0, Bytes(bytes), platform::RunEnd::None);
    return run.accepted == bytes.size() && run.status == status::kReady;
  }
  // A single byte, as a run of one.
  std::uint8_t printByte(std::uint8_t byte) {
    return printer->printChars(0, Bytes(&byte, 1), platform::RunEnd::None).status;
  }

  // Sorted because directory_iterator promises no order. A hyphen sorts before a dot, so
  // NAME-...-2.pdf comes ahead of NAME-....pdf and the later job may be first in the result.
  // Throws when dir is missing, so tests that remove it create it again before calling this.
  std::vector<std::filesystem::path> files() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
  }

  static std::string text(const std::filesystem::path& file) {
    return runTool("pdftotext -layout " + quoted(file) + " -").text;
  }

  // The order matters: dir is built from temp and printer from dir. Destruction runs the other
  // way, so the printer is gone before its directory is removed.
  testing::TempDir temp;
  std::filesystem::path dir;
  std::unique_ptr<HostPrinter> printer;
};

TEST_F(PdfPrinterTest, MakesItsDirectoryAndHasAPortForLpt1Only) {
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_TRUE(printer->portPresent(0));
  EXPECT_FALSE(printer->portPresent(1));
  EXPECT_FALSE(printer->portPresent(2));
  EXPECT_EQ(printer->initialisePort(0), status::kReady);
  EXPECT_EQ(printer->unavailableReason(), "");
}

TEST_F(PdfPrinterTest, WritesOnePdfPerJobUnderANameOfItsOwn) {
  ASSERT_TRUE(print(listingBytes({"10 REM FIRST", "20 PRINT"})));
  printer->onIdle();
  ASSERT_TRUE(print(listingBytes({"10 REM SECOND"})));
  printer->onIdle();

  auto written = files();
  ASSERT_EQ(written.size(), 2u);
  for (const auto& file : written) {
    EXPECT_TRUE(isJobName(file.filename().string(), "listing")) << file;
  }
  // Which job took the numbered name depends on whether both began in the same second.
  if (text(written[0]).find("FIRST") == std::string::npos) std::swap(written[0], written[1]);
  const std::string first = text(written[0]);
  const std::string second = text(written[1]);
  EXPECT_NE(first.find("10 REM FIRST"), std::string::npos) << first;
  EXPECT_NE(first.find("20 PRINT"), std::string::npos) << first;
  EXPECT_EQ(first.find("SECOND"), std::string::npos) << first;
  EXPECT_NE(second.find("10 REM SECOND"), std::string::npos) << second;
  EXPECT_EQ(second.find("FIRST"), std::string::npos) << second;
}

TEST_F(PdfPrinterTest, IdleWithoutBytesWritesNothing) {
  printer->onIdle();
  EXPECT_TRUE(files().empty());
  ASSERT_TRUE(print(listingBytes({"10 END"})));
  printer->onIdle();
  // No job is open any more, so a second idle must add no file.
  printer->onIdle();
  EXPECT_EQ(files().size(), 1u);
}

TEST_F(PdfPrinterTest, AJobCannotStartWhereNoFileCanBeMade) {
  // The printer opened while the directory existed, so what fails here is the start of a job.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(printByte(0x0F), status::kIoError);
  EXPECT_EQ(printByte('X'), status::kIoError);

  std::filesystem::create_directory(dir);
  ASSERT_TRUE(print(listingBytes({"10 AFTER"})));
  printer->onIdle();
  const auto written = files();
  ASSERT_EQ(written.size(), 1u);
  const std::string after = text(written[0]);
  EXPECT_NE(after.find("10 AFTER"), std::string::npos) << after;
  // The listing has no X of its own, so one found here would be the byte that was answered with an
  // error.
  EXPECT_EQ(after.find('X'), std::string::npos) << after;
}

TEST_F(PdfPrinterTest, AJobWhosePdfIsLostAnswersTheNextByteWithAnIoError) {
  ASSERT_TRUE(print(listingBytes({"10 LOST"})));
  // The bytes have already been taken, so the loss shows up when onIdle tries to finish the job.
  // No byte is waiting for an answer then, and the failure has to be kept for the next one.
  std::filesystem::remove_all(dir);
  printer->onIdle();
  std::filesystem::create_directory(dir);

  // The directory is back, so this error can only be the lost job's. It is given once: the listing
  // that follows is taken in full.
  EXPECT_EQ(printByte(0x0F), status::kIoError);
  ASSERT_TRUE(print(listingBytes({"10 NEXT"})));
  printer->onIdle();
  const auto written = files();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_NE(text(written[0]).find("10 NEXT"), std::string::npos);
}

TEST_F(PdfPrinterTest, AJobThatPutNoInkOnThePageMakesNoFile) {
  // Two jobs, since onIdle comes between them: a bare 0Fh, then 0Fh with an empty line. Dropping
  // them is no failure, so unreportedFailure stays empty.
  ASSERT_TRUE(print({0x0F}));
  printer->onIdle();
  ASSERT_TRUE(print({0x0F, 0x0D, 0x0A}));
  printer->onIdle();
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(printer->unreportedFailure(), "");
}

TEST_F(PdfPrinterTest, FilesAndTitlesAreNamedAfterTheListedFile) {
  // This byte opens the job before the name is set, yet it adds no file of its own and the job is
  // still named PROG.BAS. The name then holds for the second job too, until setListedFile changes
  // it.
  ASSERT_TRUE(print({0x0F}));
  printer->setListedFile("PROG.BAS");
  ASSERT_TRUE(print(listingBytes({"10 REM ONE"})));
  printer->onIdle();
  ASSERT_TRUE(print(listingBytes({"10 REM TWO"})));
  printer->onIdle();
  printer->setListedFile("notes.txt");
  ASSERT_TRUE(print(listingBytes({"NOTES"})));
  printer->onIdle();

  const auto written = files();
  ASSERT_EQ(written.size(), 3u);
  std::vector<std::string> programs;
  for (const auto& file : written) {
    const std::string name = file.filename().string();
    const std::string listed = name.starts_with("PROG.BAS") ? "PROG.BAS" : "notes.txt";
    EXPECT_TRUE(isJobName(name, listed)) << name;
    const std::string info = runTool("pdfinfo " + quoted(file)).text;
    // pdfinfo pads its labels with blanks, and the newline makes the whole title match, not just
    // its beginning.
    EXPECT_NE(info.find("Title:           " + listed + "\n"), std::string::npos) << info;
    if (listed == "PROG.BAS") programs.push_back(text(file));
  }
  // The check below compares two "not found" results, so it passes when exactly one of the texts
  // has ONE.
  ASSERT_EQ(programs.size(), 2u);
  // Both jobs of the same file are kept, whichever got the numbered name.
  EXPECT_NE(programs[0].find("10 REM ONE") == std::string::npos,
            programs[1].find("10 REM ONE") == std::string::npos);
}

TEST_F(PdfPrinterTest, EachPageIsWrittenAsSoonAsItIsComplete) {
  std::vector<std::string> lines(3 * 66, "10 PRINT \"A LINE OF THE LISTING\"");
  const std::vector<std::uint8_t> bytes = listingBytes(lines);
  // Each line is 32 characters and CR LF, so the job has 1 + 198 * 34 + 1 = 6734 bytes. Two
  // thirds, rounded down, is 4489: the 0Fh and exactly 132 whole lines, or two pages of 66.
  const std::vector<std::uint8_t> twoPages(bytes.begin(), bytes.begin() + bytes.size() * 2 / 3);
  ASSERT_TRUE(print(twoPages));
  const auto partial = files();
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_TRUE(partial[0].filename().string().starts_with(".")) << partial[0];
  const auto sizeAfterTwoPages = std::filesystem::file_size(partial[0]);
  EXPECT_GT(sizeAfterTwoPages, 0u);
  ASSERT_TRUE(print(std::vector<std::uint8_t>(bytes.begin() + twoPages.size(), bytes.end())));
  // Still the same hidden file: it grows with the third page before onIdle has finished the job.
  EXPECT_GT(std::filesystem::file_size(partial[0]), sizeAfterTwoPages);
  printer->onIdle();
  const auto written = files();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(isJobName(written[0].filename().string(), "listing")) << written[0];
  // 198 lines fill three pages exactly, and the 0Ch after them must not add a fourth.
  EXPECT_NE(runTool("pdfinfo " + quoted(written[0])).text.find("Pages:           3\n"),
            std::string::npos);
}

TEST_F(PdfPrinterTest, AJobEndedByASignalLeavesNoFile) {
  // 100 lines are more than a page, so a file is already there to be removed.
  ASSERT_TRUE(print(listingBytes(std::vector<std::string>(100, "10 PRINT"))));
  ASSERT_EQ(files().size(), 1u);
  printer->onTermination();
  EXPECT_TRUE(files().empty());
  // An idle after the termination must not bring the dropped job back.
  printer->onIdle();
  EXPECT_TRUE(files().empty());
}

TEST(PdfPrinterOpenTest, ADirectoryThatIsAFileLeavesLpt1WithoutAPort) {
  testing::TempDir temp;
  const std::filesystem::path file = temp / "taken";
  std::ofstream(file) << "not a directory";
  const auto printer = openPdfPrinter(file, {});
  EXPECT_FALSE(printer->portPresent(0));
  EXPECT_NE(printer->unavailableReason().find(file.string()), std::string::npos)
      << printer->unavailableReason();
  const std::uint8_t byte = 'A';
  EXPECT_NE(printer->printChars(0, Bytes(&byte, 1), platform::RunEnd::None).status, status::kReady);
}

// A closed temporary file under the name given.
std::filesystem::path published(const std::filesystem::path& dir, const std::string& name,
                                const std::string& content) {
  std::string error;
  // EXPECT with an early return, because ASSERT works only in functions that return void.
  auto file = JobFile::createTemporary(dir, error);
  EXPECT_TRUE(file) << error;
  if (!file) return {};
  EXPECT_TRUE(file->write(reinterpret_cast<const unsigned char*>(content.data()), content.size()));
  EXPECT_TRUE(file->close());
  EXPECT_TRUE(file->publish(name, "20240102-030405", error)) << error;
  // By now path() is the published name. The JobFile is destroyed on return, and a published file
  // must outlive it.
  return file->path();
}

TEST(JobFileTest, NeverTakesTheNameOfAnExistingFile) {
  testing::TempDir temp;
  std::ofstream(temp / "PROG.BAS-20240102-030405.pdf") << "first";
  std::ofstream(temp / "PROG.BAS-20240102-030405-2.pdf") << "second";
  // The plain name and -2 are taken, so 3 is the first free number. Numbers count per name, which
  // is why OTHER.TXT below gets none.
  const auto third = published(temp.path(), "PROG.BAS", "third");
  EXPECT_EQ(third.filename(), "PROG.BAS-20240102-030405-3.pdf");
  EXPECT_EQ(testing::readFile(temp / "PROG.BAS-20240102-030405.pdf"), "first");
  EXPECT_EQ(testing::readFile(temp / "PROG.BAS-20240102-030405-2.pdf"), "second");
  EXPECT_EQ(testing::readFile(third), "third");
  EXPECT_EQ(published(temp.path(), "OTHER.TXT", "x").filename(), "OTHER.TXT-20240102-030405.pdf");
}

TEST(JobFileTest, AMissingDirectoryIsReported) {
  testing::TempDir temp;
  std::string error;
  EXPECT_FALSE(JobFile::createTemporary(temp / "missing", error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(JobFileTest, ATemporaryFileNotPublishedLeavesNothing) {
  testing::TempDir temp;
  std::string error;
  // Kept outside the block, whose end destroys the JobFile and with it the unpublished file.
  std::filesystem::path path;
  {
    auto file = JobFile::createTemporary(temp.path(), error);
    ASSERT_TRUE(file) << error;
    path = file->path();
    const unsigned char part[] = {'%', 'P', 'D', 'F'};
    ASSERT_TRUE(file->write(part, sizeof part));
    EXPECT_TRUE(std::filesystem::exists(path));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(JobFileTest, ADiscardedFileIsRemoved) {
  testing::TempDir temp;
  std::string error;
  auto file = JobFile::replace(temp / "given.pdf", error);
  ASSERT_TRUE(file);
  const unsigned char part[] = {'%', 'P', 'D', 'F'};
  ASSERT_TRUE(file->write(part, sizeof part));
  file->discard();
  EXPECT_FALSE(std::filesystem::exists(file->path()));
}

}  // namespace
}  // namespace tarvelin::host
