// A manuscript left in the editor is stored as it is typed and offered at the editor's next
// opening: going on brings back its title, text and attachments with their uploads resumed;
// letting it go removes it with its files.
#include "SubmissionWorld.h"

#include "program/AppDelegate.h"
#include "support/AlertTaps.h"
#include "support/ReplyGate.h"
#include "support/SmallDisk.h"

#include "platform/ui/Application.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Alert.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace submission_test {
namespace {

class KeptManuscriptTest : public SubmissionWorld {
 protected:
  // Types as a person does: the title field, then the body.
  void typeManuscript(const std::string& title, const std::string& body) {
    if (!title.empty()) {
      ASSERT_TRUE(sb.driver.typeInto(editor->titleField.get(), title));
    }
    ASSERT_TRUE(sb.driver.typeInto(editor->contentTextView.get(), body));
    sb.loop.drain();
  }

  // The process ends without a word: the store is closed with whatever was not yet written lost,
  // and the upload service starts afresh from the file, as in a new process.
  void killAndStartAgain() {
    nav.reset();
    editor.reset();
    sb.loop.drain();
    restartApplication();
    auto& store = store::ObjectStore::defaultStore();
    const std::string path = store.path();
    store.close();
    ASSERT_TRUE(store.open(path));
  }

  // The offer on opening, answered with `button`.
  void answerOffer(const std::string& expectedText, const std::string& button) {
    ASSERT_TRUE(sb.driver.alert());
    EXPECT_EQ(sb.driver.alert()->message(), expectedText);
    EXPECT_EQ(sb.driver.alert()->buttonTitles(),
              (std::vector<std::string>{ShotEditController::kDiscardTitle, ShotEditController::kContinueTitle}));
    ASSERT_TRUE(sb.driver.tapAlertButton(button));
    sb.advance(0.5);
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }
};

TEST_F(KeptManuscriptTest, TypedTextAndAttachmentsSurviveAnEndedProcessAndAreOfferedToGoOnWith) {
  readyToUpload();
  openEditor();
  // Nothing kept yet: no question.
  EXPECT_FALSE(sb.driver.alert());
  typeManuscript("江边的晚霞", "傍晚六点，江面一片金色。");
  addPictures({picture(100, 80), picture(120, 90)});
  ASSERT_EQ(editor->files().size(), 4u);
  const std::string firstTask = *editor->files()[1].file->taskId;
  const std::string picturePath = ActivitiesStoreService::mediaFolder() + "/" + *editor->files()[1].file->filePath;
  killAndStartAgain();

  openEditor();
  answerOffer("你有一份未完成的投稿“江边的晚霞”，是否继续编辑？", ShotEditController::kContinueTitle);
  EXPECT_EQ(editor->titleField->text(), "江边的晚霞");
  EXPECT_EQ(editor->contentTextView->text(), "傍晚六点，江面一片金色。");
  EXPECT_TRUE(editor->noticeLabel->isHidden());
  ASSERT_EQ(editor->files().size(), 4u);
  EXPECT_FALSE(editor->files()[0].file);  // the empty video slot
  ASSERT_TRUE(editor->files()[1].file);
  EXPECT_EQ(editor->files()[1].file->taskId, firstTask);
  EXPECT_TRUE(std::filesystem::exists(picturePath));
  // The pictures were never sent: they wait for the upload button, which then sends them.
  EXPECT_TRUE(sb.driver.isShowing("上传附件"));
  EXPECT_FALSE(editor->isTouchUpload());
  ASSERT_TRUE(sb.driver.tap("上传附件"));
  ASSERT_TRUE(waitUntil([&] { return uploadsDone(); }));
  EXPECT_EQ(completions().size(), 2u);
  // The manuscript is the kept one: no second one was made.
  EXPECT_EQ(ActivitiesStoreService::sharedInstance().fetchAll().size(), 1u);

  // A change after going on is stored as typed too.
  ASSERT_TRUE(sb.driver.typeInto(editor->titleField.get(), "（续）"));
  sb.loop.drain();
  killAndStartAgain();
  openEditor();
  answerOffer("你有一份未完成的投稿“江边的晚霞（续）”，是否继续编辑？", ShotEditController::kContinueTitle);
  ASSERT_EQ(editor->files().size(), 4u);
  EXPECT_TRUE(uploadsDone());
}

// Text typed just before the application ends (a quit right after the last key, before the loop's
// next turn) is kept: the save queued for that turn is made as the submissions' service ends, and
// nothing reaches for a service after its application object has gone.
TEST_F(KeptManuscriptTest, TextTypedJustBeforeTheApplicationEndsIsKept) {
  readyToUpload();
  openEditor();
  ASSERT_TRUE(sb.driver.typeInto(editor->titleField.get(), "江边的晚霞"));
  nav.reset();
  editor.reset();
  restartApplication();

  openEditor();
  answerOffer("你有一份未完成的投稿“江边的晚霞”，是否继续编辑？", ShotEditController::kContinueTitle);
  EXPECT_EQ(editor->titleField->text(), "江边的晚霞");
}

TEST_F(KeptManuscriptTest, AnUploadThatFailedIsResumedWhenTheKeptManuscriptIsTakenUpAgain) {
  readyToUpload();
  foundation::UserDefaults::standard().setString("FTPUrl", "127.0.0.1:1");
  restartApplication();
  openEditor();
  typeManuscript("暴雨中的城东路口", "积水没过了脚踝。");
  addVideo(recording("rec1", 2345));
  addPictures({picture(100, 80)});
  ASSERT_TRUE(sb.driver.tap("上传附件"));
  ASSERT_TRUE(waitUntil([&] { return editor->files()[0].file->status == 5 && editor->files()[1].file->status == 5; }));
  settleShots();
  EXPECT_TRUE(completions().empty());
  killAndStartAgain();

  // The FTP server is reachable again: going on sends both files without another tap.
  foundation::UserDefaults::standard().setString("FTPUrl", "127.0.0.1:" + std::to_string(ftp.port()));
  restartApplication();
  openEditor();
  answerOffer("你有一份未完成的投稿“暴雨中的城东路口”，是否继续编辑？", ShotEditController::kContinueTitle);
  ASSERT_EQ(editor->files().size(), 3u);
  ASSERT_TRUE(editor->files()[0].file);
  EXPECT_EQ(editor->files()[0].file->fileType, 2);
  EXPECT_TRUE(editor->isTouchUpload());
  ASSERT_TRUE(waitUntil([&] { return uploadsDone(); }));
  settleShots();
  EXPECT_EQ(completions().size(), 2u);
  EXPECT_EQ(cell(0)->statusLabel->text(), "已完成");

  // It posts as any manuscript does, with the remote paths its records chose.
  chooseChannel(0);
  editor->onDidTouchSubmit(nullptr);
  settleShots();
  auto posts = requests("api/article/post/");
  ASSERT_EQ(posts.size(), 1u) << lastError();
  EXPECT_EQ(posts[0].params["article_title"], "暴雨中的城东路口");
  ASSERT_EQ(posts[0].params["files"].size(), 2u);
  auto reported = completions();
  for (const auto& file : posts[0].params["files"])
    EXPECT_NE(std::find(reported.begin(), reported.end(), file.value("filepath", "").substr(1)), reported.end())
        << file.dump();
  // Posted, it is offered no more.
  killAndStartAgain();
  openEditor();
  EXPECT_FALSE(sb.driver.alert());
}

TEST_F(KeptManuscriptTest, LettingTheKeptManuscriptGoRemovesItWithItsFiles) {
  readyToUpload();
  openEditor();
  typeManuscript("", "只写了正文。");
  addPictures({picture(100, 80)});
  const std::string picturePath = ActivitiesStoreService::mediaFolder() + "/" + *editor->files()[1].file->filePath;
  // Leaving by back keeps it, as leaving without a word does.
  editor->backBtnPre(nullptr);
  sb.advance(0.5);
  killAndStartAgain();
  openEditor();
  answerOffer(ShotEditController::kContinueText, ShotEditController::kDiscardTitle);
  EXPECT_FALSE(std::filesystem::exists(picturePath));
  EXPECT_TRUE(store::ObjectStore::defaultStore().findAll(UploadFileStoreModel::entity())->empty());
  EXPECT_TRUE(editor->titleField->text().empty());
  EXPECT_TRUE(editor->contentTextView->text().empty());
  ASSERT_EQ(editor->files().size(), 2u);
  // The editor goes on with a new, empty manuscript of its own.
  auto left = ActivitiesStoreService::sharedInstance().fetchAll();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], editor->activitesStoreModel());
  EXPECT_EQ(left[0].content().value_or(""), "");
  // Left with nothing in it, it is nothing to offer, and no empty manuscripts pile up.
  editor->backBtnPre(nullptr);
  sb.advance(0.5);
  killAndStartAgain();
  openEditor();
  EXPECT_FALSE(sb.driver.alert());
  EXPECT_EQ(ActivitiesStoreService::sharedInstance().fetchAll().size(), 1u);
}

