// A manuscript left in the editor is stored as it is typed and offered at the editor's next
// opening: going on brings back its title, text and attachments with their uploads resumed;
// letting it go removes it with its files.
#include "SubmissionWorld.h"

#include "platform/ui/Alert.h"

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
    ui::AlertView::resetAll();
    sb.loop.drain();
    FTPService::destroySharedInstance();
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

TEST_F(KeptManuscriptTest, AnUploadThatFailedIsResumedWhenTheKeptManuscriptIsTakenUpAgain) {
  readyToUpload();
  foundation::UserDefaults::standard().setString("FTPUrl", "127.0.0.1:1");
  FTPService::destroySharedInstance();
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
  FTPService::destroySharedInstance();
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

}  // namespace
}  // namespace submission_test
