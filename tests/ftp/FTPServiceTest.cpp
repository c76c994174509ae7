#include "account/AccountSupport.h"
#include "ftp/FtpSupport.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "service/ftp/ActivitiesStoreService.h"
#include "service/ftp/FTPService.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/net/HttpClient.h"
#include "platform/store/ObjectStore.h"

#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ftp_service_test {

using namespace ftp_test;

// What the service told its delegate, in order: "progress T", "done T", "failed T" (progress
// values are kept per task).
class DelegateRecorder : public FTPServiceDelegate {
 public:
  void didCompletePercent(float percent, const std::string& taskId) override {
    if (progress[taskId].empty()) events.push_back("progress " + taskId);
    progress[taskId].push_back(percent);
  }
  void didCompleteUploadRequest(const std::string& taskId) override { events.push_back("done " + taskId); }
  void didFailRequest(const std::string& taskId) override { events.push_back("failed " + taskId); }
  size_t count(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
  }
  std::vector<std::string> events;
  std::map<std::string, std::vector<float>> progress;
};

class FTPServiceTest : public account_test::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    ShotService::sharedInstance().setHostName(station.hostUrl("pai"));
    auto& defaults = foundation::UserDefaults::standard();
    for (const char* key : {"FTPUserName", "FTPPassword", "FTPUrl", "FTPExpire", "NetStatusKey"})
      defaults.removeObjectForKey(key);
    (void)store::Keychain::shared().remove(FTPService::kKeychainService, FTPService::kPasswordAccount);
    openStore();
    media = ActivitiesStoreService::mediaFolder();
    std::filesystem::create_directories(media + "/imageDirectory");
    std::filesystem::create_directories(media + "/videoDirectory");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(media, ec);
    StationTest::TearDown();
  }

  void openStore() { ASSERT_TRUE(store::ObjectStore::defaultStore().open(storeDir.file("uploads.sqlite"))); }
  // A restart of the process: the service and the store are made anew from the files.
  void restartProcess() {
    // The store goes with the application object; the new one opens it from the file.
    testing_support::restartTestApplication();
    RequestContext::sharedInstance().setEncryptKey(request_test::kEncryptKey);
    RequestContext::sharedInstance().setFunKey(request_test::kFunKey);
    openStore();
    UserService::sharedInstance().setHostName(userHost());
    ShotService::sharedInstance().setHostName(station.hostUrl("pai"));
  }

  void startServer(long maxRate = 0) {
    ASSERT_TRUE(ftp.start(0, maxRate)) << "the FTP tests need vsftpd on this machine: " << ftp.startError();
    station.setFtpServer(ftp.root(), ftp.port());
  }
  // The account as an earlier fetch left it.
  void storeAccount() {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setString("FTPUserName", "ftp");
    defaults.setString("FTPUrl", "127.0.0.1:" + std::to_string(ftp.port()));
    ASSERT_TRUE(
        store::Keychain::shared().setPassword(FTPService::kKeychainService, FTPService::kPasswordAccount, "pw-4471"));
  }
  // A stored session of that user, loaded at its next use, as an account screen leaves it.
  void storeSession(const std::string& userId) {
    UserService::sharedInstance().removeUserInfo();
    UserService::sharedInstance().saveUserInfo({{"userid", userId}, {"auth", "auth-" + userId}});
  }
  void signInAs(const std::string& userId) {
    storeSession(userId);
    foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
  }

  // An attachment whose file lies in the media folder.
  FileUploadModelRef attach(const std::string& name, size_t size, int32_t type = 1) {
    auto file = std::make_shared<FileUploadModel>();
    file->fileName = name;
    file->fileType = type;
    file->filePath = type == 2 ? "videoDirectory/rec" + name + "/" + name : "imageDirectory/" + name;
    std::filesystem::create_directories(std::filesystem::path(media + "/" + *file->filePath).parent_path());
    contents[name] = makeFile(media + "/" + *file->filePath, size, static_cast<unsigned>(size));
    file->fileSize = static_cast<int64_t>(size);
    file->taskId = std::to_string(1457143200000000 + static_cast<int64_t>(++made));
    return file;
  }

  FTPService& service() {
    auto& s = FTPService::sharedInstance();
    s.setDelegate(recorder);
    return s;
  }
  std::optional<UploadFileStoreModel> stored(const FileUploadModelRef& file) {
    auto found = store::ObjectStore::defaultStore().findFirstByField(UploadFileStoreModel::entity(), "taskId",
                                                                     store::Value(*file->taskId));
    if (!found || !*found) return std::nullopt;
    return UploadFileStoreModel(*found);
  }
  bool waitFor(const std::function<bool()>& condition, double seconds = 30) {
    return loop.runUntil(condition, seconds);
  }
  // Turns the loop for a while in real time, for things that must not happen.
  void settle(double seconds = 0.5) {
    loop.runUntil([] { return false; }, seconds);
  }
  std::vector<std::string> notices() {
    std::vector<std::string> paths;
    for (const auto& r : requestsFor("pai", "api/upload/complete")) paths.push_back(r.params.value("filepath", ""));
    return paths;
  }
  size_t accountFetches() { return requestsFor("pai", "api/common/ftpaccount").size(); }

  station::FtpServer ftp;
  testing_support::TempDir storeDir;
  std::string media;
  std::shared_ptr<DelegateRecorder> recorder = std::make_shared<DelegateRecorder>();
  std::map<std::string, std::string> contents;
  int made = 0;
};

