// The profile page (name and mobile rules, the avatar upload, logout), the settings page (cache
// size and clearing, the mobile-data switch over a restart) and the about page's targets.
#include "usercentre/UserCentreFixture.h"

#include "support/AlertTaps.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "view/common/SingleWebController.h"
#include "view/common/WebController.h"
#include "view/user/AboutController.h"
#include "view/user/LoginController.h"
#include "view/user/SettingController.h"
#include "view/user/UserCenterController.h"
#include "view/user/UserEditMobileController.h"
#include "view/user/UserInfoEditController.h"
#include "view/user/UserInfoListCell.h"
#include "view/user/UserNameEditController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/html/PageFetch.h"
#include "platform/services/PushClient.h"
#include "platform/store/Keychain.h"
#include "platform/ui/ImagePickerController.h"

#include <filesystem>
#include <fstream>

namespace profile_settings_test {
namespace {

using usercentre_test::UserCentreWorld;

class ProfileAndSettings : public UserCentreWorld {
 protected:
  void TearDown() override {
    ConfigService::sharedInstance().setValue("kFeedbackHost", AboutController::kContentSitePlaceholder);
    UserCentreWorld::TearDown();
  }
  // The user centre with the profile pushed over it.
  std::shared_ptr<UserInfoEditController> openProfile() {
    centre = openInNavigation<UserCenterController>();
    auto profile = std::make_shared<UserInfoEditController>();
    nav->pushViewController(profile, false);
    pass();
    return profile;
  }
  void tapRow(UserInfoEditController& profile, int64_t section, int64_t row) {
    auto table = profile.tableView.lock();
    ASSERT_TRUE(table);
    auto* cell = table->cellForRowAtIndexPath({section, row});
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(sb.driver.tap(cell));
    pass();
  }
  void setRecord(const char* key, Json value) {
    Json record = UserService::sharedInstance().userInfoDic();
    record[key] = std::move(value);
    UserService::sharedInstance().saveUserInfo(record);
    restartApplication();
  }
  std::shared_ptr<UserCenterController> centre;
};

TEST_F(ProfileAndSettings, TheRowsShowTheRecordAndTheNameAndMobileRules) {
  signIn();
  auto profile = openProfile();
  EXPECT_EQ(profile->titleLabel()->text(), "详细资料");
  auto table = profile->tableView.lock();
  auto* name = dynamic_cast<UserInfoListCell*>(table->cellForRowAtIndexPath({0, 1}));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->titLabel->text(), "用户名");
  EXPECT_EQ(name->valueDesLabel->text(), "jiangxiaoyu");
  auto* password = dynamic_cast<UserInfoListCell*>(table->cellForRowAtIndexPath({0, 3}));
  ASSERT_NE(password, nullptr);
  EXPECT_TRUE(password->line->isHidden());

  // One change left: the name screen opens.
  tapRow(*profile, 0, 1);
  EXPECT_NE(top<UserNameEditController>(), nullptr);
  nav->popViewController(false);
  pass();
  // None left: only the alert.
  setRecord("username_change_times", 0);
  tapRow(*profile, 0, 1);
  EXPECT_EQ(top<UserInfoEditController>(), profile.get());
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->title(), "用户名只能设置一次");
  testing_support::closeAlerts();

  // A verified number asks first; "修改手机号" goes on to the mobile screen.
  tapRow(*profile, 0, 2);
  ASSERT_NE(profile->alertView()->superview(), nullptr);
  EXPECT_EQ(profile->alertView()->titLabel->text(), "手机号已认证");
  EXPECT_EQ(profile->alertView()->contentLabel->text(), "当前手机号为：13800138000");
  ASSERT_TRUE(sb.driver.tap("修改手机号"));
  pass();
  EXPECT_NE(top<UserEditMobileController>(), nullptr);
  nav->popViewController(false);
  pass();
  // An unverified one opens it at once.
  setRecord("mobile_checked", false);
  tapRow(*profile, 0, 2);
  EXPECT_NE(top<UserEditMobileController>(), nullptr);
}