// A post the service refuses leaves the manuscript unposted: it is offered again, not lost as one
// marked posted.
TEST_F(KeptManuscriptTest, ARefusedPostLeavesTheManuscriptToBeOfferedAgain) {
  readyToUpload();
  station.addAction("pai", "api/article/post/",
                    [](const station::Request&) { return station::Reply::failure(2, "稿件暂时无法提交"); });
  openEditor();
  typeManuscript("周末的早市很热闹", "摊位从街头排到街尾。");
  chooseChannel(0);
  editor->onDidTouchSubmit(nullptr);
  settleShots();
  EXPECT_EQ(lastError(), "稿件暂时无法提交");
  EXPECT_EQ(editor->activitesStoreModel().status(), 1);
  killAndStartAgain();
  openEditor();
  answerOffer("你有一份未完成的投稿“周末的早市很热闹”，是否继续编辑？", ShotEditController::kContinueTitle);
  EXPECT_EQ(editor->contentTextView->text(), "摊位从街头排到街尾。");
}

// A post sent to a station that never answers, and the program ends: the manuscript is offered
// again at the next opening with a sentence that its post was not confirmed, not taken as posted.
// Posted again and answered, it is posted and offered no more.
TEST_F(KeptManuscriptTest, APostWhoseAnswerNeverCameIsOfferedAgainAsNotConfirmed) {
  signIn();
  auto gate = std::make_shared<testing_support::ReplyGate>();
  station.addAction("pai", "api/article/post/", [gate](const station::Request&) {
    gate->wait();
    return station::Reply::ok(Json::object());
  });
  openEditor();
  typeManuscript("跨江大桥桥面结冰", "早高峰请绕行。");
  chooseChannel(0);
  ASSERT_TRUE(sb.driver.tap("提交"));
  ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 1; }));
  killAndStartAgain();

  openEditor();
  answerOffer("你上次提交的投稿“跨江大桥桥面结冰”未收到发布确认，可能没有发布成功，是否继续编辑？",
              ShotEditController::kContinueTitle);
  EXPECT_EQ(editor->titleField->text(), "跨江大桥桥面结冰");
  EXPECT_EQ(editor->contentTextView->text(), "早高峰请绕行。");
  EXPECT_EQ(editor->activitesStoreModel().status(), ActivitesStoreModel::kComposing);
  EXPECT_TRUE(hudTexts(ui::ProgressHUD::Display::Success).empty());

  // The station answers again: posted, and no longer offered.
  gate->open();
  chooseChannel(0);
  ASSERT_TRUE(sb.driver.tap("提交"));
  settleShots();
  EXPECT_EQ(hudTexts(ui::ProgressHUD::Display::Success), std::vector<std::string>{ShotEditController::kPostedText});
  EXPECT_EQ(requests("api/article/post/").size(), 2u);
  killAndStartAgain();
  openEditor();
  EXPECT_FALSE(sb.driver.alert());
  auto stored = ActivitiesStoreService::sharedInstance().fetchAll();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].title(), "跨江大桥桥面结冰");
  EXPECT_EQ(stored[1].status(), ActivitesStoreModel::kPosted);
}

