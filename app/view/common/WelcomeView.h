#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Gesture.h"
#include "view/common/ModalWindowView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The welcome pictures an edition shows the first time a version starts: full-screen pages the
// user swipes through; a tap on the last one takes the pages away and opens the start-up view.
// The launch sequence loads it from the interface file "WelcomeView" and calls show(false).
//
// The paging strip is a clipping view holding a row of pages, one per picture, side by side; a pan
// moves the row with the finger and lets it settle on a whole page.
class WelcomeView : public ModalWindowView {
 public:
  static constexpr const char* kInterfaceFile = "WelcomeView";
  static constexpr const char* kCellIdentifier = "identifierWelcomeCollectionViewCell";
  // A drag this long (points) turns the page, as a flick does; shorter drags fall back.
  static constexpr double kPageTurnDistance = 50;

  using ModalWindowView::ModalWindowView;

  // The first top-level object of the interface file; null when it is not registered.
  static std::shared_ptr<WelcomeView> loadFromNib();

  std::shared_ptr<ui::View> collectionView;
  std::vector<std::string> welcomeImags;

  void awakeFromNib() override;

  // Data source and layout of the strip: one section, one item per picture, each the screen's size.
  int64_t numberOfSections() const { return 1; }
  int64_t numberOfItemsInSection(int64_t section) const;
  ui::Size sizeForItem(int64_t row) const;
  std::shared_ptr<ui::View> cellForItem(int64_t row);

  void onDidTouchBannerCell(ui::TapGestureRecognizer* sender);
  // A back leaves the pages up.
  bool closeOnBack() override;
  // The pages are turned by sideways drags.
  bool takesPanBack() const override { return false; }

  // Paging: the scroll offset, the page whose left edge is nearest it, and a jump to a page.
  double contentOffset() const;
  int64_t currentPage() const;
  void scrollToPage(int64_t page);
  bool isPagingEnabled() const { return pagingEnabled_; }

  // How the last page opens the start-up view ("AdvertStartView", shown with no launch options).
  // The start-up view registers it; the welcome pages do not know its class.
  using Opener = std::function<void()>;
  static void setAdvertStartOpener(Opener opener);

 private:
  void reloadData();
  void onPan(ui::PanGestureRecognizer* pan);
  void setOffset(double x);

  // The row of pages inside the strip; its left edge sits at minus the scroll offset.
  std::shared_ptr<ui::View> contentView_;
  std::vector<std::shared_ptr<ui::View>> cells_;
  double panStartOffset_ = 0;
  bool pagingEnabled_ = false;
};
