#include "host/printer/cups_queue.h"

#include <strings.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "host/printer/shared_library.h"
#include "platform/platform.h"

namespace tarvelin::host {

using namespace platform::printer_status;

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting request asks the host again: often enough that a signal is acted on
// at once, seldom enough that the waiting costs nothing.
constexpr std::chrono::milliseconds kWaitSlice{200};

constexpr std::array<const char*, 4> kStateAttributes{
    "printer-name", "printer-state", "printer-state-reasons", "printer-is-accepting-jobs"};

std::string shownQueue(std::string_view name) {
  return name.empty() ? std::string("the default CUPS queue")
                      : "CUPS queue \"" + std::string(name) + "\"";
}

// The name of the "Default" line of an lpoptions file, without its instance; empty when
// there is none.
std::string lpoptionsDefault(const std::string& file) {
  std::ifstream in(file);
  std::string found;
  for (std::string keyword; in >> keyword;) {
    std::string rest;
    std::getline(in, rest);
    if (keyword.size() != 7 || ::strncasecmp(keyword.c_str(), "default", 7) != 0) continue;
    const std::size_t begin = rest.find_first_not_of(" \t");
    if (begin == std::string::npos) continue;
    found = rest.substr(begin, rest.find_first_of(" \t/", begin) - begin);
  }
  return found;
}

// The default destination the user set for this machine, in the order libcups itself looks:
// the environment, then the user's and the system's lpoptions. Empty leaves it to the server.
std::string localDefault() {
  for (const char* variable : {"LPDEST", "PRINTER"}) {
    const char* value = std::getenv(variable);
    // "lp" is what many shells set PRINTER to without meaning a queue.
    if (value == nullptr || *value == '\0') continue;
    if (std::string_view(variable) == "PRINTER" && std::string_view(value) == "lp") continue;
    const std::string_view name(value);
    return std::string(name.substr(0, name.find('/')));
  }
  if (const char* home = std::getenv("HOME")) {
    std::string name = lpoptionsDefault(std::string(home) + "/.cups/lpoptions");
    if (!name.empty()) return name;
  }
  const char* root = std::getenv("CUPS_SERVERROOT");
  return lpoptionsDefault(std::string(root != nullptr ? root : "/etc/cups") + "/lpoptions");
}

std::shared_ptr<const CupsLibrary> loadCupsLibrary(const std::string& soname, std::string& error) {
  return loadFunctionTable<CupsLibrary>(soname, "printing through CUPS", "libcups2", error,
                                        [](SharedLibrary& library, CupsLibrary& table) {
#define TARVELIN_CUPS_BIND(name) library.bind(table.name, #name);
                                          TARVELIN_CUPS_FUNCTIONS(TARVELIN_CUPS_BIND)
#undef TARVELIN_CUPS_BIND
                                        });
}

}  // namespace

CupsQueue::CupsQueue(std::shared_ptr<const CupsLibrary> cups, std::string_view name,
                     std::chrono::milliseconds answerTimeOut)
    : cups_(std::move(cups)), wait_(std::make_unique<Wait>(Wait{answerTimeOut, {}, {}, false})) {
  lookUp(name);
}

int CupsQueue::stillWaiting(http_t*, void* data) {
  Wait& wait = *static_cast<Wait*>(data);
  // Once given up, every later wait of the operation gives up too, so that libcups's own
  // retries end at once.
  if (!wait.gaveUp && (Clock::now() >= wait.deadline || (wait.check && !wait.check()))) {
    wait.gaveUp = true;
  }
  return wait.gaveUp ? 0 : 1;
}

void CupsQueue::startWaiting() {
  wait_->deadline = Clock::now() + wait_->timeOut;
  wait_->gaveUp = false;
}

