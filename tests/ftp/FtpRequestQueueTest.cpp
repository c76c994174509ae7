/*
 * Runs a net::FtpRequestQueue against a vsftpd server that the fixture starts on a free port.
 * Files written to a temporary directory are queued with a remote path and a task id, and the test
 * then turns the run loop until the recorder has counted enough finished requests. What the
 * delegate was told is compared with what the server's transfer log names and with the bytes under
 * the server's root. The URL test at the end is a pure function check and needs neither server nor
 * loop.
 */
#include "ftp/FtpSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/net/FtpRequestQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ftp_queue_test {

using namespace ftp_test;

// Everything the queue told, in order, as "scheduled A", "progress A 0.5", "completed A", "failed A: why".
class Recorder : public net::FtpRequestQueueDelegate {
 public:
  void requestScheduled(const net::FtpRequestRef& r) override { events.push_back("scheduled " + r->taskId()); }
  void percentCompleted(const net::FtpRequestRef& r, float fraction) override {
    progress[r->taskId()].push_back(fraction);
  }
  void uploadCompleted(const net::FtpRequestRef& r) override { events.push_back("completed " + r->taskId()); }
  // The event holds only the task id, so expected event lists don't depend on message wording; the
  // text goes to errors, where index i belongs to the i-th failure.
  void requestFailed(const net::FtpRequestRef& r, const std::string& error) override {
    events.push_back("failed " + r->taskId());
    errors.push_back(error);
  }
  // Counts completions and failures alike: whatever doesn't start with "scheduled" is an end.
  // After "scheduled a", "completed a", "scheduled b" it returns 1. Progress is kept outside
  // events, so it never counts.
  size_t finished() const {
    size_t n = 0;
    for (const auto& e : events) n += e.rfind("scheduled", 0) != 0;
    return n;
  }
  std::vector<std::string> events;
  std::vector<std::string> errors;
  std::map<std::string, std::vector<float>> progress;
};

class FtpRequestQueueTest : public ::testing::Test {
 protected:
  // The assertion inside startFtpServer is fatal, and gtest skips the test body after a fatal
  // failure in SetUp.
  void SetUp() override { startFtpServer(server); }
  std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
  // The name serves as both local file name and task id. The file is not created here; a test that
  // wants it to exist calls makeFile first.
  net::FtpRequestRef add(net::FtpRequestQueue& queue, const std::string& name, const std::string& remote) {
    auto request = queue.addRequestForUploadingFile(files.file(name), remote);
    request->setTaskId(name);
    return request;
  }

  foundation::ManualClock clock{1457150400};
  // Built from clock, so it must stay declared after it.
  foundation::RunLoop loop{clock};
  station::FtpServer server;
  testing_support::TempDir files;
  // Queues are locals of the test bodies and get a pointer to this recorder, which therefore
  // outlives them.
  Recorder recorder;
};

TEST_F(FtpRequestQueueTest, FilesGoOneAfterTheOtherWithMonotoneProgressAndReplaceRemoteFiles) {
  const auto a = makeFile(files.file("a.mp4"), 3 * 1024 * 1024, 1);
  const auto b = makeFile(files.file("b.jpg"), 200 * 1024, 2);
  // Starts before the queue is given its password, so the check at the end of the test covers the
  // queue's whole life.
  foundation::log::ScopedCapture log;
  net::FtpRequestQueue queue(host(), "ftp", "s3cret-pw", &recorder);
  add(queue, "a.mp4", "uploads/file/2016/0305/a.mp4");
  add(queue, "b.jpg", "uploads/file/2016/0305/b.jpg");
  EXPECT_FALSE(queue.isRunning());
  queue.start();
  EXPECT_TRUE(queue.isRunning());
  queue.start();  // already running: nothing more
  ASSERT_TRUE(loop.runUntil([&] { return recorder.finished() == 2; }, 60));
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"scheduled a.mp4", "completed a.mp4", "scheduled b.jpg", "completed b.jpg"}));
  EXPECT_FALSE(queue.isRunning());
  EXPECT_EQ(transferredFiles(server),
            (std::vector<std::string>{"uploads/file/2016/0305/a.mp4", "uploads/file/2016/0305/b.jpg"}));
  EXPECT_EQ(readFile(server.root() + "/uploads/file/2016/0305/a.mp4"), a);
  EXPECT_EQ(readFile(server.root() + "/uploads/file/2016/0305/b.jpg"), b);
  for (const auto& [task, steps] : recorder.progress) {
    ASSERT_FALSE(steps.empty()) << task;
    EXPECT_EQ(steps.back(), 1.0f) << task;
    // Strictly greater: a fraction reported twice fails too.
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]) << task;
    // Fractions must be whole percents: 0.37 gives 37 and passes, 0.375 gives 37.5 and is half a
    // percent off. The tolerance only absorbs float rounding.
    for (float f : steps) EXPECT_NEAR(f * 100, std::round(f * 100), 1e-3) << task;
  }
  // The loop above sees only tasks that reported something; this makes sure both did.
  EXPECT_EQ(recorder.progress.size(), 2u);

  // The same remote path again replaces the file.
  const auto c = makeFile(files.file("a.mp4"), 1000, 3);
  add(queue, "a.mp4", "uploads/file/2016/0305/a.mp4");
  queue.start();
  // The recorder is not cleared between the runs, so the third end is this upload's.
  ASSERT_TRUE(loop.runUntil([&] { return recorder.finished() == 3; }, 30));
  EXPECT_EQ(recorder.events.back(), "completed a.mp4");
  // The new file has 1000 bytes against 3 MiB before, so equality also shows that no tail of the
  // old one is left.
  EXPECT_EQ(readFile(server.root() + "/uploads/file/2016/0305/a.mp4"), c);
  EXPECT_FALSE(log.contains("s3cret-pw"));
}