TEST(FtpRemotePathTest, TheFolderIsTheLocalDayTheRecordWasMade) {
  struct Case {
    int64_t createdAt;
    const char* path;
  };
  for (auto c : std::initializer_list<Case>{{1457143200, "uploads/file/2016/0305/a.jpg"},   // 5 March 2016 10:00
                                            {1457107200, "uploads/file/2016/0305/a.jpg"},   // 00:00 that day
                                            {1457107140, "uploads/file/2016/0304/a.jpg"},   // a minute before
                                            {1483199400, "uploads/file/2016/1231/a.jpg"},   // 31 Dec 23:50
                                            {1483200600, "uploads/file/2017/0101/a.jpg"}})  // 1 Jan 00:10
    EXPECT_EQ(FTPService::remoteFilePath(c.createdAt, "a.jpg"), c.path) << c.createdAt;
}

TEST_F(FTPServiceTest, AFileAddedOnNewYearsEveAndSentOnNewYearsDayStaysInTheOldDaysFolder) {
  startServer();
  storeAccount();
  signInAs("42");
  clock.setWallTime(1483199400);  // 31 Dec 2016 23:50 in Shanghai
  auto file = attach("eve.jpg", 5000);
  auto manuscript = ActivitiesStoreService::sharedInstance().createActivities();
  service().addRelation(file, manuscript);
  loop.drain();
  clock.setWallTime(1483200600);  // 1 Jan 2017 00:10
  service().startAllTasks();
  ASSERT_TRUE(waitFor([&] { return recorder->count("done") == 1; })) << ::testing::PrintToString(recorder->events);
  EXPECT_EQ(notices(), (std::vector<std::string>{"uploads/file/2016/1231/eve.jpg"}));
  EXPECT_EQ(readFile(ftp.root() + "/uploads/file/2016/1231/eve.jpg"), contents["eve.jpg"]);
}

TEST_F(FTPServiceTest, TheAccountGoesToTheDefaultsAndTheQueueWithThePasswordNowhereElse) {
  startServer();
  station.setNowTime(1765600000);
  loginAsSample();
  foundation::log::ScopedCapture log;
  auto& s = service();
  EXPECT_EQ(s.requestsManager(), nullptr);
  s.ftpAccount();
  ASSERT_TRUE(waitFor([&] { return s.requestsManager() != nullptr; }));
  auto& defaults = foundation::UserDefaults::standard();
  const std::string url = "127.0.0.1:" + std::to_string(ftp.port());
  EXPECT_EQ(defaults.stringForKey("FTPUserName"), "ftp");
  EXPECT_EQ(defaults.stringForKey("FTPUrl"), url);
  EXPECT_EQ(defaults.stringForKey("FTPExpire"), std::to_string(1765600000 + 86400));
  EXPECT_FALSE(defaults.hasKey("FTPPassword"));
  EXPECT_EQ(s.requestsManager()->host(), url);
  EXPECT_EQ(s.requestsManager()->userName(), "ftp");
  auto password = FTPService::storedPassword();
  ASSERT_TRUE(password && !password->empty());
  std::string file;
  ASSERT_TRUE(foundation::paths::readFile(defaults.path(), file));
  EXPECT_EQ(file.find(*password), std::string::npos);
  EXPECT_TRUE(log.contains("----FTP 管理器初始化 " + url + " ftp ******-----"));
  EXPECT_TRUE(log.contains("----获取FTP账号信息 结束 成功！-----"));

  // A second account replaces the first one's values in the same queue.
  auto* queue = s.requestsManager();
  s.ftpAccount();
  ASSERT_TRUE(waitFor([&] { return log.contains("----FTP 管理器重置账户信息 " + url + " ftp ******-----"); }));
  EXPECT_EQ(s.requestsManager(), queue);
  EXPECT_EQ(log.joined().find(*password), std::string::npos);
}