TEST_F(ProfileAndSettings, AnAvatarFromTheLibraryIsUploadedSquareAndThePageCloses) {
  signIn();
  auto profile = openProfile();
  tapRow(*profile, 0, 0);
  ASSERT_TRUE(sb.driver.tapSheetButton("从相册中选择"));
  pass();
  auto* picker = dynamic_cast<ui::ImagePickerController*>(nav->presentedViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->allowsEditingForTesting());
  picker->finishPicking({ui::Image::filled(300, 200, 0x3366ccff)});
  waitFor("avatar/upload", 1);
  sb.loop.runUntil([] { return UserService::sharedInstance().netService().requestsInFlight() == 0; }, 10);
  pass();
  auto uploads = onHost("user", "avatar/upload");
  ASSERT_EQ(uploads.size(), 1u);
  ASSERT_EQ(uploads[0].files.size(), 1u);
  auto sent = ui::Image::withData(uploads[0].files[0].content);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->pixelWidth(), 200);
  EXPECT_EQ(sent->pixelHeight(), 200);
  EXPECT_EQ(top<UserCenterController>(), centre.get());
  EXPECT_NE(UserService::sharedInstance().userInfo()->avatar.value_or("").find("avatar_1001_"), std::string::npos);

  // Without a camera, "拍照" opens no picker and says why at once.
  auto again = std::make_shared<UserInfoEditController>();
  nav->pushViewController(again, false);
  pass();
  ui::ImagePickerController::setSourceTypeAvailableForTesting(ui::ImagePickerController::SourceType::Camera, false);
  tapRow(*again, 0, 0);
  ASSERT_TRUE(sb.driver.tapSheetButton("拍照"));
  pass();
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), "请检查相机权限设置后重新尝试");
}

TEST_F(ProfileAndSettings, LogoutEndsTheSessionRetagsPushAndReturnsToTheSignedOutCentre) {
  signIn();
  auto profile = openProfile();
  tapRow(*profile, 1, 0);
  EXPECT_FALSE(UserService::sharedInstance().isLogin());
  EXPECT_TRUE(UserService::sharedInstance().userInfoDic().empty());
  EXPECT_TRUE(services::PushClient::shared().tags().count("login_0"));
  EXPECT_EQ(hudTexts(ui::ProgressHUD::Display::Success).back(), "注销登录成功");
  EXPECT_EQ(top<UserCenterController>(), centre.get());
  EXPECT_FALSE(centre->noLoginView->isHidden());
  EXPECT_TRUE(centre->userInfoView->isHidden());
  // The balance and the days of the user who left are gone with the session.
  EXPECT_FALSE(centre->fumGoldLabel->attributedText());
  EXPECT_EQ(centre->fumGoldLabel->text(), "");
  EXPECT_EQ(centre->signInfoLabel->text(), "");
}

// A disk that takes no write (full, or read-only) keeps the record in the keychain: the sign-out is
// not reported as done, the session stays out of this run all the same, and the next start
// finishes the removal before anything reads the record.
TEST_F(ProfileAndSettings, ALogoutTheDiskRefusesIsSaidAndFinishedAtTheNextStart) {
  auto storedRecord = [] {
    return store::Keychain::shared().password(UserService::kKeychainService,
                                              foundation::Bundle::main().infoString("CFBundleIdentifier").value_or(""));
  };
  signIn();
  auto profile = openProfile();
  const size_t successes = hudTexts(ui::ProgressHUD::Display::Success).size();
  {
    testing_support::ScopedFullDisk full;
    tapRow(*profile, 1, 0);
    EXPECT_TRUE(storedRecord());
  }
  EXPECT_EQ(hudTexts(ui::ProgressHUD::Display::Success).size(), successes);
  EXPECT_EQ(alertText(), UserService::kSignOutNotSavedText);
  ASSERT_TRUE(sb.driver.tapAlertButton("好的"));
  pass();
  // The user centre and every reader of the session see nobody signed in.
  EXPECT_EQ(top<UserCenterController>(), centre.get());
  EXPECT_FALSE(centre->noLoginView->isHidden());
  EXPECT_TRUE(centre->userInfoView->isHidden());
  EXPECT_FALSE(UserService::sharedInstance().userInfo());
  EXPECT_FALSE(UserService::sharedInstance().auth());
  EXPECT_TRUE(UserService::sharedInstance().userInfoDic().empty());

  // The next start (with room on the disk again) finishes the sign-out.
  testing_support::restartTestApplication([] {
    foundation::UserDefaults::reloadStandard();
    store::Keychain::reloadSharedForTesting();
  });
  EXPECT_FALSE(UserService::sharedInstance().userInfo());
  EXPECT_FALSE(storedRecord());
  EXPECT_FALSE(foundation::UserDefaults::standard().hasKey(UserService::kUnsavedSignOutKey));
}

