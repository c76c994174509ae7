#include "submission/SubmissionWorld.h"

#include "view/upload/RuleStateController.h"
#include "view/upload/ShotPicture.h"

#include "platform/foundation/Text.h"
#include "platform/shell/Shell.h"
#include "platform/ui/NavigationController.h"
#include "support/AlertTaps.h"
#include "support/SpoiledReplies.h"
#include "support/TempDir.h"

#include <algorithm>
#include <limits>
#include <regex>
#include <sstream>

namespace submission_test {

TEST_F(SubmissionWorld, TheChecksRunInOrderAndTheFirstFailureIsShown) {
  readyToUpload();
  openEditor();
  ASSERT_NE(editor->shotConfigModel(), nullptr);
  EXPECT_EQ(editor->shotConfigModel()->article_img_num, 3);
  EXPECT_EQ(editor->shotConfigModel()->artielc_author_num, 1);

  struct Case {
    const char* title;
    const char* body;
    bool channel;
    int pictures;  // pictures to have in all
    const char* shown;
  };
  // Each row adds to what the rows before left.
  for (auto c : std::initializer_list<Case>{{"", "正文", false, 0, "请输入标题"},
                                            {"四个字的", "", false, 0, "请输入正文内容"},
                                            {"四个字的", "正文", false, 0, "请先选择分类"},
                                            {"四个字的", "正文", true, 4, "最多支持上传3张图片!"},
                                            {"四个字的", "正文", true, 3, "标题长度最少支需要5个字!"},
                                            {"这是三十一个字的标题这是三十一个字的标题这是三十一个字的标题一", "正文",
                                             true, 3, "标题长度最多支持30个字!"},
                                            {"五个字标题", "正文", true, 3, "请先上传附件!"}}) {
    fill(c.title, c.body);
    if (c.channel && !editor->choiceChannelsModel()) chooseChannel(1);
    for (int i = static_cast<int>(editor->files().size()) - 2; i < c.pictures; ++i) addPictures({picture(100, 80)});
    for (int i = static_cast<int>(editor->files().size()) - 2; i > c.pictures; --i) {
      editor->handleLongPress();
      editor->handleTap(1);
      editor->onDidTouchSubmit();
      sb.loop.drain();
    }
    // With the limits in hand the checks answer at once, before any upload can end.
    editor->onDidTouchSubmit(nullptr);
    EXPECT_EQ(lastError(), c.shown) << c.title;
  }
  EXPECT_EQ(foundation::utf16Length("四个字的"), 4u);
  // The last check started the upload, as the upload button does; until all are done the post waits.
  EXPECT_TRUE(editor->isTouchUpload());
  EXPECT_TRUE(editor->isUploading());
  editor->onDidTouchSubmit(nullptr);
  EXPECT_EQ(lastError(), "请等待上传完成后再试");
  EXPECT_TRUE(requests("api/article/post/").empty());
  ASSERT_TRUE(waitUntil([&] { return uploadsDone(); }));
  EXPECT_EQ(completions().size(), 3u);
}

TEST_F(SubmissionWorld, APostCarriesTheVideoFirstWithItsRemotePathsAndClosesHalfASecondAfterSuccess) {
  readyToUpload();
  openEditor();
  fill("市民随手拍的标题", "今天下午的大雨");
  chooseChannel(0);
  addPictures({picture(1280, 960)});
  addVideo(recording("rec1", 4321));
  ASSERT_EQ(editor->files().size(), 3u);
  editor->upload(nullptr);
  sb.loop.drain();
  ASSERT_TRUE(waitUntil([&] { return uploadsDone(); }));
  settleShots();
  EXPECT_EQ(cell(0)->statusLabel->text(), "已完成");
  EXPECT_EQ(completions().size(), 2u);

  editor->onDidTouchSubmit(nullptr);
  settleShots();
  auto posts = requests("api/article/post/");
  ASSERT_EQ(posts.size(), 1u);
  const Json& params = posts[0].params;
  EXPECT_EQ(params["article_title"], "市民随手拍的标题");
  EXPECT_EQ(params["article_content"], "今天下午的大雨");
  EXPECT_EQ(params["channel_id"], "1");
  const auto& video = editor->files()[0].file;
  const auto& photo = editor->files()[1].file;
  const Json expected = Json::array(
      {{{"filepath", "/" + *video->remoteFilePath}, {"filesize", "4321"}, {"filetype", "2"}, {"description", ""}},
       {{"filepath", "/" + *photo->remoteFilePath},
        {"filesize", std::to_string(photo->fileSize)},
        {"filetype", "1"},
        {"description", ""}}});
  EXPECT_EQ(params["files"], expected);
  auto reported = completions();
  std::sort(reported.begin(), reported.end());
  auto expectedPaths = std::vector<std::string>{*video->remoteFilePath, *photo->remoteFilePath};
  std::sort(expectedPaths.begin(), expectedPaths.end());
  EXPECT_EQ(reported, expectedPaths);
  EXPECT_EQ(hudTexts(ui::ProgressHUD::Display::Success).back(), "发布成功");
  EXPECT_EQ(editor->activitesStoreModel().status(), 2);

  sb.advance(0.4);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(nav->topViewController(), editor.get());
  sb.advance(0.2);
  EXPECT_EQ(finished, 1);
  sb.advance(0.5);
  EXPECT_EQ(nav->topViewController(), below.get());
}

TEST_F(SubmissionWorld, PicturesAreStoredAtMost640WideUnderAnMd5NameWithTheirOwnTaskIds) {
  readyToUpload();
  openEditor();
  addPictures({picture(1280, 960), picture(600, 900)});
  ASSERT_EQ(editor->files().size(), 4u);
  const std::regex name("imageDirectory/[0-9a-f]{32}\\.jpg");
  struct Case {
    size_t position;
    int width, height;
  };
  for (auto c : std::initializer_list<Case>{{1, 640, 480}, {2, 600, 900}}) {
    const auto& file = editor->files()[c.position].file;
    ASSERT_TRUE(file);
    EXPECT_TRUE(std::regex_match(*file->filePath, name)) << *file->filePath;
    EXPECT_EQ(file->taskId->size(), 16u);
    EXPECT_EQ(file->fileType, 1);
    EXPECT_EQ(file->status, 1);
    EXPECT_EQ(file->tag, static_cast<int32_t>(c.position));
    const std::string path = ActivitiesStoreService::mediaFolder() + "/" + *file->filePath;
    auto stored = ui::Image::withContentsOfFile(path);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pixelWidth(), c.width);
    EXPECT_EQ(stored->pixelHeight(), c.height);
    EXPECT_EQ(file->fileSize, static_cast<int64_t>(std::filesystem::file_size(path)));
  }
  EXPECT_NE(editor->files()[1].file->taskId, editor->files()[2].file->taskId);
  EXPECT_NE(editor->files()[1].file->fileName, editor->files()[2].file->fileName);
  // Each picture has its upload task record, with the remote path the post will name.
  EXPECT_EQ(FTPService::sharedInstance().unfinishedTasks().size(), 2u);
  EXPECT_TRUE(editor->files()[1].file->remoteFilePath.has_value());
}