TEST_F(FTPServiceTest, TheAccountIsFetchedAgainOnlyWhenItExpiresWithinHalfAnHour) {
  struct Case {
    const char* expire;  // nullptr: unset; otherwise an offset from now, or "0"
    bool fetches;
  };
  auto& s = service();
  for (auto c :
       std::initializer_list<Case>{{"+1800", true}, {"+1801", false}, {nullptr, false}, {"0", false}, {"-5", true}}) {
    auto& defaults = foundation::UserDefaults::standard();
    if (!c.expire)
      defaults.removeObjectForKey("FTPExpire");
    else if (std::string(c.expire) == "0")
      defaults.setString("FTPExpire", "0");
    else
      defaults.setString("FTPExpire", std::to_string(1765600000 + std::stoll(c.expire)));
    foundation::log::ScopedCapture log;
    s.tryUpdateFtpAccount();
    EXPECT_EQ(log.contains("----获取FTP账号信息 开始-----"), c.fetches) << (c.expire ? c.expire : "unset");
  }
  // The fetches are answered (refused: nobody is signed in) before the station goes.
  EXPECT_TRUE(waitFor([] { return ShotService::sharedInstance().requestsInFlight() == 0; }));
}

TEST_F(FTPServiceTest, ARestartReloadsOnlyTheSignedInUsersUnfinishedTasksAndQueuesNothing) {
  startServer();
  storeAccount();
  signInAs("42");
  auto paused = attach("paused.jpg", 100);
  auto done = attach("done.jpg", 100);
  auto failed = attach("failed.jpg", 100);
  auto manuscript = ActivitiesStoreService::sharedInstance().createActivities();
  for (auto& f : {paused, done, failed}) service().addRelation(f, manuscript);
  loop.drain();
  stored(paused)->setStatus(3);
  stored(done)->setStatus(4);
  stored(failed)->setStatus(5);
  ActivitiesStoreService::sharedInstance().storeChange();

  restartProcess();
  auto& s = service();
  ASSERT_EQ(s.unfinishedTasks().size(), 1u);
  EXPECT_EQ(s.unfinishedTasks()[0].taskId(), paused->taskId);
  EXPECT_EQ(s.unfinishedTasks()[0].status(), 3);
  ASSERT_NE(s.requestsManager(), nullptr);
  EXPECT_TRUE(s.requestsManager()->requests().empty());
  settle();
  EXPECT_TRUE(transferredFiles(ftp).empty());

  storeSession("43");
  restartProcess();
  EXPECT_TRUE(service().unfinishedTasks().empty());
}

