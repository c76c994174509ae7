#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakRef.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace net {

// One FTP upload: a local file stored under a remote path relative to the login folder. Made by
// FtpRequestQueue::addRequestForUploadingFile; the main thread owns everything but the cancel flag,
// which the transfer thread reads.
class FtpRequest {
 public:
  FtpRequest(std::string localPath, std::string remotePath);

  const std::string& localPath() const { return localPath_; }
  const std::string& remotePath() const { return remotePath_; }

  // Whatever the owner keys its task by; empty until it sets it.
  const std::string& taskId() const { return taskId_; }
  void setTaskId(std::string taskId) { taskId_ = std::move(taskId); }

  // Ends the request: a waiting one never starts, a running one stops its transfer. Unless marked
  // silent, the delegate then hears requestFailed with "cancelled".
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }
  void setSilentCancel(bool silent) { silentCancel_ = silent; }
  bool isSilentCancel() const { return silentCancel_; }

 private:
  std::string localPath_;
  std::string remotePath_;
  std::string taskId_;
  std::atomic<bool> cancelled_{false};
  bool silentCancel_ = false;
};

using FtpRequestRef = std::shared_ptr<FtpRequest>;

// What the queue tells its owner, always on the main run loop.
class FtpRequestQueueDelegate {
 public:
  virtual ~FtpRequestQueueDelegate() = default;
  // The request is about to start its transfer.
  virtual void requestScheduled(const FtpRequestRef& request) = 0;
  // Progress of an upload as a fraction, in whole-percent steps, never going back, ending at 1.
  virtual void percentCompleted(const FtpRequestRef& request, float fraction) = 0;
  virtual void uploadCompleted(const FtpRequestRef& request) = 0;
  // `error` is a sentence a person can read (libcurl's message for a transfer failure).
  virtual void requestFailed(const FtpRequestRef& request, const std::string& error) = 0;
};

// FTP uploads one at a time, in the order queued, on libcurl. One transfer thread owns the curl
// handle (so the control connection is kept between files); the queue itself and every delegate
// call belong to the main run loop.
//
// Each upload reads its local file when it starts (a missing file fails the request), logs in
// with the account as it stands at that moment, creates missing remote folders and replaces a
// remote file of the same name (STOR), in passive mode. A connection attempt gives up after 15 s
// and a transfer that makes no progress for 60 s fails. Neither the password nor a protocol
// trace is ever logged.
class FtpRequestQueue {
 public:
  static constexpr long kConnectTimeoutSeconds = 15;
  // A server that takes no byte for this long is treated as gone.
  static constexpr long kStallTimeoutSeconds = 60;

  // `host` is "server:port" (or "server"); the delegate must outlive the queue.
  FtpRequestQueue(std::string host, std::string userName, std::string password, FtpRequestQueueDelegate* delegate);
  // Stops the running transfer (without a delegate call) and waits for the transfer thread.
  ~FtpRequestQueue();
  FtpRequestQueue(const FtpRequestQueue&) = delete;
  FtpRequestQueue& operator=(const FtpRequestQueue&) = delete;

  // The account for requests that start from now on.
  void setHost(std::string host) { host_ = std::move(host); }
  void setUserName(std::string userName) { userName_ = std::move(userName); }
  void setPassword(std::string password) { password_ = std::move(password); }
  const std::string& host() const { return host_; }
  const std::string& userName() const { return userName_; }

  // Queues an upload; it starts with start() once the requests before it are done.
  FtpRequestRef addRequestForUploadingFile(const std::string& localPath, const std::string& remotePath);
  // Begins the next request unless one is running.
  void start();
  // Empties the queue, cancels the running request without any delegate call, and stops.
  void stopAndCancelAllRequests();
  // Takes a waiting request out of the queue (the running one is not in it).
  void removeRequest(const FtpRequestRef& request);
  FtpRequestRef currentRequest() const { return current_; }
  bool isRunning() const { return running_; }
  // Forgets the running request, so that the next start() begins the next queued one.
  void setRunning(bool running);
  // The running request when its task id matches, else the first queued one that does.
  FtpRequestRef getRequestByTaskId(const std::string& taskId) const;
  // The running request (when any) and then the waiting ones, in queue order.
  std::vector<FtpRequestRef> requests() const;
  // Uploads handed to a transfer thread and not yet done, in every queue of the process (the
  // shell's `idle` waits until none is left).
  static int64_t transfersInFlight();

 private:
  struct Worker;
  struct Outcome {
    bool ok = false;
    std::string error;
  };
  void finished(const FtpRequestRef& request, const Outcome& outcome);
  void progressed(const FtpRequestRef& request, float fraction);

  std::string host_;
  std::string userName_;
  std::string password_;
  FtpRequestQueueDelegate* delegate_;
  // The loop the queue was made on; what comes after it has ended is dropped.
  foundation::LoopPoster loop_;
  std::deque<FtpRequestRef> queue_;
  FtpRequestRef current_;
  bool running_ = false;
  // Closures posted back from the transfer thread hold this weakly: none runs after the queue is gone.
  foundation::AliveToken<FtpRequestQueue> self_{this};
  std::unique_ptr<Worker> worker_;

  friend struct Worker;
};

// The address libcurl is given for a remote path: "ftp://host/" and the path's segments, each
// escaped; none when a segment is empty, "." or "..", which would leave the login folder's tree.
std::optional<std::string> ftpUploadUrl(const std::string& host, const std::string& remotePath);

}  // namespace net