// A post the station took though its answer never came (the program ended first) is in the
// station's list of the reader's own submissions: it is not offered again, and is kept as posted.
// Where that list could not be read at the opening, the offer comes as before; 继续 and 提交 look
// again, find the post there and say it is posted: the station still has it once.
TEST_F(KeptManuscriptTest, APostTheStationTookThoughItsAnswerNeverCameIsNeitherOfferedNorPostedTwice) {
  signIn();
  const auto realPost = station.existingAction("pai", "api/article/post/");
  const auto realList = station.existingAction("pai", "api/article/lists/");
  ASSERT_TRUE(realPost && realList);
  // Each post reaches the station and is kept there; its answer is held until the program is gone.
  auto sendUnanswered = [&](const std::string& title, const std::string& body) {
    auto gate = std::make_shared<testing_support::ReplyGate>();
    station.addAction("pai", "api/article/post/", [gate, realPost](const station::Request& request) {
      station::Reply reply = realPost(request);
      gate->wait();
      return reply;
    });
    openEditor();
    typeManuscript(title, body);
    chooseChannel(0);
    ASSERT_TRUE(sb.driver.tap("提交"));
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 1; }));
    killAndStartAgain();
    // The station finishes with it, and logs it, once the reply is let go to nobody.
    const size_t before = requests("api/article/post/").size();
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return requests("api/article/post/").size() == before + 1; }));
  };
  sendUnanswered("高架桥下的积水退了", "下午三点积水已经退去。");
  ASSERT_EQ(requests("api/article/post/").size(), 1u);
  openEditor();
  EXPECT_FALSE(sb.driver.alert());
  EXPECT_EQ(requests("api/article/lists/").size(), 1u);
  auto stored = ActivitiesStoreService::sharedInstance().fetchAll();
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored[0].title(), "高架桥下的积水退了");
  EXPECT_EQ(stored[0].status(), ActivitesStoreModel::kPosted);
  // The editor goes on with a new manuscript of its own.
  EXPECT_NE(editor->activitesStoreModel(), stored[0]);
  EXPECT_TRUE(editor->titleField->text().empty());

  // The list refused at the opening: offered, with its sentence.
  sendUnanswered("东门菜场早市改到六点", "周一起执行。");
  ASSERT_EQ(requests("api/article/post/").size(), 2u);
  station.addAction("pai", "api/article/lists/",
                    [](const station::Request&) { return station::Reply::failure(2, "列表暂时无法读取"); });
  openEditor();
  answerOffer("你上次提交的投稿“东门菜场早市改到六点”未收到发布确认，可能没有发布成功，是否继续编辑？",
              ShotEditController::kContinueTitle);
  chooseChannel(0);
  // 提交 while the list still cannot be read: said, nothing posted.
  ASSERT_TRUE(sb.driver.tap("提交"));
  settleShots();
  EXPECT_EQ(lastError(), ShotEditController::kLookFailedText);
  EXPECT_EQ(requests("api/article/post/").size(), 2u);
  // Readable again: the post is found, said posted, and not sent again.
  station.addAction("pai", "api/article/lists/", realList);
  ASSERT_TRUE(sb.driver.tap("提交"));
  settleShots();
  EXPECT_EQ(hudTexts(ui::ProgressHUD::Display::Success).back(), ShotEditController::kPostedText);
  EXPECT_EQ(requests("api/article/post/").size(), 2u);
  killAndStartAgain();
  openEditor();
  EXPECT_FALSE(sb.driver.alert());
}