// A sign-in on a disk that takes no write: the session cannot be stored, so it is not reported as
// a plain success. It holds for this run, and says so: the user centre shows the account, and the
// next start (with room again) finds nobody signed in, as it was told; also where a sign-out the
// disk refused had left the earlier session in the keychain.
TEST_F(ProfileAndSettings, ASignInTheDiskRefusesHoldsForThisRunAndSaysTheNextStartWillNotHaveIt) {
  auto storedRecord = [] {
    return store::Keychain::shared().password(UserService::kKeychainService,
                                              foundation::Bundle::main().infoString("CFBundleIdentifier").value_or(""));
  };
  for (const bool refusedSignOutBefore : {false, true}) {
    SCOPED_TRACE(refusedSignOutBefore ? "after a sign-out the disk refused" : "nobody signed in before");
    if (refusedSignOutBefore) {
      bool done = false;
      UserService::sharedInstance().login(
          "wangxiaoer", "wang123456", "", [&](const ResponseModel&) { done = true; },
          [&](const std::string&) { done = true; });
      ASSERT_TRUE(sb.loop.runUntil([&] { return done; }, 10));
      ASSERT_TRUE(storedRecord());
      testing_support::ScopedFullDisk full;
      EXPECT_FALSE(UserService::sharedInstance().removeUserInfo());
    }
    centre = openInNavigation<UserCenterController>();
    ASSERT_FALSE(centre->noLoginView->isHidden());
    ASSERT_TRUE(sb.driver.tap(centre->loginBtn.get()));
    pass();
    auto* login = top<LoginController>();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(sb.driver.typeInto(login->usernameField.get(), "jiangxiaoyu"));
    ASSERT_TRUE(sb.driver.typeInto(login->passwordField.get(), "yu123456"));
    const size_t successes = hudTexts(ui::ProgressHUD::Display::Success).size();
    {
      testing_support::ScopedFullDisk full;
      ASSERT_TRUE(sb.driver.tap(LoginController::kLoginButtonTitle));
      ASSERT_TRUE(sb.loop.runUntil([&] { return !alertText().empty(); }, 60));
    }
    EXPECT_EQ(hudTexts(ui::ProgressHUD::Display::Success).size(), successes);
    EXPECT_EQ(alertText(), UserService::kSignInNotSavedText);
    ASSERT_TRUE(sb.driver.tapAlertButton("好的"));
    pass();
    // This run: signed in, as said, wherever the session is read.
    EXPECT_EQ(top<UserCenterController>(), centre.get());
    EXPECT_TRUE(centre->noLoginView->isHidden());
    EXPECT_FALSE(centre->userInfoView->isHidden());
    ASSERT_TRUE(UserService::sharedInstance().userInfo());
    EXPECT_EQ(UserService::sharedInstance().userInfo()->username.value_or(""), "jiangxiaoyu");
    EXPECT_TRUE(UserService::sharedInstance().auth());

    // The next start, with room: nobody signed in, as said; the earlier session is gone too.
    centre.reset();
    testing_support::restartTestApplication([] {
      foundation::UserDefaults::reloadStandard();
      store::Keychain::reloadSharedForTesting();
    });
    RequestContext::sharedInstance().setEncryptKey(request_test::kEncryptKey);
    RequestContext::sharedInstance().setFunKey(request_test::kFunKey);
    pointServicesAtStation();
    EXPECT_FALSE(UserService::sharedInstance().userInfo());
    EXPECT_FALSE(storedRecord());
    centre = openInNavigation<UserCenterController>();
    EXPECT_FALSE(centre->noLoginView->isHidden());
    EXPECT_TRUE(centre->userInfoView->isHidden());
  }
}

TEST_F(ProfileAndSettings, SettingsCountAndClearOnlyCachedPicturesAndKeepTheSwitch) {
  const std::string folder = MobService::getFilePath("");
  std::filesystem::create_directories(folder + "/keep");
  auto write = [&](const std::string& name, size_t size) {
    std::ofstream(folder + "/" + name, std::ios::binary) << std::string(size, 'x');
  };
  write("a.jpg", 1048576);
  write("b.png", 1);
  write("C.JPG", 10);
  write("keep/d.jpg", 10);
  foundation::UserDefaults::standard().removeObjectForKey(SettingController::kWwanKey);
  auto settings = openInNavigation<SettingController>();
  EXPECT_EQ(settings->titleLabel()->text(), "设置");
  EXPECT_EQ(settings->cacheLabel->text(), "1.0M");
  EXPECT_FALSE(settings->switchControl->isOn());

  ASSERT_TRUE(sb.driver.tap("清除缓存"));
  EXPECT_EQ(hudTexts(ui::ProgressHUD::Display::Success).back(), "清除成功");
  EXPECT_EQ(settings->cacheLabel->text(), "0.0KB");
  EXPECT_FALSE(std::filesystem::exists(folder + "/a.jpg"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/C.JPG"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/keep/d.jpg"));

  ASSERT_TRUE(sb.driver.tap(settings->switchControl.get()));
  EXPECT_TRUE(settings->switchControl->isOn());
  // Written at once: a new start reads it from disk.
  foundation::UserDefaults::reloadStandard();
  EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey(SettingController::kWwanKey));
  auto later = openInNavigation<SettingController>();
  EXPECT_TRUE(later->switchControl->isOn());
  foundation::UserDefaults::standard().removeObjectForKey(SettingController::kWwanKey);
  std::filesystem::remove_all(folder);
}

