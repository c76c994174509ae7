#pragma once

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/models/chat/FMMessageModel.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class NavigationController;
}

// The station's public notices of one radio channel, as incoming bubbles: the first load lists
// the latest ones oldest at the bottom, every pull-down asks for those newer than the top row and
// puts them on top. A voice notice is fetched on its first tap and played; a second tap stops it.
class NoticeController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "NoticeController";
  static constexpr const char* kAction = "/message/publiclists";
  static constexpr const char* kReuseIdentifier = "message_Cell";
  // Every voice notice is shown as this many seconds long.
  static constexpr int kVoiceSeconds = 2;

  NoticeController();
  ~NoticeController() override;

  int32_t channel() const { return channel_; }
  void setChannel(int32_t value) { channel_ = value; }
  ui::NavigationController* nav() const { return nav_.lock().get(); }
  void setNav(const std::shared_ptr<ui::NavigationController>& value) { nav_ = value; }

  const std::vector<std::shared_ptr<FMMessageModel>>& datas() const { return datas_; }
  const Json& param() const { return param_; }

  std::weak_ptr<ui::TableView> tableView;

  void viewDidLoad() override;
  void loadData();
  void onBubbleViewTap(ui::TapGestureRecognizer& recognizer);

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  std::string className() const override { return "NoticeController"; }

 private:
  void handleReply(const ResponseModel& response);
  // The media type and content a notice shows as.
  static unsigned mediaTypeOf(const FMMessageModel& notice);
  static Json contentOf(const FMMessageModel& notice);

  int32_t channel_ = 0;
  std::weak_ptr<ui::NavigationController> nav_;
  std::vector<std::shared_ptr<FMMessageModel>> datas_;
  Json param_ = Json::object();
};