CupsQueue::Connection CupsQueue::connect() {
  const int sliceMilliseconds = static_cast<int>(kWaitSlice.count());
  for (;;) {
    const auto began = Clock::now();
    http_t* http = cups_->httpConnect2(cups_->cupsServer(), cups_->ippPort(), nullptr, AF_UNSPEC,
                                       cups_->cupsEncryption(), 1, sliceMilliseconds, nullptr);
    if (http != nullptr) {
      cups_->httpSetTimeout(http, std::chrono::duration<double>(kWaitSlice).count(),
                            &CupsQueue::stillWaiting, wait_.get());
      return Connection(http, Closer{cups_->httpClose});
    }
    // An attempt that failed before its own limit was turned away (nothing listens there);
    // one that ran out of time has found nobody answering yet.
    if (Clock::now() - began < kWaitSlice) return Connection(nullptr, Closer{cups_->httpClose});
    if (stillWaiting(nullptr, wait_.get()) == 0) {
      return Connection(nullptr, Closer{cups_->httpClose});
    }
  }
}

std::string CupsQueue::server() const {
  std::string shown = cups_->cupsServer();
  // A local socket is a path; a network server is a host and a port.
  if (!shown.starts_with('/')) shown += ":" + std::to_string(cups_->ippPort());
  return shown;
}

std::string CupsQueue::noAnswer() const {
  return "the CUPS server at " + server() + " did not answer within " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait_->timeOut).count()) +
         " seconds";
}

CupsQueue::Answer CupsQueue::ask(http_t* http, const std::string& queue) {
  Answer answer;
  ipp_t* request = cups_->ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  const std::string uri = "ipp://localhost/printers/" + queue;
  cups_->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  cups_->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                      cups_->cupsUser());
  cups_->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       static_cast<int>(kStateAttributes.size()), nullptr, kStateAttributes.data());
  // cupsDoRequest takes the request and frees it.
  ipp_t* response = cups_->cupsDoRequest(http, request, "/");
  if (response == nullptr) return answer;
  const ipp_status_t status = cups_->ippGetStatusCode(response);
  answer.missing = status == IPP_STATUS_ERROR_NOT_FOUND;
  if (status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    CupsQueueState state;
    if (ipp_attribute_t* a = cups_->ippFindAttribute(response, "printer-name", IPP_TAG_NAME)) {
      answer.name = cups_->ippGetString(a, 0, nullptr);
    }
    if (ipp_attribute_t* a = cups_->ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
      state.printerState = cups_->ippGetInteger(a, 0);
    }
    if (ipp_attribute_t* a =
            cups_->ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
      for (int i = 0; i < cups_->ippGetCount(a); ++i) {
        if (i > 0) state.reasons += ',';
        state.reasons += cups_->ippGetString(a, i, nullptr);
      }
    }
    if (ipp_attribute_t* a =
            cups_->ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
      state.accepting = cups_->ippGetBoolean(a, 0) != 0;
    }
    answer.state = state;
  }
  cups_->ippDelete(response);
  return answer;
}

void CupsQueue::lookUp(std::string_view name) {
  startWaiting();
  const Connection http = connect();
  if (!http) {
    reason_ = shownQueue(name) + ": " +
              (wait_->gaveUp ? noAnswer() : "no CUPS server answers at " + server());
    return;
  }
  std::string queue(name);
  if (queue.empty()) queue = localDefault();
  if (queue.empty()) {
    const char* serverDefault = cups_->cupsGetDefault2(http.get());
    if (serverDefault == nullptr) {
      reason_ = wait_->gaveUp ? shownQueue(name) + ": " + noAnswer()
                              : std::string("the CUPS server has no default queue");
      return;
    }
    queue = serverDefault;
  }
  const Answer answer = ask(http.get(), queue);
  if (answer.state) {
    // The server's spelling, since names are matched without regard to case.
    name_ = answer.name.empty() ? queue : answer.name;
  } else if (wait_->gaveUp) {
    reason_ = shownQueue(queue) + ": " + noAnswer();
  } else if (answer.missing) {
    reason_ = shownQueue(queue) + " does not exist";
  } else {
    reason_ = shownQueue(queue) + ": the CUPS server at " + server() +
              " cannot be asked: " + cups_->cupsLastErrorString();
  }
}

std::optional<CupsQueueState> CupsQueue::queryState() {
  const Connection http = connect();
  if (!http) return std::nullopt;
  return ask(http.get(), name_).state;
}

