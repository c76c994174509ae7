#pragma once

#include "view/common/BaseViewController.h"

#include "platform/ui/CollectionView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class MenuModel;
class NetService;

// The county chooser: the sub-entries of a "site" menu entry as a grid of tiles. A tile makes its
// county the application's site, loads the county's menu list and opens the county's menu page;
// each time the chooser is about to show, the application goes back to the edition's own site and
// menu list.
class CountyController : public BaseViewController,
                         public ui::CollectionViewDataSource,
                         public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kMenusAction = "menus.php";
  static constexpr const char* kCellIdentifier = "CountyCell";

  // The tile size of both county grids on a screen of width W: W / 3 wide and W / 3 × 100 / 110
  // high, both truncated to whole points.
  struct TileSize {
    int width;
    int height;
  };
  static TileSize tileSize(double screenWidth);
  // The grid both county pages show: vertical, no spacing, the screen wide and as high as the
  // screen below the bars.
  static std::shared_ptr<ui::CollectionView> makeGrid(TileSize tile);

  CountyController();
  ~CountyController() override;

  const std::shared_ptr<MenuModel>& menu() const { return menu_; }
  void setMenu(const std::shared_ptr<MenuModel>& value);
  int cellWidth() const { return cellWidth_; }
  int cellHeight() const { return cellHeight_; }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  NetService* netService() const { return netService_.get(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Asks the configuration host for the menu list of the current site and stores a successful
  // reply as the application's menu list; the completion runs only after that.
  void loadMenuListWithHandler(std::function<void()> handler);
  // The tap on tile `index`.
  void selectCounty(int64_t index);

  // Collection view.
  int64_t collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t section) override;
  ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<ui::Size> collectionViewSizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<ui::EdgeInsets> collectionViewInsetForSectionAtIndex(ui::CollectionView&, int64_t) override;

 private:
  void loadMenuList(std::function<void()> succeeded, std::function<void()> failed);
  std::shared_ptr<NetService> ensureNetService();

  std::shared_ptr<MenuModel> menu_;
  std::shared_ptr<NetService> netService_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  // The latest tile tap; only its reply opens a page.
  uint64_t tapSerial_ = 0;
};
