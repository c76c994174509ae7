/*
 * Declares the subscription editor, a screen that serves as its own data source, reorder handler
 * and maker of drag snapshots. Its state is two lists, the subscriptions and the catalogue's
 * remaining channels, and the collection is drawn from them alone. loadRss() replaces both lists
 * together, and edits to the subscriptions are completed by exchange(). Because of that, a
 * reference into catalogueSections() must not be kept across either call.
 */
#pragma once

#include "lib/DataCenter/RssCateModel.h"
#include "view/common/BaseViewController.h"
#include "view/news/DragSelectViewDelegate.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/ReorderableCollectionViewFlowLayout.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The channel-subscription editor, "频道订阅": the subscribed channels first (a tap removes one, a
// long-press drag swaps two), then the catalogue's groups with the channels not subscribed (a tap
// adds one). Every change is written to the subscription store at once; closing after a change
// tells the news home to fetch its tabs again.
class NewsCateRssController : public BaseViewController,
                              public DragSelectViewDelegate,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegate,
                              public ui::ReorderableCollectionViewDataSource,
                              public ui::ReorderableCollectionViewDelegate {
 public:
  // The builder is registered under this name and the constructor passes the same name to the
  // base, so the two have to agree.
  static constexpr const char* kInterfaceFile = "NewsCateRssController";
  static constexpr const char* kTitle = "频道订阅";
  static constexpr const char* kCellIdentifier = "TopCollIdentifier";
  static constexpr const char* kHeaderIdentifier = "HeaderViewIdentifier";
  // User-defaults key for the catalogue's lastadd value, written when the editor is left by its
  // back button.
  static constexpr const char* kRssLocalLastUpdateKey = "rssLocalLastUpdateKey";
  // Shared by the cells and the drag snapshot, which look the channel label up by it.
  static constexpr int64_t kLabelTag = 101;
  // Room for the 30-point label with 5 points above and below.
  static constexpr double kItemHeight = 40;
  static constexpr double kHeaderHeight = 40;

  // A catalogue section: a group's name and its channels not subscribed.
  struct RssSection {
    std::string sectionName;
    // These are the catalogue's own model objects, not copies, so a change made to one here would
    // show in the catalogue too.
    std::vector<std::shared_ptr<RssCateModel>> sectionData;
  };

  NewsCateRssController();

  const std::vector<RssSection>& catalogueSections() const { return sections_; }
  bool isChange() const { return isChange_; }
  // Holds a value only from the start of a drag until its end.
  const std::optional<ui::IndexPath>& fromIndexPath() const { return fromIndexPath_; }
  // Null until the interface file has been built and again once the collection is gone, so callers
  // test it. The pointer gives no ownership and should not be stored.
  ui::CollectionView* topCollectionView() const { return topCollectionView_.lock().get(); }
  void setTopCollectionView(const std::shared_ptr<ui::CollectionView>& v) { topCollectionView_ = v; }

  void viewDidLoad() override;
  // Reads the store and the catalogue again and discards what is in memory, including unsaved
  // edits.
  void loadRss();
  // Saves the edited subscriptions, then reloads; to be called after every edit of subscribed_.
  void exchange();
  void backBtnPre(ui::Control* sender) override;
  std::shared_ptr<ui::View> onDragSelectView(ui::CollectionViewCell& cell) override;

  // Collection data source and flow layout.
  int64_t numberOfSectionsInCollectionView(ui::CollectionView&) override;
  int64_t collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t section) override;
  ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  std::shared_ptr<ui::ReusableView> collectionViewViewForSupplementaryElement(ui::CollectionView&,
                                                                              const std::string& kind,
                                                                              const ui::IndexPath&) override;
  std::optional<ui::Size> collectionViewSizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<ui::EdgeInsets> collectionViewInsetForSectionAtIndex(ui::CollectionView&, int64_t) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  // Reordering.
  bool collectionViewCanMoveItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  bool collectionViewItemAtIndexPathCanMoveToIndexPath(ui::CollectionView&, const ui::IndexPath&,
                                                       const ui::IndexPath&) override;
  // The two move callbacks do nothing on purpose of order: the lists stay unchanged during a drag,
  // and the single swap is made when it ends.
  void collectionViewItemAtIndexPathWillMoveToIndexPath(ui::CollectionView&, const ui::IndexPath&,
                                                        const ui::IndexPath&) override {}
  void collectionViewItemAtIndexPathDidMoveToIndexPath(ui::CollectionView&, const ui::IndexPath&,
                                                       const ui::IndexPath&) override {}
  void collectionViewLayoutWillBeginDraggingItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                            const ui::IndexPath&) override;
  void collectionViewLayoutDidBeginDraggingItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                           const ui::IndexPath&) override;
  void collectionViewLayoutWillEndDraggingItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                          const ui::IndexPath&) override;
  void collectionViewLayoutDidEndDraggingItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                         const ui::IndexPath&) override;

 private:
  // Null for a path outside the lists.
  std::shared_ptr<RssCateModel> channelAt(const ui::IndexPath& path) const;
  void reload();

  // The position in this list is the row in section 0 and the order in which the channels are
  // handed to the store.
  std::vector<std::shared_ptr<RssCateModel>> subscribed_;
  // Entry n is shown as section n + 1, after the subscriptions.
  std::vector<RssSection> sections_;
  std::optional<ui::IndexPath> fromIndexPath_;
  // Set by exchange() and not cleared afterwards: one change is enough for the notification on
  // leaving, however many follow.
  bool isChange_ = false;
  // Weak because the view tree owns the collection.
  std::weak_ptr<ui::CollectionView> topCollectionView_;
};
