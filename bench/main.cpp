// The whole-program benchmark: writes the listing corpora, then lists them in child
// processes (each run in a fresh process, so that its peak memory is its own) next to a
// plain copy of the same file, and prints the medians.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "corpus.h"
#include "platform/platform.h"
#include "runs.h"

extern char** environ;

namespace tarvelin::bench {

namespace {

namespace fs = std::filesystem;

constexpr double kMegabyte = 1e6;
constexpr int kChildTimeoutMs = 300 * 1000;
// What the PDF run may hold at most, and how much more the large corpus may take than the
// small one: a job's memory must not grow with its length.
constexpr double kPdfPeakLimitMb = 40;
constexpr double kPdfGrowthLimitMb = 2;
// The PDF runs are long (tens of seconds for the large corpus), so they take fewer rounds.
constexpr int kPdfRuns = 2;
constexpr std::size_t kManyFiles = 10000;
constexpr int kFiguresFd = 3;
// A terminal just large enough for the whole screen.
constexpr unsigned short kTerminalRows = platform::kScreenRows;
constexpr unsigned short kTerminalColumns = 80;

struct ChildResult {
  RunFigures figures;
  long peakKib = 0;
  long startKib = 0;  // the child's resident memory before its run began
};

struct Scenario {
  std::string name;
  std::string label;
};

const std::vector<Scenario> kScenarios{
    {"copy", "plain copy"},
    {"headless", "listing, in-memory screen"},
    {"terminal", "listing, terminal"},
    {"command-line", "program, headless"},
    {"command-line-terminal", "program, on a terminal"},
};

long peakKibSoFar() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int runChild(const std::string& scenario, const fs::path& corpus, const fs::path& workDir) {
  // What the process holds before the run: the program and the libraries it is linked with.
  const long startKib = peakKibSoFar();
  RunFigures figures;
  if (scenario == "copy") {
    figures = runCopy(corpus, workDir);
  } else if (scenario == "headless") {
    figures = runHeadlessListing(corpus, workDir);
  } else if (scenario == "terminal") {
    figures = runTerminalListing(corpus, workDir);
  } else if (scenario == "command-line") {
    figures = runCommandLine(corpus, workDir);
  } else if (scenario == "command-line-terminal") {
    figures = runCommandLineOnTerminal(corpus, workDir);
  } else if (scenario == "fold") {
    figures = runFold(corpus, workDir);
  } else if (scenario == "many-files") {
    figures = runManyFiles(corpus, workDir);
  } else if (scenario == "pdf") {
    figures = runPdfRender(corpus, workDir);
  } else {
    std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
    return 2;
  }
  // On a terminal, standard output is the terminal; the figures go to the pipe on fd 3.
  std::FILE* out = scenario == "terminal" ? ::fdopen(kFiguresFd, "w") : stdout;
  if (out == nullptr) return 2;
  std::fprintf(out, "%.9f %llu %llu %llu %d %ld\n", figures.seconds,
               static_cast<unsigned long long>(figures.lines),
               static_cast<unsigned long long>(figures.outputBytes),
               static_cast<unsigned long long>(figures.outputHash), figures.errorCode, startKib);
  std::fflush(out);
  return 0;
}

ChildResult spawnChild(const std::string& scenario, const fs::path& corpus,
                       const fs::path& workDir) {
  const bool onTerminal = scenario == "terminal";
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The terminal run draws into a pseudo-terminal of the usual size; what it draws is read
  // here and thrown away.
  int master = -1;
  std::string slaveName;
  if (onTerminal) {
    int slave = -1;
    winsize size{kTerminalRows, kTerminalColumns, 0, 0};
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    slaveName = ::ttyname(slave);
    ::close(slave);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (onTerminal) {
    // A session of its own, whose first terminal opened becomes its controlling terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slaveName.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kFiguresFd);
  } else {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  }
  std::vector<std::string> args{"/proc/self/exe", "--child", scenario, corpus.string(),
                                workDir.string()};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "TERM=", 5) != 0) environment.emplace_back(*e);
  }
  environment.emplace_back("TERM=xterm-256color");
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    throw std::runtime_error("cannot start a run: " + std::string(strerror(spawned)));
  }

  std::string output;
  char chunk[16384];
  bool figuresOpen = true;
  bool terminalOpen = master >= 0;
  while (figuresOpen || terminalOpen) {
    pollfd waiting[2] = {{pipeFds[0], static_cast<short>(figuresOpen ? POLLIN : 0), 0},
                         {master, static_cast<short>(terminalOpen ? POLLIN : 0), 0}};
    if (::poll(waiting, terminalOpen ? 2 : 1, kChildTimeoutMs) <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    if (figuresOpen && waiting[0].revents != 0) {
      const ssize_t got = ::read(pipeFds[0], chunk, sizeof chunk);
      if (got <= 0) {
        figuresOpen = false;
      } else {
        output.append(chunk, static_cast<std::size_t>(got));
      }
    }
    if (terminalOpen && waiting[1].revents != 0) {
      // The terminal's output is read and thrown away; its end (EIO) is the child's end.
      if (::read(master, chunk, sizeof chunk) <= 0) terminalOpen = false;
    }
  }
  ::close(pipeFds[0]);
  if (master >= 0) ::close(master);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the " + scenario + " run failed");
  }
  ChildResult result;
  unsigned long long lines = 0, bytes = 0, hash = 0;
  if (std::sscanf(output.c_str(), "%lf %llu %llu %llu %d %ld", &result.figures.seconds, &lines,
                  &bytes, &hash, &result.figures.errorCode, &result.startKib) != 6) {
    throw std::runtime_error("the " + scenario + " run gave no figures");
  }
  result.figures.lines = lines;
  result.figures.outputBytes = bytes;
  result.figures.outputHash = hash;
  result.peakKib = usage.ru_maxrss;
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Measured {
  double seconds = 0;  // the median
  double fastest = 0;
  double slowest = 0;
  long peakKib = 0;
  long growthKib = 0;  // the most a run added to what its process held at the start
  RunFigures last;
  std::vector<double> runs;  // every run's seconds, in the order the rounds were taken
};

