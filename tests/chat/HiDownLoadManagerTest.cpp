/*
 * Runs the shared download manager against the test station and checks queue order, stored files,
 * error handling and reuse of a key. Each test queues fetches whose callbacks fill shared records,
 * then pumps the UI loop until the manager is idle. Only after that does it read the records, the
 * station's request log and the files in Documents, since the results arrive asynchronously.
 */
#include "ChatSupport.h"

#include "platform/net/HttpClient.h"
#include "service/message/HiDownLoadManager.h"
#include "service/message/HiLocalFilePathManager.h"

using namespace chat_test;

namespace download_queue_test {

// What one queued fetch answered, and how many fetches the station had seen by then.
struct Fetch {
  int completions = 0, errors = 0;
  std::optional<std::string> fileName;
  std::string error;
  size_t mediaRequestsSeen = 0;
};

class HiDownLoadManagerTest : public ChatTest {
 protected:
  // Returns before the fetch has finished, so the record is still changing until waitForQueue()
  // succeeds. Both callbacks share ownership of the record, but they hold the fixture and the
  // order vector as raw pointers, which must outlive the fetch.
  std::shared_ptr<Fetch> download(const std::string& path, int64_t type, const std::string& key,
                                  std::vector<int>* order = nullptr, int index = 0) {
    auto fetch = std::make_shared<Fetch>();
    HiDownLoadManager::sharedInstance().downloadByUrl(
        station.hostUrl("fun") + path, type, key,
        [this, fetch, order, index](const std::optional<std::string>& name) {
          ++fetch->completions;
          fetch->fileName = name;
          // Sampled inside the callback, because a count taken after the wait would include the
          // later fetches.
          fetch->mediaRequestsSeen = mediaRequests().size();
          if (order) order->push_back(index);
        },
        [this, fetch, order, index](const std::string& error) {
          ++fetch->errors;
          fetch->error = error;
          fetch->mediaRequestsSeen = mediaRequests().size();
          if (order) order->push_back(index);
        });
    return fetch;
  }
  void waitForQueue() {
    ASSERT_TRUE(ui.loop.runUntil(
        [] {
          return HiDownLoadManager::sharedInstance().isFree() &&
                 HiDownLoadManager::sharedInstance().waitQueueCount() == 0;
        },
        10));
    ui.loop.drain();
  }
  // Keeps the log's order and strips the 14-character prefix, so "message/media/voice.amr?again"
  // becomes "voice.amr?again".
  std::vector<std::string> mediaRequests() const {
    std::vector<std::string> out;
    for (const auto& r : station.requestLog())
      if (r.host == "fun" && r.action.rfind("message/media/", 0) == 0) out.push_back(r.action.substr(14));
    return out;
  }
  static std::string documentsFile(const std::string& name) {
    std::string bytes;
    if (!foundation::paths::readFile(HiLocalFilePathManager::sharedInstance().getFullPath(name), bytes))
      return "<none>";
    return bytes;
  }
  // Bypasses the manager to get reference bytes for comparison. The body is returned whatever the
  // status, so callers check it themselves where that matters.
  std::string fetchDirectly(const std::string& path) {
    net::HttpRequest request;
    request.url = station.hostUrl("fun") + path;
    return net::HttpClient::shared().sendBlocking(request).response.body;
  }
};

TEST_F(HiDownLoadManagerTest, ThreeFetchesRunStrictlyInOrderEachCompletionBeforeTheNextStarts) {
  std::vector<int> order;
  auto a = download("message/media/voice.amr", 3, "101", &order, 0);
  auto b = download("message/media/picture.jpg", 2, "102", &order, 1);
  // The query suffix lets the log tell this request from the first one.
  auto c = download("message/media/voice.amr?again", 3, "103", &order, 2);
  EXPECT_FALSE(HiDownLoadManager::sharedInstance().isFree());
  waitForQueue();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(mediaRequests(), (std::vector<std::string>{"voice.amr", "picture.jpg", "voice.amr?again"}));
  // With strict ordering the callbacks see 1, 2 and 3 requests. If the second fetch started before
  // the first completed, the first could see 2.
  EXPECT_EQ(a->mediaRequestsSeen, 1u);
  EXPECT_EQ(b->mediaRequestsSeen, 2u);
  EXPECT_EQ(c->mediaRequestsSeen, 3u);
  for (const auto& f : {a, b, c}) EXPECT_EQ(f->completions, 1);
}

TEST_F(HiDownLoadManagerTest, VoiceIsStoredAsWavePicturesAsTheyCame) {
  auto voice = download("message/media/voice.amr", 3, "201");
  auto picture = download("message/media/picture.jpg", 2, "202");
  auto other = download("message/media/picture.jpg", 4, "203");
  waitForQueue();
  ASSERT_EQ(voice->fileName, "201_audio.amf");
  const std::string wave = documentsFile("201_audio.amf");
  ASSERT_GT(wave.size(), 48u);
  EXPECT_EQ(wave.substr(0, 4), "RIFF");
  EXPECT_EQ(wave.substr(8, 4), "WAVE");
  EXPECT_EQ((wave.size() - 48) % 320, 0u);
  // 48 + 64000 gives 64048 bytes; 200 blocks over 4 seconds is 20 ms of sound per block.
  EXPECT_EQ(wave.size(), 48u + 320u * 200u);  // the station's clip: 4 seconds

  ASSERT_EQ(picture->fileName, "202_pic.jpg");
  const std::string jpeg = fetchDirectly("message/media/picture.jpg");
  ASSERT_GT(jpeg.size(), 100u);
  EXPECT_EQ(jpeg.substr(0, 2), "\xff\xd8");
  EXPECT_EQ(documentsFile("202_pic.jpg"), jpeg);

  // A type with no file name completes with none and writes nothing.
  EXPECT_EQ(other->completions, 1);
  EXPECT_FALSE(other->fileName);
}

TEST_F(HiDownLoadManagerTest, FailuresRunTheErrorBlockOnceAndTheQueueMovesOn) {
  station.addAction(
      "fun", "message/media/page.html",
      [](const station::Request&) {
        station::Reply r;
        r.raw = "<html><body>维护中</body></html>";
        r.contentType = "text/html";
        return r;
      },
      station::Signing::None);
  auto missing = download("message/media/missing.amr", 3, "301");
  auto page = download("message/media/page.html", 3, "302");
  // With the picture suffix this key becomes "../outside_pic.jpg", one level above Documents,
  // which is why the check below looks in the home directory.
  auto escaping = download("message/media/picture.jpg", 2, "../outside");
  auto after = download("message/media/picture.jpg", 2, "304");
  waitForQueue();

  EXPECT_EQ(missing->errors, 1);
  EXPECT_EQ(missing->completions, 0);
  EXPECT_NE(missing->error.find("404"), std::string::npos) << missing->error;
  EXPECT_EQ(documentsFile("301_audio.amf"), "<none>");
  // A page that is not a voice clip fails rather than leave a record pointing at no file.
  EXPECT_EQ(page->errors, 1);
  EXPECT_EQ(page->completions, 0);
  EXPECT_EQ(documentsFile("302_audio.amf"), "<none>");
  // A key that would lead out of Documents is refused.
  EXPECT_EQ(escaping->errors, 1);
  EXPECT_FALSE(foundation::paths::exists(foundation::paths::home() + "/outside_pic.jpg"));
  EXPECT_EQ(after->completions, 1);
  // The refused key still appears as the first picture.jpg, so its request was sent and the
  // refusal did not prevent the download.
  EXPECT_EQ(mediaRequests(), (std::vector<std::string>{"missing.amr", "page.html", "picture.jpg", "picture.jpg"}));
}

TEST_F(HiDownLoadManagerTest, TheSameKeyTwiceIsFetchedTwiceAndTheSecondFileReplacesTheFirst) {
  auto first = download("message/media/picture.jpg", 2, "401");
  // Type 2 with the same key gives the same file name, while the voice path supplies different
  // bytes, so the content shows which write came last. It also shows that the type, not the path,
  // decides whether audio is converted.
  auto second = download("message/media/voice.amr", 2, "401");
  waitForQueue();
  EXPECT_EQ(first->completions, 1);
  EXPECT_EQ(second->completions, 1);
  EXPECT_EQ(documentsFile("401_pic.jpg"), fetchDirectly("message/media/voice.amr"));
}

}  // namespace download_queue_test
