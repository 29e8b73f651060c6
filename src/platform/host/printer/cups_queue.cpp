/*
 * Finds a CUPS queue through libcups loaded at run time, asks for its state and sends it one job
 * at a time. beginJob opens the connection kept in connection_, writeData needs it, and finishJob
 * or refused closes it; state queries use connections of their own. connection_, jobId_ and
 * sentData_ together describe the open job, and refused decides from the last two whether the job
 * must be cancelled.
 */
#include "platform/host/printer/cups_queue.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/host/printer/shared_library.h"
#include "platform/platform.h"

namespace tarvelin::host {

using namespace platform::printer_status;

namespace {

// When beginJob cannot connect, refused tries once more through queryState, so a dead server can
// hold the caller for about twice this long, 20 seconds.
constexpr int kConnectMilliseconds = 10000;

std::string shownQueue(std::string_view name) {
  return name.empty() ? std::string("the default CUPS queue")
                      : "CUPS queue \"" + std::string(name) + "\"";
}

std::shared_ptr<const CupsLibrary> loadCupsLibrary(const std::string& soname, std::string& error) {
  return loadFunctionTable<CupsLibrary>(soname, "printing through CUPS", error,
                                        [](SharedLibrary& library, CupsLibrary& table) {
#define TARVELIN_CUPS_BIND(name) library.bind(table.name, #name);
                                          TARVELIN_CUPS_FUNCTIONS(TARVELIN_CUPS_BIND)
#undef TARVELIN_CUPS_BIND
                                        });
}

}  // namespace

CupsQueue::Connection CupsQueue::connect() const {
  return Connection(cups_->httpConnect2(cups_->cupsServer(), cups_->ippPort(), nullptr, AF_UNSPEC,
                                        cups_->cupsEncryption(), 1, kConnectMilliseconds, nullptr),
                    Closer{cups_->httpClose});
}

CupsQueue::CupsQueue(std::shared_ptr<const CupsLibrary> cups, std::string_view name)
    : cups_(std::move(cups)), requested_(name) {
  const Connection http = connect();
  if (!http) {
    // libcups keeps no useful cause for a failed connection, so the server is named instead.
    reason_ = shownQueue(name) + ": no CUPS server answers at " + cups_->cupsServer();
    return;
  }
  cups_dest_t* dest = cups_->cupsGetNamedDest(
      http.get(), requested_.empty() ? nullptr : requested_.c_str(), nullptr);
  if (dest == nullptr) {
    reason_ = requested_.empty() ? std::string("the CUPS server has no default queue")
                                 : shownQueue(name) + " does not exist";
    return;
  }
  // The server's own name for the queue is kept, so an empty request stays with the default found
  // here even if the default changes later; it is copied before dest is freed.
  name_ = dest->name;
  cups_->cupsFreeDests(1, dest);
}

std::optional<CupsQueueState> CupsQueue::queryState() const {
  const Connection http = connect();
  if (!http) return std::nullopt;
  cups_dest_t* dest = cups_->cupsGetNamedDest(http.get(), name_.c_str(), nullptr);
  if (dest == nullptr) return std::nullopt;
  CupsQueueState state;
  // An option the server does not give leaves its field of the state at the default.
  if (const char* value = cups_->cupsGetOption("printer-state", dest->num_options, dest->options)) {
    state.printerState = std::atoi(value);
  }
  if (const char* value =
          cups_->cupsGetOption("printer-state-reasons", dest->num_options, dest->options)) {
    state.reasons = value;
  }
  if (const char* value =
          cups_->cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options)) {
    state.accepting = std::strcmp(value, "true") == 0;
  }
  cups_->cupsFreeDests(1, dest);
  return state;
}

std::uint8_t CupsQueue::statusBeforeJob() const {
  const std::optional<CupsQueueState> state = queryState();
  return state ? statusFromQueueState(*state, false) : kIoError;
}

std::uint8_t CupsQueue::beginJob(const char* format, const char* title) {
  connection_ = connect();
  if (!connection_) return refused();
  jobId_ = cups_->cupsCreateJob(connection_.get(), name_.c_str(), title, 0, nullptr);
  if (jobId_ == 0) return refused();
  // finishJob leaves this true after a job with data, and a refusal of the document below would
  // then not cancel the new, empty job.
  sentData_ = false;
  if (cups_->cupsStartDocument(connection_.get(), name_.c_str(), jobId_, title, format, 1) !=
      HTTP_STATUS_CONTINUE) {
    return refused();
  }
  return kReady;
}

std::uint8_t CupsQueue::writeData(std::span<const std::uint8_t> bytes) {
  if (!connection_) return kIoError;
  // Returns before sentData_ is set, so that the flag stands for data the server has taken.
  if (bytes.empty()) return kReady;
  if (cups_->cupsWriteRequestData(connection_.get(), reinterpret_cast<const char*>(bytes.data()),
                                  bytes.size()) != HTTP_STATUS_CONTINUE) {
    return refused();
  }
  sentData_ = true;
  return kReady;
}

std::uint8_t CupsQueue::finishJob() {
  if (!connection_) return kIoError;
  // IPP numbers its successes lowest: 1, success with ignored attributes, passes, while 0x0400, a
  // bad request, is refused.
  if (cups_->cupsFinishDocument(connection_.get(), name_.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    return refused();
  }
  connection_.reset();
  jobId_ = 0;
  return kReady;
}

std::uint8_t CupsQueue::refused() {
  // A job that never got a byte would wait in the queue for nothing; one that did keeps what
  // the server took, as a printer keeps what it printed.
  if (jobId_ != 0 && !sentData_) {
    // The job's own connection may be broken or in the middle of sending the document, so the
    // cancel goes over a fresh one; if that cannot be made either, the job is left.
    const Connection other = connect();
    if (other) cups_->cupsCancelJob2(other.get(), name_.c_str(), jobId_, 0);
  }
  connection_.reset();
  jobId_ = 0;
  sentData_ = false;
  return statusFromQueueState(queryState().value_or(CupsQueueState{}), true);
}

std::optional<CupsQueue> findCupsQueue(std::string_view name, const std::string& soname,
                                       std::string& reason) {
  std::shared_ptr<const CupsLibrary> cups = loadCupsLibrary(soname, reason);
  if (!cups) return std::nullopt;
  CupsQueue queue(std::move(cups), name);
  // The constructor reports a failed lookup only through this text, so empty means found.
  if (!queue.unavailableReason().empty()) {
    reason = queue.unavailableReason();
    return std::nullopt;
  }
  return queue;
}

}  // namespace tarvelin::host