// A disk that fills while the manuscript is typed: the text stays in the editor, the person is told
// once, and it is kept once saves work again.
TEST_F(KeptManuscriptTest, AManuscriptTypedWhileSavesFailStaysInTheEditorAndIsKeptOnceSavesWork) {
  signIn();
  openEditor();
  auto& store = store::ObjectStore::defaultStore();
  store.setSaveFaultForTesting("database or disk is full");
  ASSERT_TRUE(sb.driver.typeInto(editor->titleField.get(), "山路塌方"));
  sb.loop.drain();
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), AppDelegate::kStoreUnavailableText);
  ASSERT_TRUE(sb.driver.tapAlertButton(0));
  sb.loop.drain();
  typeManuscript("", "上午十点，落石堵住了半边路。");
  // Said once: the later failed saves add nothing.
  EXPECT_FALSE(sb.driver.alert());
  EXPECT_EQ(editor->titleField->text(), "山路塌方");
  EXPECT_EQ(editor->contentTextView->text(), "上午十点，落石堵住了半边路。");

  // Room again: the next change saves what was held with it.
  store.setSaveFaultForTesting(std::nullopt);
  ASSERT_TRUE(sb.driver.typeInto(editor->contentTextView.get(), "车辆绕行。"));
  sb.loop.drain();
  EXPECT_FALSE(sb.driver.alert());
  killAndStartAgain();
  openEditor();
  answerOffer("你有一份未完成的投稿“山路塌方”，是否继续编辑？", ShotEditController::kContinueTitle);
  EXPECT_EQ(editor->contentTextView->text(), "上午十点，落石堵住了半边路。车辆绕行。");
}

