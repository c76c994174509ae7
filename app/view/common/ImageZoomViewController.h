#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "view/common/BaseViewController.h"

#include <string>
#include <variant>
#include <vector>

// The full-screen picture viewer: black, paged sideways over the pictures, with the current and
// total page numbers and a button that saves the current picture to the photo library. Only the
// pages within two of the current one exist.
class ImageZoomViewController : public BaseViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "ImageZoomViewController";
  static constexpr int64_t kScrollViewTag = 10001;
  static constexpr int64_t kPageTagBase = 500001;
  // Height taken by the bars above and below the pages.
  static constexpr double kBarsHeight = 108;

  // A picture, an address beginning with "http", or the path of a local picture file.
  using Element = std::variant<ui::ImageRef, std::string>;

  ImageZoomViewController() : BaseViewController(kInterfaceFile) {}

  const std::vector<Element>& images() const { return images_; }
  void setImages(std::vector<Element> images) { images_ = std::move(images); }
  int64_t index() const { return index_; }
  void setIndex(int64_t index) { index_ = index; }
  int64_t page() const { return page_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void back(ui::Control* sender);
  void download(ui::Control* sender);
  void changeView(int64_t page);
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

  // Outlets of the interface file.
  std::shared_ptr<ui::ScrollView> mainScrollView;
  std::shared_ptr<ui::Label> toalPageLabel, currentPageLabel;
  std::shared_ptr<ui::View> spLine;

 private:
  std::vector<Element> images_;
  int64_t index_ = 0, page_ = 0;
};