TEST_F(SubmissionWorld, ADeletedAttachmentLeavesTheGridAndIsNeverUploaded) {
  readyToUpload();
  openEditor();
  addPictures({picture(100, 80), picture(120, 80), picture(140, 80)});
  addVideo(recording("rec2", 2000));
  const auto second = editor->files()[2].file;
  const auto third = editor->files()[3].file;
  const auto video = editor->files()[0].file;

  editor->handleLongPress();
  EXPECT_TRUE(editor->isShakeing());
  editor->handleTap(2);
  sb.loop.drain();
  EXPECT_EQ(editor->currentTag(), 2);
  EXPECT_EQ(editor->alertView()->titLabel->text(), "删除附件");
  EXPECT_EQ(editor->alertView()->contentLabel->text(), "确认删除附件?");
  editor->onDidTouchSubmit();
  sb.loop.drain();
  ASSERT_EQ(editor->files().size(), 4u);
  EXPECT_EQ(editor->files()[2].file, third);
  EXPECT_TRUE(editor->isShakeing());

  editor->handleTap(0);
  editor->onDidTouchSubmit();
  sb.loop.drain();
  ASSERT_EQ(editor->files().size(), 4u);
  EXPECT_FALSE(editor->files()[0].file);
  EXPECT_EQ(editor->files()[0].image->name(), "ac_video");
  EXPECT_EQ(editor->files().back().image->name(), "ac_image");
  // A tap on the add-picture item ends delete mode.
  editor->handleTap(3);
  EXPECT_FALSE(editor->isShakeing());

  editor->upload(nullptr);
  sb.loop.drain();
  ASSERT_TRUE(waitUntil([&] { return uploadsDone(); }));
  settleShots();
  const auto uploaded = ftp_test::transferredFiles(ftp);
  EXPECT_EQ(uploaded.size(), 2u);
  for (const auto& file : {second, video})
    for (const auto& path : uploaded) EXPECT_EQ(path.find(*file->fileName), std::string::npos) << path;
  EXPECT_EQ(completions().size(), 2u);
}

