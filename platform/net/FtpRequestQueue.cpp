/*
 * Uploads files to an FTP server one at a time. Requests wait until start() takes the front one,
 * makes its URL and hands it to a Worker, whose thread runs the blocking libcurl transfer.
 * Progress and the outcome come back as tasks posted to the main run loop, where they reach the
 * delegate, and finished() then starts the next request. The queue's own methods take no lock: the
 * worker reaches them through those tasks alone.
 */
#include "platform/net/FtpRequestQueue.h"

#include "platform/foundation/RunLoop.h"

#include "platform/net/CurlLibrary.h"

#include <sys/stat.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <thread>

namespace net {

namespace {

constexpr const char* kCancelled = "cancelled";
// Large reads keep a fast link busy; libcurl's default of 64 KiB costs a third of the throughput
// on loopback.
constexpr long kUploadBufferSize = 512 * 1024;

}  // namespace

FtpRequest::FtpRequest(std::string localPath, std::string remotePath)
    : localPath_(std::move(localPath)), remotePath_(std::move(remotePath)) {}

std::optional<std::string> ftpUploadUrl(const std::string& host, const std::string& remotePath) {
  std::string url = host.rfind("ftp://", 0) == 0 ? host : "ftp://" + host;
  if (url.empty() || url.back() != '/') url += '/';
  size_t start = 0;
  bool first = true;
  // With <=, the empty segment after a trailing slash is still seen and refused: for "a/" the
  // second round starts at 2, the size.
  while (start <= remotePath.size()) {
    size_t slash = remotePath.find('/', start);
    if (slash == std::string::npos) slash = remotePath.size();
    const std::string segment = remotePath.substr(start, slash - start);
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    char* escaped = curl().easy_escape(nullptr, segment.c_str(), static_cast<int>(segment.size()));
    if (!escaped) return std::nullopt;
    if (!first) url += '/';
    url += escaped;
    curl().free(escaped);
    first = false;
    start = slash + 1;
  }
  return url;
}

namespace {
// The process's: transfers run on the HTTP client's thread, which lives for the process.
std::atomic<int64_t> gTransfersInFlight{0};
}  // namespace

// Counts the jobs handed to the workers of all queues, waiting or transferring; requests still in
// a queue's own list are not in it.
int64_t FtpRequestQueue::transfersInFlight() { return gTransfersInFlight.load(); }

// Owns the thread and the jobs handed to it. The mutex guards the job list and the stopping flag;
// the transfer itself runs outside it, so add() does not wait for an upload.
struct FtpRequestQueue::Worker {
  struct Job {
    FtpRequestRef request;
    std::string url;
    std::string userName;
    std::string password;
  };