// The median of the ratios of runs taken in the same round. The machine's speed can change
// between rounds, which moves both runs of a round alike, so this ratio is steadier than
// the ratio of the medians; both are printed.
double medianOfRoundRatios(const Measured& over, const Measured& under) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < over.runs.size() && i < under.runs.size(); ++i) {
    ratios.push_back(over.runs[i] / under.runs[i]);
  }
  return median(ratios);
}

// Runs every scenario `runs` times, taking them in turn, so that a change in the machine's
// load while the benchmark runs falls on all of them alike.
std::map<std::string, Measured> measureInTurn(const std::vector<Scenario>& scenarios,
                                              const fs::path& corpus, const fs::path& workDir,
                                              int runs) {
  std::map<std::string, std::vector<double>> seconds;
  std::map<std::string, Measured> measured;
  for (int i = 0; i < runs; ++i) {
    for (const Scenario& scenario : scenarios) {
      const ChildResult result = spawnChild(scenario.name, corpus, workDir);
      if (result.figures.errorCode != 0) {
        throw std::runtime_error(scenario.name + " ended on the error screen with error " +
                                 std::to_string(result.figures.errorCode));
      }
      Measured& m = measured[scenario.name];
      if (i > 0 && result.figures.outputHash != m.last.outputHash) {
        throw std::runtime_error(scenario.name + " gave different output in two runs");
      }
      seconds[scenario.name].push_back(result.figures.seconds);
      m.peakKib = std::max(m.peakKib, result.peakKib);
      m.growthKib = std::max(m.growthKib, result.peakKib - result.startKib);
      m.last = result.figures;
    }
  }
  for (auto& [name, m] : measured) {
    const std::vector<double>& all = seconds[name];
    m.runs = all;
    m.seconds = median(all);
    m.fastest = *std::min_element(all.begin(), all.end());
    m.slowest = *std::max_element(all.begin(), all.end());
  }
  return measured;
}

