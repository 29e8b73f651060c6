#pragma once

// One CUPS queue as a printer target sees it: looked up once at start-up, asked for its
// state, and given jobs that are streamed to it. Every job has its own connection, so a
// server restarted between two listings costs nothing. Every request waits on the server
// only as long as the printer time-out, and asks the host again and again meanwhile, so a
// server that stopped answering neither freezes the program nor holds off its signals.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/printer/cups_library.h"
#include "host/printer/cups_status.h"

namespace tarvelin::host {

// What a job is printed with besides its data.
struct CupsJobOptions {
  // The destination's defaults and the user's and the system's lpoptions for it, as lp
  // applies them; a raw job has none, since no filter would read them.
  bool destinationDefaults = false;
  // Options that win over the defaults, such as the media the pages were laid out for.
  std::vector<std::pair<std::string, std::string>> given = {};
};

class CupsQueue {
 public:
  // Looks `name` up on the server libcups is pointed at (CUPS_SERVER, client.conf); an
  // empty name is the default destination. A server that leaves a request unanswered for
  // `answerTimeOut` counts as not answering.
  CupsQueue(std::shared_ptr<const CupsLibrary> cups, std::string_view name,
            std::chrono::milliseconds answerTimeOut);

  // Empty when the queue was found; otherwise why not, naming the queue.
  const std::string& unavailableReason() const { return reason_; }
  const std::string& name() const { return name_; }

  // Asked while a request waits for the server; false gives the request up at once, and
  // the request counts as timed out.
  void setWaitCheck(std::function<bool()> check) { wait_->check = std::move(check); }

  // nullopt when the server cannot be reached, does not answer, or no longer knows the
  // queue.
  std::optional<CupsQueueState> queryState();
  // The status the queue's state gives before a job begins: ready, or what keeps it from
  // printing; a server that does not answer is a time-out, one that cannot be asked an I/O
  // error.
  std::uint8_t statusBeforeJob();

  // Each returns the ready status or what the queue's state says about the refusal. A
  // refusal ends the job: a job that had no data yet is cancelled, one that had keeps what
  // the server took. A request the server left unanswered is a time-out.
  std::uint8_t beginJob(const char* format, const char* title, const CupsJobOptions& options = {});
  std::uint8_t writeData(std::span<const std::uint8_t> bytes);
  std::uint8_t finishJob();
  bool jobOpen() const { return connection_ != nullptr; }

 private:
  struct Closer {
    decltype(&::httpClose) close;
    void operator()(http_t* http) const { close(http); }
  };
  using Connection = std::unique_ptr<http_t, Closer>;

  // What the requests of one operation wait under. It lives on the heap so that the
  // pointer libcups keeps to it stays good when the queue is moved.
  struct Wait {
    std::chrono::milliseconds timeOut;
    std::chrono::steady_clock::time_point deadline;
    std::function<bool()> check;
    bool gaveUp = false;
  };
  static int stillWaiting(http_t*, void* wait);

  struct Answer {
    std::optional<CupsQueueState> state;
    std::string name;
    bool missing = false;  // the server answered that it has no such queue
  };

  void startWaiting();
  Connection connect();
  Answer ask(http_t* http, const std::string& queue);
  void lookUp(std::string_view name);
  std::string server() const;
  std::string noAnswer() const;
  std::uint8_t refused();
  // The options of a job about to be created on the open connection, in libcups's form;
  // the caller frees them.
  int jobOptions(const CupsJobOptions& options, cups_option_t** list);

  std::shared_ptr<const CupsLibrary> cups_;
  std::unique_ptr<Wait> wait_;
  std::string name_;
  std::string reason_;
  Connection connection_;
  int jobId_ = 0;
  bool sentData_ = false;
};

// The queue, on libcups loaded under `soname`; nothing, and `reason` set, when the library or
// the queue cannot be found or the server does not answer within `answerTimeOut`.
std::optional<CupsQueue> findCupsQueue(std::string_view name, const std::string& soname,
                                       std::chrono::milliseconds answerTimeOut,
                                       std::string& reason);

}  // namespace tarvelin::host