TEST_F(SubmissionWorld, ASecondVideoReplacesTheFirstAndThePicturesStayDone) {
  readyToUpload();
  openEditor();
  addPictures({picture(100, 80)});
  addVideo(recording("first", 3000));
  editor->upload(nullptr);
  sb.loop.drain();
  ASSERT_TRUE(waitUntil([&] { return uploadsDone(); }));
  settleShots();
  const auto photo = editor->files()[1].file;
  const std::string photoPath = *photo->remoteFilePath;

  addVideo(recording("second", 5000));
  sb.loop.drain();
  ASSERT_EQ(editor->files().size(), 3u);
  EXPECT_EQ(*editor->files()[0].file->fileName, "second.mp4");
  EXPECT_EQ(*editor->files()[0].file->filePath, "videoDirectory/second/second.mp4");
  EXPECT_EQ(editor->files()[1].file, photo);
  EXPECT_EQ(photo->status, 4);

  fill("第二段视频的标题", "正文");
  chooseChannel(2);
  editor->onDidTouchSubmit(nullptr);
  EXPECT_EQ(lastError(), "请等待上传完成后再试");
  // The new video goes up through its cell, as a tap on it during the upload does.
  editor->handleTap(0);
  sb.loop.drain();
  ASSERT_TRUE(waitUntil([&] { return uploadsDone(); }));
  settleShots();
  editor->onDidTouchSubmit(nullptr);
  settleShots();
  auto posts = requests("api/article/post/");
  ASSERT_EQ(posts.size(), 1u);
  const Json& files = posts[0].params["files"];
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(files[0]["filepath"].get<std::string>().find("second.mp4"), std::string::npos);
  EXPECT_EQ(files[1]["filepath"], "/" + photoPath);
  EXPECT_EQ(hudTexts(ui::ProgressHUD::Display::Success).back(), "发布成功");
}

TEST_F(SubmissionWorld, ARefusedConfigIsAskedForAgainBySubmitAndASecondRefusalIsShown) {
  readyToUpload();
  int refusals = 1;
  station.addAction("pai", "api/common/config", [&](const station::Request&) {
    if (refusals-- > 0) return station::Reply::failure(3, "配置暂不可用");
    return station::Reply::ok({{"article_title_minlen", 5}, {"article_title_maxlen", 30}, {"article_img_num", 3}});
  });
  openEditor();
  EXPECT_EQ(editor->shotConfigModel(), nullptr);
  fill("五个字标题", "正文");
  chooseChannel(0);
  editor->onDidTouchSubmit(nullptr);
  settleShots();
  EXPECT_EQ(requests("api/common/config").size(), 2u);
  ASSERT_NE(editor->shotConfigModel(), nullptr);
  // With no attachment every check passes and the post goes.
  EXPECT_EQ(requests("api/article/post/").size(), 1u);

  refusals = 1;
  openEditor();
  fill("五个字标题", "正文");
  chooseChannel(0);
  refusals = 1;
  editor->onDidTouchSubmit(nullptr);
  settleShots();
  EXPECT_EQ(lastError(), "配置暂不可用");
  EXPECT_EQ(requests("api/article/post/").size(), 1u);
}