// A disk full before the editor was ever used on this home: the store cannot make the table of
// manuscripts. That fails as a save fails: one sentence, what is typed stays on screen, and it is
// kept and offered once there is room again.
TEST_F(KeptManuscriptTest, AManuscriptWhoseTableCannotBeMadeIsKeptOnceThereIsRoom) {
  signIn();
  auto& store = store::ObjectStore::defaultStore();
  store.setSaveFaultForTesting("database or disk is full");
  openEditor();
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), AppDelegate::kStoreUnavailableText);
  ASSERT_TRUE(sb.driver.tapAlertButton(0));
  sb.loop.drain();
  typeManuscript("河堤加固", "施工队连夜作业。");
  EXPECT_FALSE(sb.driver.alert());
  EXPECT_EQ(editor->titleField->text(), "河堤加固");
  EXPECT_EQ(editor->activitesStoreModel().title(), "河堤加固");

  store.setSaveFaultForTesting(std::nullopt);
  ASSERT_TRUE(sb.driver.typeInto(editor->contentTextView.get(), "明早完工。"));
  sb.loop.drain();
  EXPECT_FALSE(sb.driver.alert());
  killAndStartAgain();
  openEditor();
  answerOffer("你有一份未完成的投稿“河堤加固”，是否继续编辑？", ShotEditController::kContinueTitle);
  EXPECT_EQ(editor->contentTextView->text(), "施工队连夜作业。明早完工。");
  EXPECT_EQ(ActivitiesStoreService::sharedInstance().fetchAll().size(), 1u);
}

// A title typed on a disk that stays full (0, 8, 24 or 64 KiB left; at 64 KiB the table of
// manuscripts could be made but not its indexes), then a normal quit with the disk still full: after
// a restart, with space back or the disk still full, the manuscript is offered once with its title.
// Where it could not be kept, the screen said so while the title was still there to be copied.
TEST_F(KeptManuscriptTest, ATitleTypedOnADiskThatStaysFullIsOfferedOnceAfterAQuitAndARestart) {
  if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(4 << 20);
  signIn();
  store::ObjectStore::defaultStore().close();
  testing_support::placeOnSmallDisk(foundation::paths::applicationSupport());
  const std::string name = "manuscripts.sqlite";
  auto startAgain = [&] {
    nav.reset();
    editor.reset();
    sb.loop.drain();
    points_test::PointsWorld::restartApplication();
    ASSERT_TRUE(store::ObjectStore::setupDefaultStore(name) ||
                store::ObjectStore::defaultStore().fileProblem() == store::ObjectStore::FileProblem::Unavailable);
  };
  const size_t kib[] = {0, 8, 24, 64};
  for (const size_t free : kib)
    for (const bool roomAtRestart : {true, false}) {
      const std::string what = std::to_string(free) + " KiB free, " + (roomAtRestart ? "room back" : "still full");
      SCOPED_TRACE(what);
      const std::string title = "满盘时的标题" + std::to_string(free) + (roomAtRestart ? "甲" : "乙");
      startAgain();
      testing_support::leaveFree(free * 1024);
      // What the screen says as the editor opens (a table the disk cannot take) and as the title
      // is typed, read before it is closed.
      std::vector<std::string> said;
      auto read = [&] {
        for (const auto& alert : ui::AlertView::visibleAlerts()) said.push_back(alert->message());
        testing_support::closeAlerts();
      };
      openEditor();
      read();
      ASSERT_TRUE(sb.driver.typeInto(editor->titleField.get(), title));
      sb.loop.drain();
      read();
      const bool toldLost = std::count(said.begin(), said.end(), AppDelegate::kStoreCannotKeepText) == 1;
      auto delegate = std::make_shared<AppDelegate>();
      ui::Application::sharedApplication().setDelegate(delegate);
      ui::Application::sharedApplication().terminate();
      sb.loop.drain();
      if (!toldLost) {
        EXPECT_NE(delegate->quitNotice(), AppDelegate::kLostAtQuitText);
      }
      testing_support::closeAlerts();
      ui::Application::sharedApplication().setDelegate(nullptr);
      if (roomAtRestart) testing_support::giveBackRoom();

      startAgain();
      openEditor();
      if (!toldLost) {
        answerOffer("你有一份未完成的投稿“" + title + "”，是否继续编辑？", ShotEditController::kContinueTitle);
        EXPECT_EQ(editor->titleField->text(), title);
        EXPECT_EQ(ActivitiesStoreService::sharedInstance().fetchAll().size(), 1u);
      }
      // The next case starts without it.
      testing_support::closeAlerts();
      testing_support::giveBackRoom();
      startAgain();
      for (auto& left : ActivitiesStoreService::sharedInstance().fetchAll())
        ActivitiesStoreService::sharedInstance().removeManuscriptAndFiles(left);
      ASSERT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
    }
}