TEST_F(ProfileAndSettings, AboutOpensThePagesOfTheEditionAndTheFeedbackForm) {
  auto about = openInNavigation<AboutController>();
  EXPECT_EQ(about->versionLabel->text(), "版本号v3.2.0");
  struct Case {
    const char* edition;
    int64_t row;
    const char* catid;
    const char* page;
  };
  auto tapRow = [&](int64_t row) {
    auto* cell = about->tableView->cellForRowAtIndexPath({0, row});
    return cell && sb.driver.tap(cell);
  };
  for (auto c : {Case{"VelMora", 0, "1142", "43"}, Case{"TamSel", 1, "914", "226"}, Case{"QuilLam", 3, "910", "224"}}) {
    ConfigService::sharedInstance().setValue("kAppType", c.edition);
    // An edition signs with its own keys, which tell the station whose page the id names.
    const auto& keys = station.editionKeys().at(c.edition);
    RequestContext::sharedInstance().setEncryptKey(keys.first);
    RequestContext::sharedInstance().setFunKey(keys.second);
    ASSERT_TRUE(tapRow(c.row)) << c.row;
    pass();
    auto* page = top<SingleWebController>();
    ASSERT_NE(page, nullptr) << c.edition;
    EXPECT_EQ(page->catid(), c.catid);
    EXPECT_EQ(page->singleId(), c.page) << c.edition;
    nav->popViewController(false);
    pass();
  }
  // The form lives on the content host of the configuration, this station on its own port.
  ui::WebView::setPageFetch(html::pageFetch());
  EXPECT_EQ(ConfigService::sharedInstance().value("kFeedbackHost"), AboutController::kContentSitePlaceholder);
  const std::string form = "index.php?m=formguide&c=index&a=show&formid=16&siteid=1&pc_hash=Wq7Rb2";
  ASSERT_TRUE(tapRow(AboutController::kFeedbackRow));
  pass();
  auto* web = top<WebController>();
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->url(), station.hostUrl("mob") + form);
  ASSERT_TRUE(sb.loop.runUntil([&] { return !web->webView->isLoading() && !web->webView->page().text().empty(); }, 10));
  EXPECT_EQ(web->webView->page().text().rfind("用户反馈", 0), 0u) << web->webView->page().text();
  EXPECT_EQ(web->titleLabel()->text(), "用户反馈");
  nav->popViewController(false);
  pass();

  // An edition that names the site's address uses it as it is; the form is titled while it loads,
  // also when it never does.
  ConfigService::sharedInstance().setValue("kFeedbackHost", "http://127.0.0.1:1/");
  EXPECT_EQ(AboutController::feedbackUrl(), "http://127.0.0.1:1/" + form);
  ASSERT_TRUE(tapRow(AboutController::kFeedbackRow));
  pass();
  web = top<WebController>();
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->titleLabel()->text(), "用户反馈");
  sb.loop.runUntil([&] { return !web->webView->isLoading(); }, 10);
  EXPECT_EQ(web->titleLabel()->text(), "用户反馈");
  ConfigService::sharedInstance().setValue("kFeedbackHost", AboutController::kContentSitePlaceholder);
}

// Each edition's about rows fetch that edition's own pages from the station: the release notes are
// the release notes, also where another site gives the same id to another page.
TEST_F(ProfileAndSettings, AboutPagesShowTheEditionsOwnPages) {
  struct Case {
    const char* edition;
    int64_t row;
    const char* shows;
  };
  for (auto c : {Case{"VelMora", 0, "版本说明"}, Case{"VelMora", 3, "法律声明"}, Case{"TamSel", 0, "版本说明"},
                 Case{"QuilLam", 3, "法律声明"}, Case{"QuilLam", 0, "版本说明"}, Case{"CorLen", 1, "关于我们"}}) {
    ConfigService::sharedInstance().setValue("kAppType", c.edition);
    const auto& keys = station.editionKeys().at(c.edition);
    RequestContext::sharedInstance().setEncryptKey(keys.first);
    RequestContext::sharedInstance().setFunKey(keys.second);
    auto about = openInNavigation<AboutController>();
    auto* cell = about->tableView->cellForRowAtIndexPath({0, c.row});
    ASSERT_TRUE(cell && sb.driver.tap(cell));
    pass();
    auto* page = top<SingleWebController>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(sb.loop.runUntil([&] { return !page->webView->html().empty(); }, 10)) << c.edition << " " << c.row;
    EXPECT_NE(page->webView->html().find(std::string("<h3>") + c.shows), std::string::npos)
        << c.edition << " " << c.row << "\n"
        << page->webView->html();
    EXPECT_EQ(page->titleLabel()->text(), c.shows);
  }
  request_test::setUpRequestState();
}

}  // namespace
}  // namespace profile_settings_test