// Limits the editor cannot read are said at "提交" (never the envelope's own "成功"), and asked for
// again at the next one: once they come, the post goes.
TEST_F(SubmissionWorld, UnreadableLimitsAreSaidAndAskedForAgainAtTheNextSubmit) {
  signIn();
  for (const auto& spoiled : testing_support::spoiledReplies(Json::array({3, 5, 30}))) {
    SCOPED_TRACE(spoiled.name);
    bool spoil = true;
    station.addAction("pai", "api/common/config", [&spoil, reply = spoiled.reply](const station::Request&) {
      if (spoil) return reply;
      return station::Reply::ok({{"article_title_minlen", 5}, {"article_title_maxlen", 30}, {"article_img_num", 3}});
    });
    station.clearRequestLog();
    ui::ProgressHUD::shared().dismiss();
    openEditor();
    EXPECT_EQ(editor->shotConfigModel(), nullptr);
    fill("五个字标题", "正文");
    chooseChannel(0);
    ASSERT_TRUE(sb.driver.tap("提交"));
    settleShots();
    EXPECT_EQ(requests("api/common/config").size(), 2u);
    EXPECT_EQ(lastError(), spoiled.reads);
    EXPECT_TRUE(requests("api/article/post/").empty());

    spoil = false;
    ASSERT_TRUE(sb.driver.tap("提交"));
    settleShots();
    EXPECT_EQ(requests("api/common/config").size(), 3u);
    ASSERT_NE(editor->shotConfigModel(), nullptr);
    EXPECT_EQ(requests("api/article/post/").size(), 1u);
    sb.advance(1);
  }
}

// Limits the service sends as nulls, below 1 or beyond any sane size do not refuse every post:
// each falls back to its default (three pictures, five to thirty characters of title).
TEST_F(SubmissionWorld, UnusableLimitsFallBackToTheDefaults) {
  signIn();
  const int64_t huge = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* name;
    Json limits;
    const char* title;
    const char* refusal;  // what the HUD says at "提交"; none: the post goes
  };
  const std::vector<Case> cases = {
      {"nulls",
       {{"article_title_minlen", nullptr}, {"article_title_maxlen", nullptr}, {"article_img_num", nullptr}},
       "五个字标题",
       nullptr},
      {"huge",
       {{"article_title_minlen", huge}, {"article_title_maxlen", huge}, {"article_img_num", huge}},
       "五个字标题",
       nullptr},
      {"negative",
       {{"article_title_minlen", -1}, {"article_title_maxlen", -30}, {"article_img_num", -3}},
       "五个字标题",
       nullptr},
      {"least above greatest",
       {{"article_title_minlen", 40}, {"article_title_maxlen", 10}, {"article_img_num", 3}},
       "五个字标题",
       nullptr},
      {"the defaults still hold",
       {{"article_title_minlen", nullptr}, {"article_title_maxlen", "2147483647"}},
       "四字标题",
       "标题长度最少支需要5个字!"},
      {"usable limits are kept",
       {{"article_title_minlen", 2}, {"article_title_maxlen", 4}, {"article_img_num", 3}},
       "五个字标题",
       "标题长度最多支持4个字!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    station.addAction("pai", "api/common/config",
                      [limits = c.limits](const station::Request&) { return station::Reply::ok(limits); });
    station.clearRequestLog();
    ui::ProgressHUD::shared().dismiss();
    openEditor();
    ASSERT_NE(editor->shotConfigModel(), nullptr);
    fill(c.title, "正文");
    chooseChannel(0);
    ASSERT_TRUE(sb.driver.tap("提交"));
    settleShots();
    if (c.refusal) {
      EXPECT_EQ(lastError(), c.refusal);
      EXPECT_TRUE(requests("api/article/post/").empty());
    } else {
      EXPECT_EQ(requests("api/article/post/").size(), 1u);
    }
    sb.advance(1);
  }
}