std::uint8_t CupsQueue::statusBeforeJob() {
  startWaiting();
  const std::optional<CupsQueueState> state = queryState();
  if (state) return statusFromQueueState(*state, QueueAsked::BeforeJob);
  return wait_->gaveUp ? kTimeOut : kIoError;
}

int CupsQueue::jobOptions(const CupsJobOptions& options, cups_option_t** list) {
  int count = 0;
  *list = nullptr;
  if (options.destinationDefaults) {
    // The lookup goes over the job's own connection, so it waits no longer than the job's
    // other requests do. libcups merges the lpoptions files into what the server says.
    if (cups_dest_t* dest = cups_->cupsGetNamedDest(connection_.get(), name_.c_str(), nullptr)) {
      for (int i = 0; i < dest->num_options; ++i) {
        count = cups_->cupsAddOption(dest->options[i].name, dest->options[i].value, count, list);
      }
      cups_->cupsFreeDests(1, dest);
    }
  }
  for (const auto& [name, value] : options.given) {
    count = cups_->cupsAddOption(name.c_str(), value.c_str(), count, list);
  }
  return count;
}

std::uint8_t CupsQueue::beginJob(const char* format, const char* title,
                                 const CupsJobOptions& options) {
  startWaiting();
  connection_ = connect();
  if (!connection_) return refused();
  cups_option_t* list = nullptr;
  const int count = jobOptions(options, &list);
  if (wait_->gaveUp) {
    cups_->cupsFreeOptions(count, list);
    return refused();
  }
  jobId_ = cups_->cupsCreateJob(connection_.get(), name_.c_str(), title, count, list);
  cups_->cupsFreeOptions(count, list);
  if (jobId_ == 0) return refused();
  sentData_ = false;
  if (cups_->cupsStartDocument(connection_.get(), name_.c_str(), jobId_, title, format, 1) !=
      HTTP_STATUS_CONTINUE) {
    return refused();
  }
  return kReady;
}

std::uint8_t CupsQueue::writeData(std::span<const std::uint8_t> bytes) {
  if (!connection_) return kIoError;
  if (bytes.empty()) return kReady;
  // The time-out is for a server that takes nothing, not for a long job.
  startWaiting();
  if (cups_->cupsWriteRequestData(connection_.get(), reinterpret_cast<const char*>(bytes.data()),
                                  bytes.size()) != HTTP_STATUS_CONTINUE) {
    return refused();
  }
  sentData_ = true;
  return kReady;
}

std::uint8_t CupsQueue::finishJob() {
  if (!connection_) return kIoError;
  startWaiting();
  if (cups_->cupsFinishDocument(connection_.get(), name_.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    return refused();
  }
  connection_.reset();
  jobId_ = 0;
  return kReady;
}

std::uint8_t CupsQueue::refused() {
  connection_.reset();
  const bool cancel = jobId_ != 0 && !sentData_;
  const int job = jobId_;
  jobId_ = 0;
  sentData_ = false;
  // A server that does not answer is asked nothing more: each question would wait as long.
  if (wait_->gaveUp) return kTimeOut;
  // A job that never got a byte would wait in the queue for nothing; one that did keeps what
  // the server took, as a printer keeps what it printed.
  if (cancel) {
    const Connection other = connect();
    if (other) cups_->cupsCancelJob2(other.get(), name_.c_str(), job, 0);
  }
  const std::optional<CupsQueueState> state = queryState();
  if (wait_->gaveUp) return kTimeOut;
  return statusFromQueueState(state.value_or(CupsQueueState{}), QueueAsked::AfterRefusal);
}

std::optional<CupsQueue> findCupsQueue(std::string_view name, const std::string& soname,
                                       std::chrono::milliseconds answerTimeOut,
                                       std::string& reason) {
  std::shared_ptr<const CupsLibrary> cups = loadCupsLibrary(soname, reason);
  if (!cups) return std::nullopt;
  CupsQueue queue(std::move(cups), name, answerTimeOut);
  if (!queue.unavailableReason().empty()) {
    reason = queue.unavailableReason();
    return std::nullopt;
  }
  return queue;
}

}  // namespace tarvelin::host
