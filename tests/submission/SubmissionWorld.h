#pragma once

// The editor in a navigation stack over the station, with the station's FTP server (vsftpd), a
// home folder and an object store of its own, signed in as the station's sample user.
#include "ftp/FtpSupport.h"
#include "points/PointsFixture.h"

#include "lib/DataCenter/class/netService/ShotService.h"
#include "lib/DataCenter/models/upload/VideoInfo.h"
#include "service/ftp/ActivitiesStoreService.h"
#include "service/ftp/FTPService.h"
#include "service/ftp/UploadFileStoreModel.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/BaseViewController.h"
#include "view/upload/ChoiceCatagoryController.h"
#include "view/upload/ShotEditController.h"
#include "view/upload/UploadStatusCell.h"

#include "platform/foundation/Paths.h"
#include "platform/store/Keychain.h"
#include "platform/store/ObjectStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/ProgressHUD.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace submission_test {

// A picture of one colour, as a person picks one from the album.
inline ui::ImageRef picture(int width, int height) { return ui::Image::filled(width, height, 0x3366ccff); }

class SubmissionWorld : public points_test::PointsWorld {
 protected:
  void SetUp() override {
    previousHome = foundation::paths::home();
    foundation::paths::setHome(home.path());
    points_test::PointsWorld::SetUp();
    // Opened as the program opens it, with room set aside for what a full disk will not take.
    ASSERT_TRUE(store::ObjectStore::setupDefaultStore("uploads.sqlite"));
  }
  void TearDown() override {
    sb.loop.runUntil([] { return ShotService::sharedInstance().requestsInFlight() == 0; }, 10);
    sb.loop.drain();
    nav.reset();
    editor.reset();
    sb.loop.drain();
    for (const char* key : {"FTPUserName", "FTPUrl", "FTPExpire"})
      foundation::UserDefaults::standard().removeObjectForKey(key);
    points_test::PointsWorld::TearDown();
    foundation::paths::setHome(previousHome);
  }

  // Signed in, with the FTP server up and its account stored, as a login leaves it.
  void readyToUpload() {
    ASSERT_TRUE(ftp.start(0)) << "these tests need vsftpd on this machine: " << ftp.startError();
    station.setFtpServer(ftp.root(), ftp.port());
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setString("FTPUserName", "ftp");
    defaults.setString("FTPUrl", "127.0.0.1:" + std::to_string(ftp.port()));
    ASSERT_TRUE(
        store::Keychain::shared().setPassword(FTPService::kKeychainService, FTPService::kPasswordAccount, "pw"));
    signIn();
    restartApplication();
  }

  // The program opens its store again at its new start.
  void restartApplication() override {
    points_test::PointsWorld::restartApplication();
    ASSERT_TRUE(store::ObjectStore::setupDefaultStore("uploads.sqlite"));
  }

  void pointServicesAtStation() override {
    points_test::PointsWorld::pointServicesAtStation();
    ShotService::sharedInstance().setHostName(station.hostUrl("pai"));
  }

  // Opens the editor above a screen of its own and lets the limits arrive.
  std::shared_ptr<ShotEditController> openEditor() {
    below = std::make_shared<BaseViewController>("");
    showInNavigation(below);
    editor = std::make_shared<ShotEditController>();
    nav->pushViewController(editor, false);
    editor->doSomethingDidFinish([this] { ++finished; });
    settleShots();
    // A kept post whose answer never came is looked for on the station before it is offered.
    sb.loop.drain();
    settleShots();
    return editor;
  }

  void settleShots() {
    EXPECT_TRUE(sb.loop.runUntil([] { return ShotService::sharedInstance().requestsInFlight() == 0; }, 10));
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }

  // Chooses the channel at `row` through the picker, as a tap on its row does.
  void chooseChannel(int64_t row) {
    editor->choiceType(nullptr);
    sb.advance(0.5);
    settleShots();
    auto* picker = dynamic_cast<ChoiceCatagoryController*>(nav->topViewController());
    ASSERT_NE(picker, nullptr);
    ASSERT_GT(picker->dataArray().size(), static_cast<size_t>(row));
    picker->tableViewDidSelectRowAtIndexPath(*picker->choiceCategoryTableView(), ui::IndexPath{0, row});
    sb.advance(0.5);
    sb.loop.drain();
  }

  // Adds pictures as the photo-library picker hands them over.
  void addPictures(const std::vector<ui::ImageRef>& pictures) {
    editor->actionSheetClickedButtonAtIndex(sheet(ShotEditController::kPictureSheetTag), 1);
    // The picker before may still be going away; this one is presented when it has gone.
    ui::ImagePickerController* picker = nullptr;
    sb.loop.runUntil(
        [&] {
          sb.advance(0.1);
          picker = dynamic_cast<ui::ImagePickerController*>(nav->presentedViewController());
          return picker != nullptr;
        },
        5);
    ASSERT_NE(picker, nullptr);
    // A person picks once the picker is fully up.
    sb.advance(0.5);
    picker->finishPicking(pictures);
    sb.advance(0.5);
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }
  ui::ActionSheet& sheet(int64_t tag) {
    sheets.push_back(std::make_shared<ui::ActionSheet>("", nullptr, std::string("取消"), std::nullopt,
                                                       std::vector<std::string>{"a", "b"}));
    sheets.back()->setTag(tag);
    return *sheets.back();
  }

  // A recording as the recorder hands it over: the movie and its thumbnail in a folder of their own.
  std::shared_ptr<VideoInfo> recording(const std::string& id, size_t size) {
    const std::string folder = ActivitiesStoreService::mediaFolder() + "/videoDirectory/" + id;
    std::filesystem::create_directories(folder);
    ftp_test::makeFile(folder + "/" + id + ".mp4", size, static_cast<unsigned>(size));
    std::ofstream(folder + "/" + id + ".jpg", std::ios::binary) << ui::Image::filled(8, 6, 0xff0000ff)->jpegData(1.0);
    auto info = std::make_shared<VideoInfo>();
    info->setVideoPath(folder + "/" + id + ".mp4");
    info->setVideoImagePath(folder + "/" + id + ".jpg");
    info->setSize(static_cast<int64_t>(size));
    return info;
  }
  void addVideo(const std::shared_ptr<VideoInfo>& info) {
    editor->videoInfo(info);
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }

  void fill(const std::string& title, const std::string& body) {
    editor->titleField->setText(title);
    editor->contentTextView->setText(body);
  }
  std::vector<std::string> errors() const { return hudTexts(ui::ProgressHUD::Display::Error); }
  std::string lastError() const {
    auto all = errors();
    return all.empty() ? std::string() : all.back();
  }
  static std::vector<std::string> hudTexts(ui::ProgressHUD::Display display) {
    std::vector<std::string> out;
    for (const auto& r : ui::ProgressHUD::shared().history())
      if (r.display == display) out.push_back(r.status);
    return out;
  }
  bool uploadsDone() const {
    for (const auto& item : editor->files())
      if (item.file && item.file->status != 4) return false;
    return true;
  }
  bool waitUntil(const std::function<bool()>& condition, double seconds = 30) {
    return sb.loop.runUntil(condition, seconds);
  }
  UploadStatusCell* cell(int64_t position) const {
    return dynamic_cast<UploadStatusCell*>(editor->collectionView->cellForItemAtIndexPath(ui::IndexPath{0, position}));
  }
  std::vector<std::string> completions() const {
    std::vector<std::string> out;
    for (const auto& r : requests("api/upload/complete")) out.push_back(r.params.value("filepath", ""));
    return out;
  }

  testing_support::TempDir home;
  std::string previousHome;
  station::FtpServer ftp;
  std::shared_ptr<BaseViewController> below;
  std::shared_ptr<ShotEditController> editor;
  std::vector<std::shared_ptr<ui::ActionSheet>> sheets;
  int finished = 0;
};

}  // namespace submission_test