  Worker(foundation::LoopPoster loop, foundation::WeakRef<FtpRequestQueue> owner)
      : loop(std::move(loop)), owner(std::move(owner)) {
    thread = std::thread([this] { run(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    thread.join();
    // Jobs never taken are still counted; after the join the list can be read without the lock.
    gTransfersInFlight -= static_cast<int64_t>(jobs.size());
  }

  void add(Job job) {
    {
      std::lock_guard lock(mutex);
      jobs.push_back(std::move(job));
      // Counted under the lock, so that the worker cannot take the job and subtract it first.
      ++gTransfersInFlight;
    }
    wake.notify_all();
  }

  void run() {
    // One handle serves all the thread's jobs, which lets libcurl reuse an open connection to the
    // server. Options stay set between jobs too.
    CURL* easy = curl().easy_init();
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        // Stopping comes before waiting jobs: those are dropped without an outcome.
        if (stopping) break;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      Outcome outcome = easy ? transfer(easy, job) : Outcome{false, "the FTP client could not be made"};
      // Posted before the count goes down, so that a count of zero means the outcomes are already
      // on their way.
      post([request = job.request, outcome](FtpRequestQueue& queue) { queue.finished(request, outcome); });
      --gTransfersInFlight;
    }
    if (easy) curl().easy_cleanup(easy);
  }

  template <class F>
  void post(F f) {
    // The owner is looked up when the task runs, as the queue may be gone by then.
    loop.post([owner = owner, f = std::move(f)] {
      if (auto* queue = owner.get()) f(*queue);
    });
  }

  struct Progress {
    Worker* worker;
    FtpRequestRef request;
    curl_off_t size;
    int lastPercent;
  };

  static int onProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* p = static_cast<Progress*>(data);
    // A nonzero return makes libcurl abort the transfer; this is how cancelling reaches a running
    // upload.
    if (p->request->isCancelled()) return 1;
    if (p->size <= 0) return 0;
    // Posts only when the whole percentage grows: with 1999 of 3000 bytes sent it is 66, told as
    // 0.66, and further calls at 66 post nothing.
    const int percent = static_cast<int>(ulnow * 100 / p->size);
    // 100 % is told once the server has taken the whole file, not when the last byte left.
    if (percent > p->lastPercent && percent < 100) {
      p->lastPercent = percent;
      p->worker->post([request = p->request, percent](FtpRequestQueue& queue) {
        queue.progressed(request, static_cast<float>(percent) / 100.0f);
      });
    }
    return 0;
  }

  Outcome transfer(CURL* easy, const Job& job) {
    if (job.request->isCancelled()) return {false, kCancelled};
    FILE* file = std::fopen(job.request->localPath().c_str(), "rb");
    if (!file) return {false, "cannot read the local file " + job.request->localPath() + ": " + std::strerror(errno)};
    struct stat info {};
    // Opening a directory for reading can succeed, so the type is checked here; the size also has
    // to be known beforehand.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
      std::fclose(file);
      return {false, "the local file " + job.request->localPath() + " is not a regular file"};
    }
    Progress progress{this, job.request, static_cast<curl_off_t>(info.st_size), 0};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl().easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    curl().easy_setopt(easy, CURLOPT_USERNAME, job.userName.c_str());
    curl().easy_setopt(easy, CURLOPT_PASSWORD, job.password.c_str());
    curl().easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl().easy_setopt(easy, CURLOPT_READDATA, file);
    curl().easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    curl().easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
    curl().easy_setopt(easy, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl().easy_setopt(easy, CURLOPT_FTPPORT, nullptr);  // passive
    curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // Gives up on a stalled upload, slower than 1 byte a second for the whole stall time, without
    // limiting how long a large file may take.
    curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallTimeoutSeconds);
    curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Worker::onProgress);
    curl().easy_setopt(easy, CURLOPT_XFERINFODATA, &progress);
    curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    // No verbose trace: it would carry the PASS command.
    curl().easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    const CURLcode code = curl().easy_perform(easy);
    // The handle outlives this call, while the buffer, the progress record and the file do not.
    curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl().easy_setopt(easy, CURLOPT_XFERINFODATA, nullptr);
    curl().easy_setopt(easy, CURLOPT_READDATA, nullptr);
    std::fclose(file);
    if (code == CURLE_OK) {
      // lastPercent stops at 99, so the full 1.0 is told here, ahead of the outcome that run()
      // posts.
      if (progress.lastPercent < 100)
        post([request = job.request](FtpRequestQueue& queue) { queue.progressed(request, 1.0f); });
      return {true, {}};
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && job.request->isCancelled()) return {false, kCancelled};
    std::string message = curl().easy_strerror(code);
    if (errorBuffer[0] && message != errorBuffer) message += ": " + std::string(errorBuffer);
    return {false, message};
  }

  foundation::LoopPoster loop;
  foundation::WeakRef<FtpRequestQueue> owner;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stopping = false;
  std::thread thread;
};

FtpRequestQueue::FtpRequestQueue(std::string host, std::string userName, std::string password,
                                 FtpRequestQueueDelegate* delegate)
    : host_(std::move(host)),
      userName_(std::move(userName)),
      password_(std::move(password)),
      delegate_(delegate),
      loop_(foundation::RunLoop::main().poster()) {
  worker_ = std::make_unique<Worker>(loop_, self_.ref());
}

