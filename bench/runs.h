#pragma once

// One measured run of each kind, as the child process of the benchmark performs it.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarvelin::host {
class HostDisk;
class HostPrinter;
}  // namespace tarvelin::host

namespace tarvelin::bench {

struct RunFigures {
  double seconds = 0;
  std::uint64_t lines = 0;        // lines read by the program (file lines for the copy)
  std::uint64_t outputBytes = 0;  // what reached the printer (or the copy)
  std::uint64_t outputHash = 0;   // of those bytes, so that runs can be compared
  int errorCode = 0;              // the error screen's code; 0 when the listing finished
};

// The whole program on the in-memory screen, a scripted user typing `corpus`'s name, with the
// host's disk and printer; the figures of the listing itself.
RunFigures listOnTheMemoryScreen(const std::filesystem::path& corpus, host::HostDisk& disk,
                                 host::HostPrinter& printer);
// The whole program on the in-memory screen with a scripted user, listing `corpus`.
RunFigures runHeadlessListing(const std::filesystem::path& corpus,
                              const std::filesystem::path& workDir);
// The same on the terminal platform, with standard input and output a terminal.
RunFigures runTerminalListing(const std::filesystem::path& corpus,
                              const std::filesystem::path& workDir);
// The whole program listing `corpus` to the `pdf:` printer, timed until the document is
// complete; `lines` and `outputHash` give the document's pages.
RunFigures runPdfRender(const std::filesystem::path& corpus, const std::filesystem::path& workDir);
// `fold -b -w 132` of `corpus` into a file in `workDir`: a common tool that does a little
// less than the listing does to each line, for a reference.
RunFigures runFold(const std::filesystem::path& corpus, const std::filesystem::path& workDir);
// The program as built, listing `corpus` headless from its command line to a capture file in
// `workDir`, timed from its start to its end.
RunFigures runCommandLine(const std::filesystem::path& corpus,
                          const std::filesystem::path& workDir);
// The same with the program's standard streams a pseudo-terminal of 80 x 25, whose output is
// read and thrown away: the screen drawn as a user sees it.
RunFigures runCommandLineOnTerminal(const std::filesystem::path& corpus,
                                    const std::filesystem::path& workDir);
// `count` small listings in `directory`, F00000.BAS and on; the ones there already are kept.
void writeManyFiles(const std::filesystem::path& directory, std::size_t count);
// The program as built, given every file of `directory` as a FILE (by its path), listing them
// headless to a capture file in `workDir`; `lines` is the number of FILEs.
RunFigures runManyFiles(const std::filesystem::path& directory,
                        const std::filesystem::path& workDir);
// A plain copy of `corpus` into `workDir` with large reads and writes.
RunFigures runCopy(const std::filesystem::path& corpus, const std::filesystem::path& workDir);

std::uint64_t hashBytes(const std::uint8_t* data, std::size_t size,
                        std::uint64_t hash = 0xcbf29ce484222325ULL);
// Removes what a run wrote, once it has been measured.
void discardOutput(const std::filesystem::path& output);
std::uint64_t hashFile(const std::filesystem::path& path, std::uint64_t* size = nullptr);

}  // namespace tarvelin::bench