void printCorpus(const char* label, const CorpusSummary& summary) {
  std::printf("%s: %.1f MB, %llu lines (", label, summary.bytes / kMegabyte,
              static_cast<unsigned long long>(summary.lines));
  for (std::size_t i = 0; i < kLineClassCount; ++i) {
    std::printf("%s%s %.1f%%", i == 0 ? "" : ", ", std::string(kLineMix[i].label).c_str(),
                100.0 * summary.linesOf[i] / summary.lines);
  }
  std::printf(")\n");
}

int runAll(const fs::path& dir, int runs) {
  fs::create_directories(dir);
  const fs::path large = dir / "listing.txt";
  const fs::path small = dir / "small" / "listing.txt";
  fs::create_directories(small.parent_path());
  const CorpusSummary largeSummary = writeListingCorpus(large, 100 * 1000 * 1000);
  const CorpusSummary smallSummary = writeListingCorpus(small, 10 * 1000 * 1000);
  // The corpora just written go to the disk now, not while the first runs are timed.
  ::sync();
  printCorpus("corpus", largeSummary);
  printCorpus("small corpus", smallSummary);
  std::printf("medians of %d runs each\n\n", runs);

  // fold, the yardstick of the listing's speed, takes its turn in the same rounds, so that
  // their ratio is taken run by run.
  std::vector<Scenario> largeScenarios = kScenarios;
  largeScenarios.push_back({"fold", "fold -b -w 132"});
  std::map<std::string, Measured> onLarge = measureInTurn(largeScenarios, large, dir, runs);
  std::map<std::string, Measured> onSmall =
      measureInTurn(kScenarios, small, small.parent_path(), std::min(runs, 3));

  std::printf("%-26s %8s %15s %7s %10s   %-21s %-21s\n", "", "", "", "", "", "peak memory, MB",
              "added by the run, MB");
  std::printf("%-26s %8s %15s %7s %10s   %10s %10s %10s %10s\n", "100 MB corpus", "median s",
              "fastest-slowest", "MB/s", "lines/s", "100 MB", "10 MB", "100 MB", "10 MB");
  for (const Scenario& scenario : kScenarios) {
    const Measured& m = onLarge[scenario.name];
    const Measured& s10 = onSmall[scenario.name];
    // The copy counts the file's lines, the in-process runs the lines read; the program's
    // own runs read the same lines as the in-process listing.
    const double lines = scenario.name == "copy" ? largeSummary.lines
                         : m.last.lines > 0      ? m.last.lines
                                                 : onLarge["headless"].last.lines;
    std::printf("%-26s %8.3f %7.3f-%-7.3f %7.0f %10.0f   %10.1f %10.1f %10.2f %10.2f\n",
                scenario.label.c_str(), m.seconds, m.fastest, m.slowest,
                largeSummary.bytes / kMegabyte / m.seconds, lines / m.seconds, m.peakKib / 1024.0,
                s10.peakKib / 1024.0, m.growthKib / 1024.0, s10.growthKib / 1024.0);
  }
  const Measured& copy = onLarge["copy"];
  const Measured& headless = onLarge["headless"];
  const Measured& fold = onLarge["fold"];
  std::printf("\nlisting/copy ratio: %.2f (median of the rounds' ratios %.2f)\n",
              headless.seconds / copy.seconds, medianOfRoundRatios(headless, copy));
  std::printf(
      "for reference, fold -b -w 132 of the same file: %.3f s (listing/fold %.2f, median of the "
      "rounds' ratios %.2f)\n",
      fold.seconds, headless.seconds / fold.seconds, medianOfRoundRatios(headless, fold));
  // What a user and a script get: the program as built, from its command line, with no
  // screen and on a terminal.
  const Measured& commandLine = onLarge["command-line"];
  const Measured& onTerminal = onLarge["command-line-terminal"];
  std::printf(
      "the program from its command line, headless: %.3f s (command line/fold %.2f, median of "
      "the rounds' ratios %.2f)\n",
      commandLine.seconds, commandLine.seconds / fold.seconds,
      medianOfRoundRatios(commandLine, fold));
  std::printf(
      "the program from its command line, on a terminal: %.3f s (terminal/fold %.2f, "
      "terminal/headless %.2f, median of the rounds' ratios %.2f and %.2f)\n",
      onTerminal.seconds, onTerminal.seconds / fold.seconds,
      onTerminal.seconds / commandLine.seconds, medianOfRoundRatios(onTerminal, fold),
      medianOfRoundRatios(onTerminal, commandLine));
  const Measured& inMemoryTerminal = onLarge["terminal"];
  std::printf(
      "for reference, the in-process runs: terminal/in-memory screen %.2f (median of the "
      "rounds' ratios %.2f)\n",
      inMemoryTerminal.seconds / headless.seconds, medianOfRoundRatios(inMemoryTerminal, headless));
  for (const char* name : {"terminal", "command-line", "command-line-terminal"}) {
    if (onLarge[name].last.outputHash != headless.last.outputHash) {
      throw std::runtime_error(std::string("the ") + name +
                               " run printed other bytes than the listing");
    }
  }
  std::printf("printer output: %llu bytes, hash %016llx\n",
              static_cast<unsigned long long>(headless.last.outputBytes),
              static_cast<unsigned long long>(headless.last.outputHash));

  // Many FILEs of one large directory: each is matched against the directory's entries.
  const fs::path many = dir / "many";
  writeManyFiles(many, kManyFiles);
  const Measured manyFiles =
      measureInTurn({{"many-files", "many FILEs"}}, many, dir, std::min(runs, 3))["many-files"];
  std::printf("%llu FILEs of one directory of as many entries, headless: %.3f s (%.0f FILEs/s)\n",
              static_cast<unsigned long long>(manyFiles.last.lines), manyFiles.seconds,
              manyFiles.last.lines / manyFiles.seconds);

  const int pdfRuns = std::min(runs, kPdfRuns);
  const Measured pdf = measureInTurn({{"pdf", "PDF rendering"}}, large, dir, pdfRuns)["pdf"];
  const Measured pdfSmall =
      measureInTurn({{"pdf", "PDF rendering"}}, small, small.parent_path(), 1)["pdf"];
  const double peakMb = pdf.peakKib / 1024.0;
  const double smallPeakMb = pdfSmall.peakKib / 1024.0;
  std::printf(
      "\nvirtual printer, the whole listing to pdf: (median of %d runs)\n"
      "  100 MB corpus: %llu pages in %.3f s (%.0f pages/s), peak memory %.1f MB\n"
      "  10 MB corpus: %llu pages in %.3f s (%.0f pages/s), peak memory %.1f MB\n",
      pdfRuns, static_cast<unsigned long long>(pdf.last.lines), pdf.seconds,
      pdf.last.lines / pdf.seconds, peakMb, static_cast<unsigned long long>(pdfSmall.last.lines),
      pdfSmall.seconds, pdfSmall.last.lines / pdfSmall.seconds, smallPeakMb);
  const bool bounded = peakMb < kPdfPeakLimitMb && smallPeakMb < kPdfPeakLimitMb &&
                       std::abs(peakMb - smallPeakMb) <= kPdfGrowthLimitMb;
  std::printf("  peak memory %s: under %.0f MB and within %.0f MB of each other\n",
              bounded ? "holds" : "DOES NOT HOLD", kPdfPeakLimitMb, kPdfGrowthLimitMb);
  return bounded ? 0 : 1;
}

}  // namespace

}  // namespace tarvelin::bench

int main(int argc, char** argv) {
  using namespace tarvelin::bench;
  try {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
      return runChild(argv[2], argv[3], argv[4]);
    }
    // The corpus and the outputs take some 350 MB, so they go only where they are sent.
    std::filesystem::path dir;
    int runs = 5;
    for (int i = 1; i < argc; i += 2) {
      if (i + 1 < argc && std::strcmp(argv[i], "--dir") == 0) {
        dir = argv[i + 1];
      } else if (i + 1 < argc && std::strcmp(argv[i], "--runs") == 0) {
        runs = std::max(1, std::atoi(argv[i + 1]));
      } else {
        dir.clear();
        break;
      }
    }
    if (dir.empty()) {
      std::fprintf(stderr, "usage: tarvelin_bench --dir DIR [--runs N]\n");
      return 2;
    }
    return runAll(dir, runs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tarvelin_bench: %s\n", error.what());
    return 1;
  }
}