// A manuscript let go on a disk that stays full: the removal is kept at the quit. A run that did not
// find it (the kept file away) went on with the manuscript and changed it. Taken back later, the
// kept removal does not remove the manuscript as it is now: it is offered again, as changed.
TEST_F(KeptManuscriptTest, AKeptRemovalLeavesAManuscriptChangedSince) {
  if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(4 << 20);
  signIn();
  store::ObjectStore::defaultStore().close();
  testing_support::placeOnSmallDisk(foundation::paths::applicationSupport());
  const std::string name = "manuscripts.sqlite";
  auto startAgain = [&] {
    nav.reset();
    editor.reset();
    sb.loop.drain();
    points_test::PointsWorld::restartApplication();
    ASSERT_TRUE(store::ObjectStore::setupDefaultStore(name));
  };
  const std::string offer = "你有一份未完成的投稿“旧稿的标题”，是否继续编辑？";
  startAgain();
  openEditor();
  typeManuscript("旧稿的标题", "旧稿的正文。");
  editor->backBtnPre(nullptr);
  sb.advance(0.5);

  startAgain();
  testing_support::leaveFree(0);
  openEditor();
  answerOffer(offer, ShotEditController::kDiscardTitle);
  testing_support::closeAlerts();
  auto delegate = std::make_shared<AppDelegate>();
  ui::Application::sharedApplication().setDelegate(delegate);
  ui::Application::sharedApplication().terminate();
  sb.loop.drain();
  EXPECT_EQ(delegate->quitNotice(), AppDelegate::kKeptAtQuitText);
  testing_support::closeAlerts();
  ui::Application::sharedApplication().setDelegate(nullptr);
  testing_support::giveBackRoom();
  const std::string kept = store::ObjectStore::defaultStore().keptChangesPath();
  std::filesystem::rename(kept, kept + ".away");

  startAgain();
  openEditor();
  answerOffer(offer, ShotEditController::kContinueTitle);
  typeManuscript("", "后来补的一句。");
  editor->backBtnPre(nullptr);
  sb.advance(0.5);
  std::filesystem::rename(kept + ".away", kept);

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start ? "started again after the save" : "the start that takes the removal back");
    startAgain();
    openEditor();
    answerOffer(offer, ShotEditController::kContinueTitle);
    EXPECT_EQ(editor->contentTextView->text(), "旧稿的正文。后来补的一句。");
    ASSERT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
    EXPECT_FALSE(std::filesystem::exists(kept));
  }
}

// The chosen category goes with the manuscript, and uploads the person had started are going on
// after 继续, even when the process ended before their first byte went.
TEST_F(KeptManuscriptTest, GoingOnKeepsTheCategoryAndResumesAnUploadThatHadBegun) {
  readyToUpload();
  // An FTP server that takes the connection and never greets: the upload has begun, nothing moves.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  foundation::UserDefaults::standard().setString("FTPUrl", "127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  restartApplication();

  openEditor();
  typeManuscript("老街改造完工", "青石板路重新铺好了。");
  chooseChannel(0);
  const std::string category = editor->choiceTypeTf->text();
  ASSERT_FALSE(category.empty());
  addPictures({ui::Image::filled(100, 80, 0x3366ccff)});
  ASSERT_TRUE(sb.driver.tap("上传附件"));
  auto begun = [] {
    auto records = store::ObjectStore::defaultStore().findAll(UploadFileStoreModel::entity()).valueOr({});
    return records.size() == 1 && UploadFileStoreModel(records[0]).status() == 2;
  };
  ASSERT_TRUE(waitUntil(begun));
  killAndStartAgain();
  ::close(silent);

  foundation::UserDefaults::standard().setString("FTPUrl", "127.0.0.1:" + std::to_string(ftp.port()));
  restartApplication();
  openEditor();
  answerOffer("你有一份未完成的投稿“老街改造完工”，是否继续编辑？", ShotEditController::kContinueTitle);
  EXPECT_EQ(editor->choiceTypeTf->text(), category);
  EXPECT_TRUE(editor->isTouchUpload());
  ASSERT_TRUE(editor->files()[1].file);
  EXPECT_NE(editor->files()[1].file->status, 1) << "not back at waiting";
  ASSERT_TRUE(waitUntil([&] { return uploadsDone(); }));
  settleShots();
  EXPECT_EQ(completions().size(), 1u);
  editor->onDidTouchSubmit(nullptr);
  settleShots();
  EXPECT_NE(lastError(), "请先选择分类");
  auto posts = requests("api/article/post/");
  ASSERT_EQ(posts.size(), 1u) << lastError();
  EXPECT_FALSE(foundation::jsonString(posts[0].params, "channel_id").empty());
}

