#pragma once

#include "view/common/BaseViewController.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// About: the version, the edition's about picture and four pages: release notes, about us, the
// feedback form and the legal notice.
class AboutController : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "AboutController";
  static constexpr const char* kTitle = "关于我们";
  static constexpr const char* kFeedbackTitle = "用户反馈";
  static constexpr double kRowHeight = 44;
  static constexpr int64_t kFeedbackRow = 2;

  // The category id of a static page row ("" for the feedback row), and its page id in an edition
  // (none outside editions 1 to 7 and for the feedback row).
  static std::string catidFor(int64_t row);
  static std::optional<std::string> pageIdFor(int32_t edition, int64_t row);
  static std::string rowTitle(int64_t row);
  // The edition setting kFeedbackHost names the regional content site's address, or is this text:
  // the site is then the content service's host of the system configuration, so the form follows
  // the configured station like every other host.
  static constexpr const char* kContentSitePlaceholder = "{{mob}}";
  // The feedback form's host: kFeedbackHost, the content host in its place for the placeholder.
  static std::string feedbackHost();
  // The feedback form's address: the feedback host and the edition's form token.
  static std::string feedbackUrl();

  AboutController() : BaseViewController(kInterfaceFile) {}

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override { return 4; }
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

  std::shared_ptr<ui::Label> versionLabel;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::ImageView> aboutImgView;
};
