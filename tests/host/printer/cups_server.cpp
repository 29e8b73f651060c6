/*
 * Runs a real cupsd as a child process in a temporary directory, with a shell script as its
 * backend that leaves each job in files the tests can read. The constructor writes the
 * configuration and points libcups at the server; start spawns the process and returns once every
 * queue can be looked up. The out directory carries both directions: the mode goes in through a
 * file, and job bytes and details are read back from it. Queue states and admin requests go over a
 * new connection each time. The process has to end before its directory is removed.
 */
#include "cups_server.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tarvelin::hosttest {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Upper bounds and not delays: waitUntil looks every 5 ms and returns once its condition holds, so
// a generous limit costs time only on failure.
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kStopLimit = std::chrono::seconds(5);
constexpr auto kWaitLimit = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(5);

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kSystemServerBin = "/usr/lib/cups";

// Appends every job to a file of its own, named by the job id; "mode" in the same directory
// says whether to print, to report the paper out, or to fail.
constexpr std::string_view kBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Tarvelin test capture"'
  exit 0
fi
dir=${DEVICE_URI#capture:}
mode=$(cat "$dir/mode" 2>/dev/null)
case "$mode" in
  media-empty) echo "STATE: +media-empty-error" >&2; exit 4 ;;
  fail) exit 1 ;;
esac
echo "STATE: -media-empty-error" >&2
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$dir/job-$1.part" || exit 1
printf '%s' "$CONTENT_TYPE" > "$dir/job-$1.type"
printf '%s' "$PRINTER" > "$dir/job-$1.queue"
printf '%s' "$3" > "$dir/job-$1.title"
printf '%s' "$5" > "$dir/job-$1.options"
mv "$dir/job-$1.part" "$dir/job-$1"
exit 0
)";

// Replaces the whole content, so going from media-empty to print leaves no tail of the longer
// word.
void writeText(const fs::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// A file that cannot be opened reads as empty, which lets start quote logs that may not exist yet.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <class Condition>
bool waitUntil(Condition&& condition, Clock::duration limit) {
  // The condition is tested before the deadline, so it is tried at least once, and once more after
  // the last sleep.
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Job files by id; the backend writes "job-ID" last, once the bytes are complete.
std::map<int, fs::path> finishedJobs(const fs::path& out) {
  // Keyed by number, so that job 10 comes after job 9; a directory has no order of its own.
  std::map<int, fs::path> jobs;
  for (const auto& entry : fs::directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("job-")) continue;
    const std::string id = name.substr(4);
    // Passes over the backend's other files: job-12.type leaves "12.type", and the dot is not a
    // digit.
    if (id.empty() || !std::all_of(id.begin(), id.end(), ::isdigit)) continue;
    jobs[std::stoi(id)] = entry.path();
  }
  return jobs;
}

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpCloser>;

// Gives up after 1000 ms and then returns an empty pointer. libcups takes a host that begins with
// a slash as the path of a unix socket.
Connection connectTo(const std::string& host, int port) {
  return Connection(httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                                 1000, nullptr));
}

// A loopback port nothing listens on now; the kernel does not hand it out again at once.
int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so bind chooses a free one and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no loopback port for cupsd");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace

CupsServer::CupsServer(std::vector<QueueSetup> queues, Transport transport)
    : queues_(std::move(queues)) {
  // Short, so the socket path stays well within what a unix socket allows.
  std::string name = "/tmp/tarvelin-cups-XXXXXX";
  // mkdtemp replaces the X's in place and so needs the string's own buffer.
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = name;
  out_ = root_ / "out";
  if (transport == Transport::LoopbackTcp) {
    host_ = "127.0.0.1";
    port_ = freeLoopbackPort();
    address_ = host_ + ":" + std::to_string(port_);
  } else {
    host_ = (root_ / "cups.sock").string();
    port_ = ippPort();
    address_ = host_;
  }
  // The order matters: the configuration needs the address and the out path, and the mode file
  // needs the out directory made here.
  writeConfiguration();
  setBackendMode("print");
  cupsSetServer(address_.c_str());
}