// The weak references end first, so that tasks already posted find no queue. The running transfer
// is cancelled before the worker is destroyed, because its join waits for that transfer to return.
FtpRequestQueue::~FtpRequestQueue() {
  self_.end();
  for (auto& request : queue_) request->cancel();
  if (current_) {
    current_->setSilentCancel(true);
    current_->cancel();
  }
  worker_.reset();
}

FtpRequestRef FtpRequestQueue::addRequestForUploadingFile(const std::string& localPath, const std::string& remotePath) {
  auto request = std::make_shared<FtpRequest>(localPath, remotePath);
  queue_.push_back(request);
  return request;
}

void FtpRequestQueue::start() {
  if (running_ || queue_.empty()) return;
  auto request = queue_.front();
  queue_.pop_front();
  current_ = request;
  running_ = true;
  // The delegate may destroy the queue or cancel the request inside this call; both are checked
  // before going on.
  auto alive = self_.ref();
  if (delegate_) delegate_->requestScheduled(request);
  if (!alive.holds() || current_ != request) return;
  auto url = ftpUploadUrl(host_, request->remotePath());
  if (!url) {
    // Posted, so that the delegate hears of the refusal after start() has returned, as with a real
    // transfer.
    loop_.post([alive, request] {
      if (auto* queue = alive.get())
        queue->finished(request, Outcome{false, "the remote path " + request->remotePath() + " is not allowed"});
    });
    return;
  }
  worker_->add(Worker::Job{request, *url, userName_, password_});
}

// The cancelled transfer may still be ending on the worker. Its outcome is silent and no longer
// current, so it neither reaches the delegate nor disturbs a request started since.
void FtpRequestQueue::stopAndCancelAllRequests() {
  for (auto& request : queue_) {
    request->setSilentCancel(true);
    request->cancel();
  }
  queue_.clear();
  if (current_) {
    current_->setSilentCancel(true);
    current_->cancel();
  }
  current_.reset();
  running_ = false;
}

// Takes out a waiting request only, without telling the delegate; the current one is not affected.
void FtpRequestQueue::removeRequest(const FtpRequestRef& request) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it)
    if (*it == request) {
      queue_.erase(it);
      return;
    }
}

// Passing false forgets the current request without cancelling it: its outcome is still told, but
// its progress is not, and the next request does not start by itself.
void FtpRequestQueue::setRunning(bool running) {
  running_ = running;
  if (!running) current_.reset();
}

FtpRequestRef FtpRequestQueue::getRequestByTaskId(const std::string& taskId) const {
  if (current_ && current_->taskId() == taskId) return current_;
  for (const auto& request : queue_)
    if (request->taskId() == taskId) return request;
  return nullptr;
}

std::vector<FtpRequestRef> FtpRequestQueue::requests() const {
  std::vector<FtpRequestRef> all;
  if (current_) all.push_back(current_);
  all.insert(all.end(), queue_.begin(), queue_.end());
  return all;
}

void FtpRequestQueue::progressed(const FtpRequestRef& request, float fraction) {
  if (request->isCancelled() || current_ != request || !delegate_) return;
  delegate_->percentCompleted(request, fraction);
}

void FtpRequestQueue::finished(const FtpRequestRef& request, const Outcome& outcome) {
  const bool wasCurrent = current_ == request;
  // Cleared before the delegate is called, so that it may call start() itself; the start() at the
  // end then returns at once.
  if (wasCurrent) {
    current_.reset();
    running_ = false;
  }
  auto alive = self_.ref();
  if (delegate_ && !request->isSilentCancel()) {
    // Cancelling wins over the outcome: a file the server took just before is still told as
    // cancelled.
    if (request->isCancelled())
      delegate_->requestFailed(request, kCancelled);
    else if (outcome.ok)
      delegate_->uploadCompleted(request);
    else
      delegate_->requestFailed(request, outcome.error);
  }
  if (!alive.holds()) return;
  if (wasCurrent) start();
}

}  // namespace net