// The channel list the picker cannot read, or a refusal without a reason, is said in the alert;
// so is a transport failure (an empty picker alone tells nothing).
TEST_F(SubmissionWorld, TheChannelPickerSaysWhyItIsEmpty) {
  signIn();
  auto cases = testing_support::spoiledReplies(Json{{"channel_id", "1"}, {"name", "新闻爆料"}});
  station::Reply unreachable;
  unreachable.status = 502;
  cases.push_back({"gateway failure", unreachable, "服务器暂时无法处理请求（502），请稍后再试"});
  for (const auto& spoiled : cases) {
    SCOPED_TRACE(spoiled.name);
    station.addAction("pai", "api/article/channels/",
                      [reply = spoiled.reply](const station::Request&) { return reply; });
    openEditor();
    ASSERT_TRUE(sb.driver.tap("分类"));
    sb.advance(0.5);
    settleShots();
    auto* picker = dynamic_cast<ChoiceCatagoryController*>(nav->topViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->dataArray().empty());
    ASSERT_TRUE(sb.driver.alert());
    EXPECT_EQ(sb.driver.alert()->title(), "温馨提示");
    EXPECT_EQ(sb.driver.alert()->message(), spoiled.reads);
    EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
    testing_support::closeAlerts();
  }
}

TEST_F(SubmissionWorld, TheChannelPickerListsTheRepliesRowsAndHandsBackTheChosenOne) {
  signIn();
  openEditor();
  editor->choiceType(nullptr);
  sb.advance(0.5);
  settleShots();
  auto* picker = dynamic_cast<ChoiceCatagoryController*>(nav->topViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->titleLabel()->text(), "选择分类");
  EXPECT_TRUE(picker->backBtn()->isHidden());
  ASSERT_EQ(picker->dataArray().size(), 3u);
  auto& table = *picker->choiceCategoryTableView();
  EXPECT_EQ(picker->tableViewHeightForRowAtIndexPath(table, ui::IndexPath{0, 0}), 53);
  EXPECT_EQ(picker->tableViewHeightForHeaderInSection(table, 0), 10);
  const char* names[] = {"新闻爆料", "城市随拍", "民生求助"};
  for (int64_t row = 0; row < 3; ++row) {
    auto rowCell = picker->tableViewCellForRowAtIndexPath(table, ui::IndexPath{0, row});
    EXPECT_EQ(rowCell->reuseIdentifier(), "choicecategorycell");
    EXPECT_NE(sb.driver.find(names[row]), nullptr) << names[row];
  }
  // "关闭" returns without a channel.
  ASSERT_NE(picker->closeBtn(), nullptr);
  EXPECT_EQ(picker->closeBtn()->frame(), ui::Rect(2, 27, 70, 30));
  ASSERT_TRUE(sb.driver.tap(picker->closeBtn().get()));
  sb.advance(0.5);
  EXPECT_EQ(nav->topViewController(), editor.get());
  EXPECT_EQ(editor->choiceChannelsModel(), nullptr);

  chooseChannel(1);
  EXPECT_EQ(nav->topViewController(), editor.get());
  ASSERT_NE(editor->choiceChannelsModel(), nullptr);
  EXPECT_EQ(editor->choiceChannelsModel()->channel_id, "2");
  EXPECT_EQ(editor->choiceTypeTf->text(), "城市随拍");

  editor->ruleButtonClick(nullptr);
  sb.advance(0.5);
  auto* rules = dynamic_cast<RuleStateController*>(nav->topViewController());
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->ruleString(), *editor->choiceChannelsModel()->rule);
  EXPECT_EQ(rules->titleLabel->frame().height(), RuleStateController::labelHeight(rules->ruleString(), 375));
}

TEST(RuleLabelTest, ThreeShortLinesAddTenPointsALine) {
  const double w = 375;
  const double h = RuleStateController::labelHeight("一\n二\n三", w);
  const double lines = ui::TextMeasurer::boundingSize("一\n二\n三", ui::Font::systemFont(18), w - 30, 10000).height;
  EXPECT_DOUBLE_EQ(h, std::ceil(lines) + std::ceil(lines) / 21 * 10);
  EXPECT_NEAR(h, 3 * 21 + 3 * 10, 6);
}