TEST_F(FTPServiceTest, FilesGoOneAfterTheOtherAndEachIsDoneOnlyWhenItsNoticeIsAccepted) {
  startServer();
  storeAccount();
  signInAs("42");
  auto a = attach("a.mp4", 2 * 1024 * 1024, 2);
  auto b = attach("b.jpg", 64 * 1024);
  auto manuscript = ActivitiesStoreService::sharedInstance().createActivities();
  manuscript.setIsBackSend(true);
  foundation::log::ScopedCapture log;
  service().upload({a, b}, manuscript);
  EXPECT_TRUE(recorder->events.empty());  // queued on the main loop
  ASSERT_TRUE(waitFor([&] { return recorder->count("done") == 2; })) << ::testing::PrintToString(recorder->events);
  // The next file starts while the notice of the one before is on its way, so the two notices (and the
  // "done" each waits for) may come back in either order; the files themselves go strictly in turn.
  std::vector<std::string> done;
  for (const auto& e : recorder->events)
    if (e.rfind("done", 0) == 0) done.push_back(e);
  std::sort(done.begin(), done.end());
  EXPECT_EQ(done, (std::vector<std::string>{"done " + *a->taskId, "done " + *b->taskId}));
  EXPECT_EQ(recorder->events.front(), "progress " + *a->taskId);
  const std::string day = "uploads/file/2025/1213/";
  EXPECT_EQ(transferredFiles(ftp), (std::vector<std::string>{day + "a.mp4", day + "b.jpg"}));
  auto noticed = notices();
  std::sort(noticed.begin(), noticed.end());
  EXPECT_EQ(noticed, (std::vector<std::string>{day + "a.mp4", day + "b.jpg"}));
  for (const auto& [task, steps] : recorder->progress) {
    EXPECT_EQ(steps.back(), 1.0f) << task;
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]) << task;
  }
  EXPECT_EQ(readFile(ftp.root() + "/" + day + "a.mp4"), contents["a.mp4"]);
  ASSERT_TRUE(waitFor([&] { return FTPService::sharedInstance().unfinishedTasks().empty(); }));
  EXPECT_TRUE(log.contains("----FTP 通知服务器文件上传完毕 通知成功 taskId:" + *b->taskId + " remoteFilePath:" + day +
                           "b.jpg----"));
  // The manuscript asked to be sent when its files were done: it went as an activity and is gone.
  auto activities = requestsFor("pai", "api/activity/create");
  ASSERT_EQ(activities.size(), 1u);
  ASSERT_EQ(activities[0].params["files"].size(), 2u);
  EXPECT_EQ(activities[0].params["files"][0]["filepath"], day + "a.mp4");
  EXPECT_EQ(activities[0].params["files"][0]["filesize"], 2 * 1024 * 1024);
  EXPECT_EQ(activities[0].params["files"][0]["description"], "");
  EXPECT_TRUE(manuscript.isDeleted());
  EXPECT_FALSE(std::filesystem::exists(media + "/" + *a->filePath));
  EXPECT_FALSE(std::filesystem::exists(media + "/" + *b->filePath));
}

TEST_F(FTPServiceTest, PausingTheRunningUploadLetsTheNextGoAndTellsNothing) {
  startServer(4 * 1024 * 1024);
  storeAccount();
  signInAs("42");
  auto big = attach("big.mp4", 16 * 1024 * 1024, 2);
  auto small = attach("small.jpg", 1000);
  auto manuscript = ActivitiesStoreService::sharedInstance().createActivities();
  service().upload({big, small}, manuscript);
  ASSERT_TRUE(waitFor([&] { return recorder->count("progress") == 1; }));
  service().dequeueTask(big);
  ASSERT_TRUE(waitFor([&] { return recorder->count("done") == 1; })) << ::testing::PrintToString(recorder->events);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"progress " + *big->taskId, "progress " + *small->taskId,
                                                        "done " + *small->taskId}));
  EXPECT_EQ(big->status, 3);
  EXPECT_EQ(stored(big)->status(), 3);
  EXPECT_EQ(notices().size(), 1u);
}

TEST_F(FTPServiceTest, EnqueueingATaskTwiceUploadsItOnce) {
  startServer();
  storeAccount();
  signInAs("42");
  auto file = attach("twice.jpg", 300 * 1024);
  service().enqueueTask(file);
  service().enqueueTask(file);
  ASSERT_TRUE(waitFor([&] { return recorder->count("done") == 1; }));
  settle();
  EXPECT_EQ(transferredFiles(ftp).size(), 1u);
  EXPECT_EQ(notices().size(), 1u);
  EXPECT_EQ(recorder->count("done"), 1u);
  // A task the service did not know gets a record of its own, without manuscript.
  EXPECT_FALSE(stored(file)->relationship());
}

