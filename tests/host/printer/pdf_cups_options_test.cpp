// An lp+pdf job on a private CUPS server gets what lp would give a PDF: the defaults the user
// set with lpoptions for the queue, and the paper chosen with --paper as its media.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "case_names.h"
#include "cups_server.h"
#include "host/printer/open_printer.h"
#include "host/temp_dir.h"
#include "listing_printer.h"

namespace tarvelin::hosttest {
namespace {

// HOME for the test's thread and the threads it starts, restored after.
class HomeVariable {
 public:
  explicit HomeVariable(const std::filesystem::path& home) {
    // Copied before setenv, which may invalidate the pointer getenv gave. With HOME unset, old_
    // stays without a value, and the destructor then unsets HOME rather than leaving it empty.
    if (const char* old = std::getenv("HOME")) old_ = old;
    ::setenv("HOME", home.c_str(), 1);
  }
  HomeVariable(const HomeVariable&) = delete;
  HomeVariable& operator=(const HomeVariable&) = delete;
  ~HomeVariable() {
    if (old_) {
      ::setenv("HOME", old_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

 private:
  std::optional<std::string> old_;
};

// Splits at whitespace alone, so an option value with a space in it would come out as several
// words; the values in the table have none.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> found;
  std::string word;
  for (std::istringstream in(text); in >> word;) found.push_back(word);
  return found;
}

// Compares the whole name=value word, so "number-up=1" is not found in "number-up=16".
bool has(const std::vector<std::string>& options, const std::string& option) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

// The added "=" keeps "media" from matching a longer name such as "media-col"; the value does not
// matter.
bool hasName(const std::vector<std::string>& options, const std::string& name) {
  return std::any_of(options.begin(), options.end(),
                     [&](const std::string& option) { return option.starts_with(name + "="); });
}

struct OptionsCase {
  std::string name;
  std::string lpoptions;  // the user's lpoptions file; empty for none
  std::optional<pdf::Paper> chosenPaper;
  std::vector<std::string> present;
  // Bare names without a value: the job must not carry the option at all.
  std::vector<std::string> absentNames;
};

void PrintTo(const OptionsCase& c, std::ostream* out) {
  *out << c.name;
}

class LpPlusPdfOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(LpPlusPdfOptions, ReachTheJob) {
  const OptionsCase& c = GetParam();
  CupsServer server;
  server.start();
  // The server object points libcups at itself in this thread only; the printing thread below
  // finds it through CUPS_SERVER.
  const ServerVariable variable(server.address());
  // Made even when the case has no lpoptions, so that the defaults of whoever runs the tests
  // cannot reach the job.
  TempDir home;
  if (!c.lpoptions.empty()) {
    std::filesystem::create_directories(home / ".cups");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // printing thread starts.
    std::ofstream(home / ".cups" / "lpoptions") << c.lpoptions;
  }
  // Declared after the directory, so HOME is restored before the directory goes.
  const HomeVariable homeVariable(home.path());
  host::PrinterOptions options{.target = "lp+pdf:raw"};
  if (c.chosenPaper) {
    options.pages.paper = *c.chosenPaper;
    // Set together with the paper: without a chosen paper the job must get no media option from
    // the program, as the first case checks.
    options.pages.paperChosen = true;
  }
  // libcups reads HOME once in each thread, so the job is printed from a thread that starts
  // after it is set.
  std::string failure;
  // A fatal assertion in here would leave only the lambda, so the thread reports through
  // `failure`. Joining at once keeps the captured references valid and makes the string ready to
  // read.
  std::thread([&] {
    auto printer = host::openHostPrinter(options);
    if (!printer->portPresent(0)) {
      failure = printer->unavailableReason();
      return;
    }
    ListingPrinter listing(*printer);
    if (listing.print(sampleListing(3)) != 0) failure = "the listing did not print";
    // The job is let go at the idle point, so this must come before the wait below.
    printer->onIdle();
  }).join();
  ASSERT_EQ(failure, "");
  ASSERT_TRUE(server.waitForJobs(1));
  // Equality with a one-element list also shows that no second job was printed.
  ASSERT_EQ(server.jobTypes(), std::vector<std::string>{"application/pdf"});
  const std::vector<std::string> given = words(server.jobOptions().at(0));
  for (const std::string& option : c.present) {
    EXPECT_TRUE(has(given, option)) << option << " not in " << server.jobOptions()[0];
  }
  for (const std::string& name : c.absentNames) {
    EXPECT_FALSE(hasName(given, name)) << name << " in " << server.jobOptions()[0];
  }
}

// The user's defaults and the chosen paper are merged option by option: with number-up=4 and a
// Letter media in lpoptions and A4 chosen, the job keeps number-up=4 and only its media becomes
// iso_a4_210x297mm.
INSTANTIATE_TEST_SUITE_P(
    Cases, LpPlusPdfOptions,
    ::testing::Values(
        OptionsCase{
            "NoDefaultsAndNoPaperGiveTheServersOwn", "", std::nullopt, {"number-up=1"}, {"media"}},
        OptionsCase{"TheUsersDefaultsApply",
                    "Dest raw number-up=2 sides=two-sided-long-edge\n",
                    std::nullopt,
                    {"number-up=2", "sides=two-sided-long-edge"},
                    {"media"}},
        OptionsCase{"AChosenPaperIsTheMedia",
                    "",
                    pdf::Paper::A4,
                    {"media=iso_a4_210x297mm", "number-up=1"},
                    {}},
        OptionsCase{"AChosenPaperWinsOverTheUsersMedia",
                    "Dest raw media=na_letter_8.5x11in number-up=4\n",
                    pdf::Paper::A4,
                    {"media=iso_a4_210x297mm", "number-up=4"},
                    {}},
        OptionsCase{"WithoutAChosenPaperTheUsersMediaStays",
                    "Dest raw media=iso_a4_210x297mm\n",
                    std::nullopt,
                    {"media=iso_a4_210x297mm"},
                    {}},
        OptionsCase{
            "LetterIsNamedAsIppNamesIt", "", pdf::Paper::Letter, {"media=na_letter_8.5x11in"}, {}}),
    test_names::CaseName{});

}  // namespace
}  // namespace tarvelin::hosttest