TEST_F(SubmissionWorld, BackIsRefusedWhileAnUploadIsUnfinished) {
  readyToUpload();
  openEditor();
  addPictures({picture(100, 80)});
  // Before the upload is started back goes back at once; an upload running keeps the editor.
  editor->upload(nullptr);
  editor->backBtnPre(nullptr);
  sb.advance(0.5);
  EXPECT_EQ(nav->topViewController(), editor.get());
  EXPECT_EQ(lastError(), "请等待上传完成后再试");
  ASSERT_TRUE(waitUntil([&] { return uploadsDone(); }));
  settleShots();
  editor->backBtnPre(nullptr);
  sb.advance(0.5);
  EXPECT_EQ(nav->topViewController(), below.get());
}

// An upload that failed will not finish by waiting: back, by the button, the pan or the keys, offers to
// keep the manuscript for later or to discard it, and goes back either way.
TEST_F(SubmissionWorld, BackAfterAFailedUploadOffersToKeepOrDiscardTheManuscript) {
  // Each way back asks, whatever failed: the pan-back, the keys (Escape, Alt+Left, the mouse's back
  // button and the shell's back all go through ui::goBack) and the back button.
  enum class Route { Pan, Keys, Button };
  struct Case {
    const char* name;
    std::function<void()> spoil;
    Route route;
    const char* choice;
  };
  const auto refusedCompletion = [this] {
    station.addAction("pai", "api/upload/complete",
                      [](const station::Request&) { return station::Reply::failure(1, "文件校验失败"); });
  };
  const auto closedFtpPort = [] { foundation::UserDefaults::standard().setString("FTPUrl", "127.0.0.1:1"); };
  // The kept manuscript comes last: the editor's next opening would offer it.
  const std::vector<Case> cases = {
      {"a refused completion report, the pan-back", refusedCompletion, Route::Pan, ShotEditController::kDiscardTitle},
      {"a refused completion report, the keys", refusedCompletion, Route::Keys, ShotEditController::kDiscardTitle},
      {"a refused completion report, the button", refusedCompletion, Route::Button, ShotEditController::kDiscardTitle},
      {"an FTP port with nothing behind it, the pan-back", closedFtpPort, Route::Pan,
       ShotEditController::kDiscardTitle},
      {"an FTP port with nothing behind it, the keys", closedFtpPort, Route::Keys, ShotEditController::kDiscardTitle},
      {"an FTP port with nothing behind it, the button", closedFtpPort, Route::Button, ShotEditController::kKeepTitle},
  };
  readyToUpload();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    openEditor();
    addPictures({picture(100, 80)});
    const std::string path = ActivitiesStoreService::mediaFolder() + "/" + *editor->files()[1].file->filePath;
    ASSERT_TRUE(sb.driver.tap("上传附件"));
    ASSERT_TRUE(waitUntil([&] { return editor->files()[1].file->status == 5; }));
    settleShots();

    // The way back goes through the guard: the editor stays and asks.
    switch (c.route) {
      case Route::Pan: ASSERT_TRUE(sb.driver.pan(ui::Point{10, 300}, 250, 0)); break;
      case Route::Keys: EXPECT_EQ(ui::goBack(), ui::BackOutcome::Refused); break;
      case Route::Button: ASSERT_TRUE(sb.driver.tap(editor->backBtn().get())); break;
    }
    sb.advance(1);
    EXPECT_EQ(nav->topViewController(), editor.get());
    ASSERT_TRUE(sb.driver.alert());
    EXPECT_EQ(sb.driver.alert()->message(), ShotEditController::kKeepOrDiscardText);
    EXPECT_EQ(sb.driver.alert()->buttonTitles(),
              (std::vector<std::string>{ShotEditController::kDiscardTitle, ShotEditController::kKeepTitle}));
    // While it is up (it has no cancel button) a back goes no further.
    EXPECT_EQ(ui::goBack(), ui::BackOutcome::Kept);
    sb.advance(1);
    EXPECT_EQ(nav->topViewController(), editor.get());
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);

    const auto manuscript = editor->activitesStoreModel();
    ASSERT_TRUE(sb.driver.tapAlertButton(c.choice));
    sb.advance(0.5);
    sb.loop.drain();
    EXPECT_EQ(nav->topViewController(), below.get());
    bool kept = false;
    for (const auto& m : ActivitiesStoreService::sharedInstance().fetchAll())
      if (m == manuscript) kept = m.status() == 1;
    const bool keep = std::string(c.choice) == ShotEditController::kKeepTitle;
    EXPECT_EQ(kept, keep);
    EXPECT_EQ(std::filesystem::exists(path), keep);
  }
}

