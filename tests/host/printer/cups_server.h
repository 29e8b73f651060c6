#pragma once

// A CUPS scheduler of the test's own: started on a private unix socket (or a loopback TCP
// port, as a network print server) with its own
// configuration, spool and state directories (nothing of the system's CUPS is touched), with
// raw queues whose device is a small backend that keeps every job's bytes in a file of its
// own and that can be told to report the paper out or to fail. libcups in this thread is
// pointed at it while the server object lives.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/printer/cups_status.h"

namespace tarvelin::hosttest {

struct QueueSetup {
  std::string name;
  bool accepting = true;
  bool isDefault = false;
  // printer-state-reasons the queue starts with, comma-separated, as CUPS keeps them across
  // restarts.
  std::string reasons = {};
};

enum class Transport { LocalSocket, LoopbackTcp };

class CupsServer {
 public:
  explicit CupsServer(std::vector<QueueSetup> queues = {{"raw"}},
                      Transport transport = Transport::LocalSocket);
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;
  ~CupsServer();

  // Starts the scheduler and returns once it answers for every queue.
  void start();
  // Stops it by its process id: SIGTERM, a bounded wait, then SIGKILL.
  void stop();
  // Freezes it with SIGSTOP, as a server that stops answering: connections are still taken
  // by the kernel, requests are never answered. proceed() lets it go on with SIGCONT.
  void freeze();
  void proceed();

  // Where libcups reaches it, as CUPS_SERVER gives it: the socket's path, or host:port.
  const std::string& address() const { return address_; }

  // What the backend does with the next jobs: "print", "media-empty" (reports
  // media-empty-error and stops the queue) or "fail" (the queue's error policy stops it).
  void setBackendMode(std::string_view mode);

  // The bytes of every job the backend has printed, in job order.
  std::vector<std::string> jobs() const;
  // The document format CUPS handed to the backend for each of them, and the queue.
  std::vector<std::string> jobTypes() const { return jobDetail(".type"); }
  std::vector<std::string> jobQueues() const { return jobDetail(".queue"); }
  // The job's name and the options the job was printed with, as the backend is given them.
  std::vector<std::string> jobTitles() const { return jobDetail(".title"); }
  std::vector<std::string> jobOptions() const { return jobDetail(".options"); }
  // Waits, bounded, until the backend has printed `count` jobs; false if it never does.
  bool waitForJobs(std::size_t count) const;

  std::optional<host::CupsQueueState> state(const std::string& queue) const;
  // Waits, bounded, until the queue's state satisfies `condition`.
  bool waitForState(const std::string& queue,
                    const std::function<bool(const host::CupsQueueState&)>& condition) const;
  void resume(const std::string& queue);

 private:
  void writeConfiguration();
  void adminRequest(int operation, const std::string& queue);
  bool answers() const;
  std::vector<std::string> jobDetail(std::string_view suffix) const;

  std::vector<QueueSetup> queues_;
  std::filesystem::path root_;
  std::filesystem::path out_;
  std::string host_;
  int port_ = 0;
  std::string address_;
  pid_t pid_ = -1;
};

// CUPS_SERVER for the processes started while it lives, restored after.
class ServerVariable {
 public:
  explicit ServerVariable(const std::string& value);
  ServerVariable(const ServerVariable&) = delete;
  ServerVariable& operator=(const ServerVariable&) = delete;
  ~ServerVariable();

 private:
  std::optional<std::string> old_;
};

}  // namespace tarvelin::hosttest