// A kept manuscript's picture that was never sent waits for the upload button; the upload service
// may still send it, when another submission's upload queues every unfinished task. Finished
// before the manuscript is taken up again or after, it is an uploaded attachment: its cell says so
// and 提交 posts it.
class ServiceFinishedUploadTest : public KeptManuscriptTest, public testing::WithParamInterface<bool> {};

TEST_P(ServiceFinishedUploadTest, AnUploadTheServiceFinishedWithoutTheButtonIsAnUploadedAttachment) {
  const bool finishedBeforeGoingOn = GetParam();
  readyToUpload();
  openEditor();
  typeManuscript("桥头的早点摊", "豆浆油条，一早就排起了队。");
  chooseChannel(0);
  addPictures({picture(100, 80)});
  const std::string taskId = *editor->files()[1].file->taskId;
  editor->backBtnPre(nullptr);
  sb.advance(0.5);
  killAndStartAgain();
  auto recordDone = [&] {
    for (const auto& object : store::ObjectStore::defaultStore().findAll(UploadFileStoreModel::entity()).valueOr({}))
      if (UploadFileStoreModel record(object); record.taskId() == taskId) return record.status() == 4;
    return false;
  };
  // Another submission's upload queues every unfinished task, this one among them.
  auto anotherUploadStarts = [&] {
    FTPService::sharedInstance().startAllTasks();
    ASSERT_TRUE(waitUntil(recordDone));
    settleShots();
  };
  if (finishedBeforeGoingOn) anotherUploadStarts();
  openEditor();
  answerOffer("你有一份未完成的投稿“桥头的早点摊”，是否继续编辑？", ShotEditController::kContinueTitle);
  ASSERT_EQ(editor->files().size(), 3u);
  ASSERT_TRUE(editor->files()[1].file);
  EXPECT_EQ(editor->files()[1].file->taskId, taskId);
  if (!finishedBeforeGoingOn) {
    EXPECT_EQ(editor->files()[1].file->status, 1) << "not sent before going on";
    anotherUploadStarts();
  }
  EXPECT_TRUE(uploadsDone());
  sb.window->layoutIfNeeded();
  ASSERT_TRUE(cell(1));
  EXPECT_FALSE(cell(1)->statusView->isHidden());
  EXPECT_EQ(cell(1)->statusLabel->text(), "已完成");
  ASSERT_TRUE(sb.driver.tap("提交"));
  settleShots();
  const auto said = errors();
  EXPECT_EQ(std::count(said.begin(), said.end(), std::string("请先上传附件!")), 0) << lastError();
  auto posts = requests("api/article/post/");
  ASSERT_EQ(posts.size(), 1u) << lastError();
  ASSERT_EQ(posts[0].params["files"].size(), 1u);
  const auto reported = completions();
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(foundation::jsonString(posts[0].params["files"][0], "filepath"), "/" + reported.front());
  EXPECT_EQ(hudTexts(ui::ProgressHUD::Display::Success), std::vector<std::string>{ShotEditController::kPostedText});
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterGoingOn, ServiceFinishedUploadTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "FinishedBeforeGoingOn" : "FinishedAfterGoingOn";
                         });

// A manuscript stored before the whole category was kept names it by id and name only; going on
// with it shows that category.
TEST_F(KeptManuscriptTest, AnOlderManuscriptWithACategoryIdAndNameComesBackWithIt) {
  signIn();
  openEditor();
  typeManuscript("旧稿", "正文。");
  ActivitesStoreModel kept = editor->activitesStoreModel();
  kept.setCategoryId(12);
  kept.setCategoryName("民生");
  ASSERT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
  killAndStartAgain();
  openEditor();
  answerOffer("你有一份未完成的投稿“旧稿”，是否继续编辑？", ShotEditController::kContinueTitle);
  EXPECT_EQ(editor->choiceTypeTf->text(), "民生");
}

}  // namespace
}  // namespace submission_test