TEST_F(FTPServiceTest, LosingTheNetworkStopsEveryUploadTellingOnlyTheFailuresAndItsReturnFetchesTheAccount) {
  startServer(2 * 1024 * 1024);
  loginAsSample();
  auto& s = service();
  s.ftpAccount();
  ASSERT_TRUE(waitFor([&] { return s.requestsManager() != nullptr; }));
  auto a = attach("a.mp4", 16 * 1024 * 1024, 2);
  auto b = attach("b.jpg", 1000);
  auto manuscript = ActivitiesStoreService::sharedInstance().createActivities();
  s.upload({a, b}, manuscript);
  ASSERT_TRUE(waitFor([&] { return recorder->count("progress") == 1; }));
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.post(notifications::kNetStatusChangeNotification, 0);
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"progress " + *a->taskId, "failed " + *a->taskId, "failed " + *b->taskId}));
  settle(1.0);
  EXPECT_EQ(recorder->events.size(), 3u);
  // Both were begun by the person (b waited its turn): a later start resumes both.
  EXPECT_EQ(stored(a)->status(), 2);
  EXPECT_EQ(stored(b)->status(), 2);
  EXPECT_TRUE(notices().empty());

  const size_t fetches = accountFetches();
  center.post(notifications::kNetStatusChangeNotification, 2);
  ASSERT_TRUE(waitFor([&] { return accountFetches() == fetches + 1; }));
  settle(1.0);
  EXPECT_EQ(accountFetches(), fetches + 1);
  EXPECT_EQ(recorder->events.size(), 3u);
  EXPECT_TRUE(s.requestsManager()->requests().empty());
}

TEST_F(FTPServiceTest, ADeletedRecordIsNeverSent) {
  startServer();
  storeAccount();
  signInAs("42");
  auto video = attach("old.mp4", 1000, 2);
  auto picture = attach("p.jpg", 1000);
  auto manuscript = ActivitiesStoreService::sharedInstance().createActivities();
  service().addRelation(video, manuscript);
  service().addRelation(picture, manuscript);
  loop.drain();
  // The editor drops the old recording before it attaches a new one; the picture stays.
  ActivitiesStoreService::sharedInstance().removeAllVideos(manuscript);
  loop.drain();
  EXPECT_FALSE(stored(video));
  ASSERT_TRUE(stored(picture));
  service().startAllTasks();
  ASSERT_TRUE(waitFor([&] { return recorder->count("done") == 1; }));
  settle();
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"progress " + *picture->taskId, "done " + *picture->taskId}));
  EXPECT_EQ(notices(), (std::vector<std::string>{"uploads/file/2025/1213/p.jpg"}));
}

TEST_F(FTPServiceTest, AnUploadCutByTheEndOfTheProcessComesBackAtTwoAndGoesAgainWhole) {
  startServer(8 * 1024 * 1024);
  storeAccount();
  signInAs("42");
  auto big = attach("cut.mp4", 32 * 1024 * 1024, 2);
  auto manuscript = ActivitiesStoreService::sharedInstance().createActivities();
  service().upload({big}, manuscript);
  ASSERT_TRUE(waitFor([&] { return recorder->count("progress") == 1; }));
  restartProcess();
  EXPECT_TRUE(recorder->count("failed") == 0);
  auto& s = service();
  ASSERT_EQ(s.unfinishedTasks().size(), 1u);
  EXPECT_EQ(s.unfinishedTasks()[0].status(), 2);
  s.startAllTasks();
  ASSERT_TRUE(waitFor([&] { return recorder->count("done") == 1; }, 60));
  EXPECT_EQ(readFile(ftp.root() + "/uploads/file/2025/1213/cut.mp4"), contents["cut.mp4"]);
}

TEST_F(FTPServiceTest, AnotherUserStopsTheQueueSilentlyAndLogoutDropsTheAccount) {
  startServer(2 * 1024 * 1024);
  storeAccount();
  signInAs("42");
  auto file = attach("mine.mp4", 16 * 1024 * 1024, 2);
  service().enqueueTask(file);
  ASSERT_TRUE(waitFor([&] { return recorder->count("progress") == 1; }));
  signInAs("43");
  auto& s = FTPService::sharedInstance();
  EXPECT_TRUE(s.unfinishedTasks().empty());
  EXPECT_TRUE(s.requestsManager()->requests().empty());
  settle();
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"progress " + *file->taskId}));
  EXPECT_TRUE(notices().empty());

  UserService::sharedInstance().removeUserInfo();
  foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
  EXPECT_EQ(s.requestsManager(), nullptr);
  EXPECT_FALSE(foundation::UserDefaults::standard().hasKey("FTPUserName"));
  EXPECT_FALSE(FTPService::storedPassword());

  // Back as the first user, the task is there again.
  signInAs("42");
  ASSERT_EQ(s.unfinishedTasks().size(), 1u);
  EXPECT_EQ(s.unfinishedTasks()[0].taskId(), file->taskId);
}