// An upload that failed, the file unsent or its completion refused, says so on its cell (never
// "100%") and at "提交", and stays so when the grid is drawn again.
TEST_F(SubmissionWorld, AFailedUploadSaysSoOnItsCellAndAtSubmit) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  // The completion refused first: its file was all sent, the percentage at 100.
  const std::vector<Case> cases = {
      {"a refused completion report",
       [this] {
         station.addAction("pai", "api/upload/complete",
                           [](const station::Request&) { return station::Reply::failure(1, "文件校验失败"); });
       }},
      {"an FTP port with nothing behind it",
       [] { foundation::UserDefaults::standard().setString("FTPUrl", "127.0.0.1:1"); }},
  };
  readyToUpload();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    openEditor();
    // The case before left its manuscript unposted: the editor offers it; this case starts anew.
    if (sb.driver.alert()) {
      ASSERT_TRUE(sb.driver.tapAlertButton("放弃"));
    }
    fill("滨江步道的夜景", "今晚拍到的滨江步道。");
    chooseChannel(1);
    addPictures({picture(100, 80)});
    ASSERT_TRUE(sb.driver.tap("上传附件"));
    ASSERT_TRUE(waitUntil([&] { return editor->files()[1].file->status == 5; }));
    settleShots();
    for (bool redrawn : {false, true}) {
      SCOPED_TRACE(redrawn ? "redrawn" : "as it failed");
      if (redrawn) {
        editor->collectionView->reloadData();
        sb.window->layoutIfNeeded();
      }
      auto* failed = cell(1);
      ASSERT_NE(failed, nullptr);
      EXPECT_EQ(failed->statusLabel->text(), UploadStatusCell::kFailedText);
      EXPECT_EQ(failed->percentLabel->text(), "");
    }
    editor->onDidTouchSubmit(nullptr);
    EXPECT_EQ(lastError(), ShotEditController::kUploadFailedText);
    EXPECT_TRUE(requests("api/article/post/").empty());
    // Left with its manuscript kept, for the next case.
    ASSERT_TRUE(sb.driver.tap(editor->backBtn().get()));
    ASSERT_TRUE(sb.driver.tapAlertButton(ShotEditController::kKeepTitle));
    sb.advance(0.5);
    sb.loop.drain();
  }
}

// Typing scrolls the form to the field; when the keyboard goes the form is back at its top, the
// attachments' states in sight under the navigation bar.
TEST_F(SubmissionWorld, TheFormGoesBackToItsTopWhenTheKeyboardCloses) {
  readyToUpload();
  openEditor();
  addPictures({picture(100, 80), picture(100, 80), picture(100, 80)});
  auto& form = *editor->scrollView;
  ASSERT_GT(form.contentSize().height, form.bounds().height()) << "the form must be taller than the screen";
  ASSERT_TRUE(sb.driver.tap(editor->contentTextView.get()));
  sb.advance(0.5);
  ASSERT_TRUE(editor->contentTextView->isFirstResponder());
  // Where typing in the body leaves the form.
  form.setContentOffset({0, form.contentSize().height - form.bounds().height()});
  // The keyboard put away by its own key, and by the editor's tap beside the fields.
  sb.driver.dismissKeyboard();
  sb.advance(1);
  EXPECT_EQ(form.contentOffset().y, form.minimumContentOffset().y);
  editor->closeKeyBoard();
  sb.advance(0.5);
  ASSERT_TRUE(sb.driver.tap(editor->contentTextView.get()));
  sb.advance(0.5);
  form.setContentOffset({0, form.contentSize().height - form.bounds().height()});
  editor->closeKeyBoard();
  sb.advance(1);
  EXPECT_EQ(form.contentOffset().y, form.minimumContentOffset().y);
  EXPECT_FALSE(editor->contentTextView->isFirstResponder());
}