TEST_F(FtpRequestQueueTest, AMissingLocalFileOrAnUnsafePathFailsReadablyAndTheQueueGoesOn) {
  makeFile(files.file("ok.jpg"), 1000);
  net::FtpRequestQueue queue(host(), "ftp", "pw", &recorder);
  add(queue, "missing.jpg", "uploads/missing.jpg");
  // Added without the helper because the local file exists under another name than the task id;
  // only the remote path can make this request fail.
  auto unsafe = queue.addRequestForUploadingFile(files.file("ok.jpg"), "uploads/../../etc/ok.jpg");
  unsafe->setTaskId("unsafe");
  add(queue, "ok.jpg", "uploads/ok.jpg");
  queue.start();
  ASSERT_TRUE(loop.runUntil([&] { return recorder.finished() == 3; }, 30));
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"scheduled missing.jpg", "failed missing.jpg", "scheduled unsafe",
                                      "failed unsafe", "scheduled ok.jpg", "completed ok.jpg"}));
  ASSERT_EQ(recorder.errors.size(), 2u);
  EXPECT_NE(recorder.errors[0].find("missing.jpg"), std::string::npos) << recorder.errors[0];
  EXPECT_NE(recorder.errors[1].find("not allowed"), std::string::npos) << recorder.errors[1];
  EXPECT_EQ(transferredFiles(server), (std::vector<std::string>{"uploads/ok.jpg"}));
}

TEST_F(FtpRequestQueueTest, AServerThatRefusesFailsWithCurlsMessage) {
  makeFile(files.file("x.jpg"), 1000);
  server.stop();
  net::FtpRequestQueue queue(host(), "ftp", "pw", &recorder);
  add(queue, "x.jpg", "uploads/x.jpg");
  queue.start();
  ASSERT_TRUE(loop.runUntil([&] { return recorder.finished() == 1; }, 30));
  ASSERT_EQ(recorder.errors.size(), 1u);
  // Without its first letter the word matches both "Connect" and "connect".
  EXPECT_NE(recorder.errors[0].find("onnect"), std::string::npos) << recorder.errors[0];
}

TEST_F(FtpRequestQueueTest, StopAndCancelAllTellsNothingAndLookupFindsRunningThenQueued) {
  makeFile(files.file("big.mp4"), 16 * 1024 * 1024);
  makeFile(files.file("small.jpg"), 1000);
  net::FtpRequestQueue queue(host(), "ftp", "pw", &recorder);
  auto big = add(queue, "big.mp4", "uploads/big.mp4");
  auto small = add(queue, "small.jpg", "uploads/small.jpg");
  EXPECT_EQ(queue.getRequestByTaskId("small.jpg"), small);
  EXPECT_EQ(queue.getRequestByTaskId("nothing"), nullptr);
  queue.start();
  // The loop has not run since start(), so the first request must become current within that call.
  EXPECT_EQ(queue.currentRequest(), big);
  EXPECT_EQ(queue.getRequestByTaskId("big.mp4"), big);
  queue.stopAndCancelAllRequests();
  EXPECT_FALSE(queue.isRunning());
  // Cancelling also drops requests that were still waiting, not just the running one.
  EXPECT_EQ(queue.getRequestByTaskId("small.jpg"), nullptr);
  // Whatever the transfer thread still had under way ends without a word.
  loop.runUntil([] { return false; }, 1.0);
  // The small file is never scheduled, and the big one is reported neither as completed nor as
  // failed.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"scheduled big.mp4"}));
  EXPECT_TRUE(recorder.errors.empty());
}

TEST(FtpUploadUrlTest, SegmentsAreEscapedAndTheTreeIsNeverLeft) {
  struct Case {
    const char* remote;
    const char* url;  // nullptr: refused
  };
  // Accepted paths keep their slashes while each segment is escaped: a space becomes %20 and #
  // becomes %23, which would otherwise begin a URL fragment. A parent segment, a leading slash, an
  // empty segment and an empty path are refused.
  for (auto c : std::initializer_list<Case>{
           {"uploads/file/2016/0305/a.jpg", "ftp://127.0.0.1:21/uploads/file/2016/0305/a.jpg"},
           {"uploads/my file#1.jpg", "ftp://127.0.0.1:21/uploads/my%20file%231.jpg"},
           {"uploads/../x", nullptr},
           {"/etc/passwd", nullptr},
           {"uploads//x", nullptr},
           {"", nullptr},
       }) {
    auto url = net::ftpUploadUrl("127.0.0.1:21", c.remote);
    if (c.url)
      EXPECT_EQ(url, std::optional<std::string>(c.url)) << c.remote;
    else
      EXPECT_FALSE(url) << c.remote;
  }
}

}  // namespace ftp_queue_test
