#pragma once

// One CUPS queue as a printer target sees it: looked up once at start-up, asked for its
// state, and given jobs that are streamed to it. Every job has its own connection, so a
// server restarted between two listings costs nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host/printer/cups_library.h"
#include "platform/host/printer/cups_status.h"

namespace tarvelin::host {

class CupsQueue {
 public:
  // Looks `name` up on the server libcups is pointed at (CUPS_SERVER, client.conf); an
  // empty name is the default destination.
  CupsQueue(std::shared_ptr<const CupsLibrary> cups, std::string_view name);

  // Empty when the queue was found; otherwise why not, naming the queue.
  const std::string& unavailableReason() const { return reason_; }
  const std::string& name() const { return name_; }

  // nullopt when the server cannot be reached or no longer knows the queue.
  std::optional<CupsQueueState> queryState() const;
  // The status the queue's state gives before a job begins: ready, or what keeps it from
  // printing; a queue that cannot be asked is an I/O error.
  std::uint8_t statusBeforeJob() const;

  // Each returns the ready status or what the queue's state says about the refusal. A
  // refusal ends the job: a job that had no data yet is cancelled, one that had keeps what
  // the server took.
  std::uint8_t beginJob(const char* format, const char* title);
  std::uint8_t writeData(std::span<const std::uint8_t> bytes);
  std::uint8_t finishJob();
  bool jobOpen() const { return connection_ != nullptr; }

 private:
  struct Closer {
    decltype(&::httpClose) close;
    void operator()(http_t* http) const { close(http); }
  };
  using Connection = std::unique_ptr<http_t, Closer>;

  Connection connect() const;
  std::uint8_t refused();

  std::shared_ptr<const CupsLibrary> cups_;
  std::string requested_;
  std::string name_;
  std::string reason_;
  Connection connection_;
  int jobId_ = 0;
  bool sentData_ = false;
};

// The queue, on libcups loaded under `soname`; nothing, and `reason` set, when the library or
// the queue cannot be found.
std::optional<CupsQueue> findCupsQueue(std::string_view name, const std::string& soname,
                                       std::string& reason);

}  // namespace tarvelin::host