TEST_F(SubmissionWorld, DiscardingTheManuscriptRemovesItsFilesAndGoesBackWithoutTheUploadCheck) {
  readyToUpload();
  openEditor();
  addPictures({picture(100, 80)});
  const std::string path = ActivitiesStoreService::mediaFolder() + "/" + *editor->files()[1].file->filePath;
  ASSERT_TRUE(std::filesystem::exists(path));
  editor->upload(nullptr);
  sb.loop.drain();
  auto choice = ui::AlertView::make("", "", nullptr, std::string("放弃"), {"保存"});
  choice->setTag(ShotEditController::kKeepOrDiscardTag);
  editor->alertViewClickedButtonAtIndex(*choice, 0);
  sb.advance(0.5);
  sb.loop.drain();
  EXPECT_EQ(nav->topViewController(), below.get());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(FTPService::sharedInstance().unfinishedTasks().empty());
  EXPECT_TRUE(ActivitiesStoreService::sharedInstance().fetchAll().empty());
}

}  // namespace submission_test

namespace submission_test {

// A picked picture that cannot be read (the first third of a PNG) or kept (no room where the
// editor keeps its pictures) is named, with why, in one alert; the others are added.
TEST_F(SubmissionWorld, APickedPictureThatCannotBeReadOrKeptIsNamedWithWhy) {
  signIn();
  openEditor();
  testing_support::TempDir dir;
  const std::string cut = dir.file("晚霞.png");
  std::vector<uint8_t> noise(300 * 300 * 4);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  const std::string png = ui::Image::withPixels(300, 300, noise)->pngData();
  ASSERT_TRUE(foundation::paths::writeFileAtomically(cut, png.substr(0, png.size() / 3)));
  auto cutPicture = ui::Image::withContentsOfFile(cut);
  ASSERT_TRUE(cutPicture);

  addPictures({picture(100, 80), cutPicture});
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), "图片“晚霞.png”无法添加：图片无法读取");
  EXPECT_EQ(editor->files().size(), 3u);  // the video slot, the sound picture, the add button
  ASSERT_TRUE(sb.driver.tapAlertButton(0));
  sb.loop.drain();

  // No room for pictures: the folder they go to is taken by a file.
  const std::string folder = ActivitiesStoreService::mediaFolder() + "/" + ShotEditController::kImageDirectory;
  std::filesystem::rename(folder, folder + ".kept");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(folder, ""));
  addPictures({picture(90, 60)});
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), "第1张图片无法添加：存储空间不足或无法写入");
  EXPECT_EQ(editor->files().size(), 3u);
  std::filesystem::remove(folder);
  std::filesystem::rename(folder + ".kept", folder);
}

// The photo library's picker closed as soon as it is up, by a pick after the shell's `idle` or by a
// back at once, leaves the editor on the screen (it never leaves the window while the picker
// comes up), with the picture when one was picked.
TEST_F(SubmissionWorld, ThePickerClosedAsSoonAsItIsUpLeavesTheEditorOnScreen) {
  signIn();
  openEditor();
  testing_support::TempDir dir;
  const std::string photo = dir.file("photo.png");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(photo, picture(200, 150)->pngData()));
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    size_t files;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"back at once", {"tap #attachment1", "idle 60", "tap 从相册中选择", "back", "idle 60"}, 2u},
           {"idle, then a pick",
            {"tap #attachment1", "idle 60", "tap 从相册中选择", "idle 60", "pick " + photo, "idle 60"},
            3u}}) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    shell::Shell shell(out);
    shell.setPrintAfterEachCommandForTesting(false);
    for (const auto& line : c.lines) EXPECT_TRUE(shell.execute(line));
    EXPECT_EQ(out.str().find("pick: no camera"), std::string::npos) << out.str();
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(nav->topViewController(), editor.get());
    EXPECT_EQ(editor->view()->window(), sb.window.get());
    EXPECT_EQ(editor->files().size(), c.files);
  }
}

}  // namespace submission_test