TEST_F(FTPServiceTest, ARefusedNoticeFailsTheTaskAndTheNextStartSendsItAgain) {
  startServer();
  storeAccount();
  signInAs("42");
  auto refusals = std::make_shared<int>(1);
  station.addAction("pai", "api/upload/complete", [refusals](const station::Request&) {
    if ((*refusals)-- > 0) return station::Reply::failure(7, "稍后再试");
    return station::Reply::ok(Json::object());
  });
  auto file = attach("r.jpg", 1000);
  auto manuscript = ActivitiesStoreService::sharedInstance().createActivities();
  foundation::log::ScopedCapture log;
  service().upload({file}, manuscript);
  ASSERT_TRUE(waitFor([&] { return recorder->count("failed") == 1; }));
  ASSERT_TRUE(waitFor([&] { return stored(file)->status() == 5; }));
  EXPECT_TRUE(log.contains("原因:稍后再试 状态码：7----"));
  service().startAllTasks();
  ASSERT_TRUE(waitFor([&] { return recorder->count("done") == 1; }));
  ASSERT_TRUE(waitFor([&] { return stored(file)->status() == 4; }));
  EXPECT_EQ(notices().size(), 2u);
  EXPECT_EQ(transferredFiles(ftp).size(), 2u);
}

TEST_F(FTPServiceTest, AManuscriptIsSentAsAnActivityWithItsFilesOrWithNothing) {
  startServer();
  signInAs("42");
  auto& activities = ActivitiesStoreService::sharedInstance();
  auto empty = activities.createActivities();
  EXPECT_EQ(empty.status(), 1);
  EXPECT_EQ(empty.userId(), "42");
  EXPECT_EQ(activities.fetchAll().size(), 1u);
  int reloads = 0;
  auto token = foundation::NotificationCenter::defaultCenter().addObserver(
      kReLoadActivitiesListNotification, [&](const foundation::Notification&) { ++reloads; });
  activities.sendManuscript(empty);
  ASSERT_TRUE(waitFor([] { return ShotService::sharedInstance().requestsInFlight() == 0; }));
  auto sent = requestsFor("pai", "api/activity/create");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].params.contains("files"));
  EXPECT_TRUE(empty.isDeleted());
  EXPECT_EQ(reloads, 1);

  auto video = attach("v.mp4", 1000, 2);
  auto full = activities.createActivities();
  service().addRelation(video, full);
  loop.drain();
  station.addAction("pai", "api/activity/create",
                    [](const station::Request&) { return station::Reply::failure(3, "活动已结束"); });
  activities.sendManuscript(full);
  ASSERT_TRUE(waitFor([] { return ShotService::sharedInstance().requestsInFlight() == 0; }));
  loop.drain();
  EXPECT_EQ(full.status(), 3);
  EXPECT_TRUE(std::filesystem::exists(media + "/" + *video->filePath));
  sent = requestsFor("pai", "api/activity/create");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].params["files"][0]["filepath"], "uploads/file/2025/1213/v.mp4");
  EXPECT_EQ(reloads, 1);
  foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(FTPServiceTest, TheStationConfirmsOnlyFilesOnItsFtpServerAndServesThemBack) {
  startServer();
  std::filesystem::create_directories(ftp.root() + "/uploads");
  const auto bytes = makeFile(ftp.root() + "/uploads/a.jpg", 2000);
  struct Case {
    const char* filepath;
    int64_t code;
  };
  for (auto c : std::initializer_list<Case>{{"uploads/a.jpg", 0},
                                            {"uploads/a.jpg", 0},
                                            {"uploads/none.jpg", 1},
                                            {"../uploads/a.jpg", 1},
                                            {"/etc/passwd", 1},
                                            {"", 1}}) {
    auto a = std::make_shared<account_test::Answers>();
    ShotService::sharedInstance().requestWithInfo({{"filepath", c.filepath}}, "api/upload/complete", "POST", ok(a),
                                                  fail(a));
    StationTest::waitFor(a);
    ASSERT_TRUE(a->gotResponse) << a->error;
    EXPECT_EQ(a->response.code(), c.code) << c.filepath;
    if (c.code) {
      EXPECT_EQ(a->response.message(), "文件不存在");
    }
  }
  net::HttpRequest get;
  get.url = station.hostUrl("pai") + "uploads/a.jpg";
  get.method = "GET";
  auto served = net::HttpClient::shared().sendBlocking(get);
  ASSERT_TRUE(served.ok) << served.error;
  EXPECT_EQ(served.response.body, bytes);
}

}  // namespace ftp_service_test
