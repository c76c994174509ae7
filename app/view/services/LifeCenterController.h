#pragma once

#include "view/common/BaseCenterController.h"

#include "platform/foundation/Json.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScrollView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MenuModel;

// The life page: the sub-entries of its menu entry as a grid of square icons, four to a row. The
// points-store entry opens the store page (after the login checks the entry asks for); every other
// entry opens through the sub-menu dispatcher. The page asks the servers for nothing.
class LifeCenterController : public BaseCenterController,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "LifeCenterController";
  static constexpr const char* kCellIdentifier = "TopCollIdentifier";
  static constexpr const char* kPlaceholderImage = "mr_list_img_bg";
  static constexpr const char* kStoreType = "menu20";
  static constexpr int64_t kPerRow = 4;
  static constexpr double kIconSize = 34;
  static constexpr double kIconTop = 15;
  static constexpr double kCaptionTop = 50;

  explicit LifeCenterController(const std::shared_ptr<MenuModel>& menu);
  static std::shared_ptr<LifeCenterController> initWith(const std::shared_ptr<MenuModel>& menu) {
    return std::make_shared<LifeCenterController>(menu);
  }
  ~LifeCenterController() override;

  const std::shared_ptr<MenuModel>& menu() const { return menu_; }
  // The entry whose sub-entries the grid shows; read when the view loads.
  void setMenu(const std::shared_ptr<MenuModel>& value);

  // The sub-entries on show (dictionaries in the sub-menu form), copied once at set-up.
  const Json& topDatas() const { return topDatas_; }
  ui::CollectionView* topCollectionView() const { return topCollectionView_.lock().get(); }
  ui::ScrollView* scrollView() const { return scrollView_.lock().get(); }
  double topHeightConstraint() const { return topHeight_; }

  // The side of the square a cell's contents are laid out on: a quarter of the width, whole points.
  static double squareSide(double screenWidth);
  // The grid's height for n entries: every row of squares, none for no entries.
  static double gridHeight(size_t count, double screenWidth);

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void setup();
  // Opens a sub-entry as a tap on its icon does.
  void openEntry(const std::shared_ptr<MenuModel>& entry);

  int64_t collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t section) override;
  ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                 const ui::IndexPath& path) override;
  std::optional<ui::Size> collectionViewSizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<ui::EdgeInsets> collectionViewInsetForSectionAtIndex(ui::CollectionView&, int64_t) override {
    return ui::EdgeInsets{};
  }
  std::optional<double> collectionViewMinimumLineSpacingForSection(ui::CollectionView&, int64_t) override { return 0; }
  std::optional<double> collectionViewMinimumInteritemSpacingForSection(ui::CollectionView&, int64_t) override {
    return 0;
  }
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;

  static ui::Nib::Objects buildInterface(ui::Responder* owner);

 private:
  void layoutPage();

  std::shared_ptr<MenuModel> menu_;
  Json topDatas_ = Json::array();
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::weak_ptr<ui::CollectionView> topCollectionView_;
  double topHeight_ = 0;
};
