/*
 * Prints listings through the PDF printer into a temporary directory and reads the results back
 * with pdftotext. Bytes go in one at a time through printChar, and onIdle ends the job and leaves
 * one PDF for it. Failures come back as a status from printChar, because onIdle reports none to
 * its caller. The last tests work on JobFile directly: the numbering of names, a directory that is
 * missing, and removal on discard.
 */
#include "platform/host/printer/pdf_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "pdf_test_files.h"
#include "platform/host/printer/job_file.h"

namespace tarvelin::host {
namespace {

namespace status = platform::printer_status;
using testing::listingBytes;
using testing::quoted;
using testing::runTool;

// listing-YYYYMMDD-HHMMSS-N.pdf
bool isJobName(const std::string& name) {
  // Each d stands for one digit. The fixed part contains no d of its own, so the two can't be
  // confused.
  const std::string pattern = "listing-dddddddd-dddddd-";
  // The 5 is at least one digit for the number plus the four characters of ".pdf".
  if (name.size() < pattern.size() + 5 || !name.ends_with(".pdf")) return false;
  for (std::size_t i = 0; i < name.size() - 4; ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
    // Inside the pattern a d needs a digit and other characters must match; behind it only digits
    // may follow. "listing-20240102-030405-12.pdf" passes, and the same name with "-1a" at its end
    // does not.
    if (i >= pattern.size() ? !digit : pattern[i] == 'd' ? !digit : name[i] != pattern[i]) {
      return false;
    }
  }
  return true;
}

class PdfPrinterTest : public ::testing::Test {
 protected:
  PdfPrinterTest() : dir(temp / "out"), printer(openPdfPrinter(dir, {})) {}

  // Sends every byte; false as soon as one is not taken.
  bool print(const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t byte : bytes) {
      if (printer->printChar(0, byte) != status::kReady) return false;
    }
    return true;
  }

  std::vector<std::filesystem::path> files() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      found.push_back(entry.path());
    // A directory iterator has no fixed order. The names begin with date and time, so sorting puts
    // an earlier job first, and the number decides within one second.
    std::sort(found.begin(), found.end());
    return found;
  }

  static std::string text(const std::filesystem::path& file) {
    return runTool("pdftotext -layout " + quoted(file) + " -").text;
  }

  // The order of these three matters: dir is built from temp and printer from dir, and on the way
  // out the printer is destroyed before temp.
  testing::TempDir temp;
  std::filesystem::path dir;
  std::unique_ptr<HostPrinter> printer;
};

// The constructor of the fixture has only opened the printer, so the directory exists before any
// byte is sent. Port 0 is LPT1.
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

  const auto written = files();
  ASSERT_EQ(written.size(), 2u);
  for (const auto& file : written) {
    EXPECT_TRUE(isJobName(file.filename().string())) << file;
  }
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
  // No byte has come since the last job ended, so a second idle call must not write an empty PDF.
  printer->onIdle();
  EXPECT_EQ(files().size(), 1u);
}

TEST_F(PdfPrinterTest, AJobCannotStartWhereNoFileCanBeMade) {
  std::filesystem::remove_all(dir);
  EXPECT_EQ(printer->printChar(0, 0x0F), status::kIoError);
  // Each byte tries to start the job again and is refused. A refused byte is not kept, which is
  // why no X may appear in the PDF written once the directory is back.
  EXPECT_EQ(printer->printChar(0, 'X'), status::kIoError);

  std::filesystem::create_directory(dir);
  ASSERT_TRUE(print(listingBytes({"10 AFTER"})));
  printer->onIdle();
  const auto written = files();
  ASSERT_EQ(written.size(), 1u);
  const std::string after = text(written[0]);
  EXPECT_NE(after.find("10 AFTER"), std::string::npos) << after;
  EXPECT_EQ(after.find('X'), std::string::npos) << after;
}

// The bytes are all accepted and the loss happens only when the job ends, so the error has to wait
// for the next printChar. It is given once: that byte is refused, and the job after it prints
// normally.
TEST_F(PdfPrinterTest, AJobWhosePdfIsLostAnswersTheNextByteWithAnIoError) {
  ASSERT_TRUE(print(listingBytes({"10 LOST"})));
  std::filesystem::remove_all(dir);
  printer->onIdle();
  std::filesystem::create_directory(dir);

  EXPECT_EQ(printer->printChar(0, 0x0F), status::kIoError);
  ASSERT_TRUE(print(listingBytes({"10 NEXT"})));
  printer->onIdle();
  const auto written = files();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_NE(text(written[0]).find("10 NEXT"), std::string::npos);
}

// Opening still returns a printer object; the failure shows as a missing port, a reason that names
// the path, and refused bytes.
TEST(PdfPrinterOpenTest, ADirectoryThatIsAFileLeavesLpt1WithoutAPort) {
  testing::TempDir temp;
  const std::filesystem::path file = temp / "taken";
  std::ofstream(file) << "not a directory";
  const auto printer = openPdfPrinter(file, {});
  EXPECT_FALSE(printer->portPresent(0));
  EXPECT_NE(printer->unavailableReason().find(file.string()), std::string::npos)
      << printer->unavailableReason();
  EXPECT_NE(printer->printChar(0, 'A'), status::kReady);
}

// Numbers 1 and 2 are taken for this second, so the next file gets 3 and the existing ones keep
// their contents. For another second the count starts at 1 again.
TEST(JobFileTest, NeverTakesTheNameOfAnExistingFile) {
  testing::TempDir temp;
  std::ofstream(temp / "listing-20240102-030405-1.pdf") << "first";
  std::ofstream(temp / "listing-20240102-030405-2.pdf") << "second";
  std::string error;
  auto file = JobFile::create(temp.path(), "20240102-030405", error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->path().filename(), "listing-20240102-030405-3.pdf");
  EXPECT_EQ(testing::readFile(temp / "listing-20240102-030405-1.pdf"), "first");
  EXPECT_EQ(testing::readFile(temp / "listing-20240102-030405-2.pdf"), "second");

  auto other = JobFile::create(temp.path(), "20240102-030406", error);
  ASSERT_TRUE(other) << error;
  EXPECT_EQ(other->path().filename(), "listing-20240102-030406-1.pdf");
}

TEST(JobFileTest, AMissingDirectoryIsReported) {
  testing::TempDir temp;
  std::string error;
  EXPECT_FALSE(JobFile::create(temp / "missing", "20240102-030405", error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

// Discarding removes the file even after bytes were written, and its path can still be asked for
// afterwards.
TEST(JobFileTest, ADiscardedFileIsRemoved) {
  testing::TempDir temp;
  std::string error;
  auto file = JobFile::create(temp.path(), "20240102-030405", error);
  ASSERT_TRUE(file);
  const unsigned char part[] = {'%', 'P', 'D', 'F'};
  ASSERT_TRUE(file->write(part, sizeof part));
  file->discard();
  EXPECT_FALSE(std::filesystem::exists(file->path()));
}

}  // namespace
}  // namespace tarvelin::host