CupsServer::~CupsServer() {
  stop();
  // A null name gives libcups its usual server back. The error code below keeps a failed removal
  // from throwing out of the destructor.
  cupsSetServer(nullptr);
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void CupsServer::writeConfiguration() {
  for (const char* sub : {"etc", "bin", "bin/backend", "spool", "cache", "state", "log", "out"}) {
    fs::create_directories(root_ / sub);
  }
  // The system's filters and helpers, and our own backend in place of the real ones.
  for (const char* sub : {"cgi-bin", "daemon", "driver", "filter", "monitor", "notifier"}) {
    fs::create_symlink(fs::path(kSystemServerBin) / sub, root_ / "bin" / sub);
  }
  const fs::path backend = root_ / "bin" / "backend" / "capture";
  writeText(backend, kBackend);
  // Owner-only, so the scheduler runs it as root and it may write into our directory.
  fs::permissions(backend, fs::perms::owner_all, fs::perm_options::replace);

  const std::string r = root_.string();
  writeText(root_ / "etc" / "cups-files.conf",
            "ServerRoot " + r + "/etc\nServerBin " + r + "/bin\nRequestRoot " + r +
                "/spool\nTempDir " + r + "/spool\nCacheDir " + r + "/cache\nStateDir " + r +
                "/state\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                "/log/access_log\nPageLog " + r +
                "/log/page_log\nDataDir /usr/share/cups\nFileDevice No\nSandboxing Relaxed\n"
                "SystemGroup root\n");
  // The policy asks no authentication for any operation, so resume works without a password.
  writeText(root_ / "etc" / "cupsd.conf",
            "Listen " + address_ +
                "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultShared No\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  std::string printers;
  for (const QueueSetup& queue : queues_) {
    printers += std::string(queue.isDefault ? "<DefaultPrinter " : "<Printer ") + queue.name +
                ">\nDeviceURI capture:" + out_.string() + "\nState Idle\nAccepting " +
                (queue.accepting ? "Yes" : "No") + "\n";
    // Writes one Reason line per comma-separated item: "a,b" gives two, an empty string none. At
    // the last item comma is npos, so substr takes all that is left and rest becomes empty, which
    // ends the loop.
    for (std::string_view rest = queue.reasons; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      printers += "Reason " + std::string(rest.substr(0, comma)) + "\n";
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    // With stop-printer a failing backend stops the queue and the job is kept, which the
    // out-of-paper test needs in order to print it after the resume.
    printers += "Shared No\nErrorPolicy stop-printer\n</Printer>\n";
  }
  writeText(root_ / "etc" / "printers.conf", printers);
}

void CupsServer::start() {
  // Does nothing while the server runs. After a stop it starts again on the same files and
  // address.
  if (pid_ > 0) return;
  const std::string config = (root_ / "etc" / "cupsd.conf").string();
  const std::string files = (root_ / "etc" / "cups-files.conf").string();
  const std::string output = (root_ / "log" / "cupsd.out").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  // The actions run in the order they are added, so standard error joins the log only after
  // descriptor 1 is open on it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // With -f cupsd stays in the foreground, so pid_ is the scheduler itself and the signals and
  // waits below reach it.
  const char* argv[] = {kCupsd, "-f", "-c", config.c_str(), "-s", files.c_str(), nullptr};
  const int spawned =
      posix_spawn(&pid_, kCupsd, &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number, and pid_ cannot be relied on after a failure.
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error(std::string("cannot start cupsd: ") + std::strerror(spawned));
  }
  if (!waitUntil([&] { return answers(); }, kStartLimit)) {
    stop();
    // The logs go into the message because the directory is removed with the object.
    throw std::runtime_error("cupsd did not come up; see " + output + " and " +
                             (root_ / "log" / "error_log").string() + ":\n" + readText(output) +
                             readText(root_ / "log" / "error_log"));
  }
}

bool CupsServer::answers() const {
  int status = 0;
  // With WNOHANG this returns at once: pid_ if the child has ended, 0 while it runs.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) return false;
  const Connection http = connectTo(host_, port_);
  if (!http) return false;
  // A connection alone is not enough; a test may ask for its queue right after start.
  for (const QueueSetup& queue : queues_) {
    cups_dest_t* dest = cupsGetNamedDest(http.get(), queue.name.c_str(), nullptr);
    if (dest == nullptr) return false;
    cupsFreeDests(1, dest);
  }
  return true;
}

void CupsServer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // A frozen server only sees the SIGTERM once it runs again.
  ::kill(pid_, SIGCONT);
  int status = 0;
  // The wait also reaps the child, so no zombie is left behind.
  const bool ended =
      waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, kStopLimit);
  // SIGKILL cannot be caught or ignored, so the blocking wait returns.
  if (!ended) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

// Halts the scheduler process with its sockets still open; backends already running are separate
// processes and go on.
void CupsServer::freeze() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void CupsServer::proceed() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

// Takes effect at the backend's next run. A word other than media-empty or fail means print.
void CupsServer::setBackendMode(std::string_view mode) {
  writeText(out_ / "mode", mode);
}

std::vector<std::string> CupsServer::jobs() const {
  std::vector<std::string> bytes;
  for (const auto& [id, file] : finishedJobs(out_)) bytes.push_back(readText(file));
  return bytes;
}

// The backend writes the details before it renames the job's file, so they are complete for each
// job listed, and index i here belongs to index i of jobs.
std::vector<std::string> CupsServer::jobDetail(std::string_view suffix) const {
  std::vector<std::string> details;
  for (const auto& [id, file] : finishedJobs(out_)) {
    details.push_back(readText(out_ / ("job-" + std::to_string(id) + std::string(suffix))));
  }
  return details;
}

bool CupsServer::waitForJobs(std::size_t count) const {
  return waitUntil([&] { return finishedJobs(out_).size() >= count; }, kWaitLimit);
}

// No connection and an unknown queue both give nullopt. A missing option reads as an empty string,
// which makes the printer state 0.
std::optional<host::CupsQueueState> CupsServer::state(const std::string& queue) const {
  const Connection http = connectTo(host_, port_);
  if (!http) return std::nullopt;
  cups_dest_t* dest = cupsGetNamedDest(http.get(), queue.c_str(), nullptr);
  if (dest == nullptr) return std::nullopt;
  host::CupsQueueState state;
  const auto option = [&](const char* name) {
    const char* value = cupsGetOption(name, dest->num_options, dest->options);
    return std::string(value != nullptr ? value : "");
  };
  state.printerState = std::atoi(option("printer-state").c_str());
  state.reasons = option("printer-state-reasons");
  state.accepting = option("printer-is-accepting-jobs") == "true";
  cupsFreeDests(1, dest);
  return state;
}

bool CupsServer::waitForState(
    const std::string& queue,
    const std::function<bool(const host::CupsQueueState&)>& condition) const {
  return waitUntil(
      [&] {
        // No state counts as not yet, so the polling goes on.
        const auto now = state(queue);
        return now && condition(*now);
      },
      kWaitLimit);
}

void CupsServer::resume(const std::string& queue) {
  adminRequest(IPP_OP_RESUME_PRINTER, queue);
}

void CupsServer::adminRequest(int operation, const std::string& queue) {
  const Connection http = connectTo(host_, port_);
  if (!http) throw std::runtime_error("cupsd does not answer");
  ipp_t* request = ippNewRequest(static_cast<ipp_op_t>(operation));
  // The connection decides which server is asked; the URI only has to name the queue.
  const std::string uri = "ipp://localhost/printers/" + queue;
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  // cupsDoRequest frees the request itself, so only the response is deleted.
  ippDelete(cupsDoRequest(http.get(), request, "/admin/"));
  // Statuses up to this one are successes, those above it errors.
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    throw std::runtime_error(std::string("CUPS refused an admin request: ") +
                             cupsLastErrorString());
  }
}

ServerVariable::ServerVariable(const std::string& value) {
  // Copied before setenv can replace it. With no old value the destructor removes the variable
  // instead of setting it empty.
  if (const char* old = std::getenv("CUPS_SERVER")) old_ = old;
  ::setenv("CUPS_SERVER", value.c_str(), 1);
}

ServerVariable::~ServerVariable() {
  if (old_) {
    ::setenv("CUPS_SERVER", old_->c_str(), 1);
  } else {
    ::unsetenv("CUPS_SERVER");
  }
}

}  // namespace tarvelin::hosttest
