#pragma once

#include "view/common/MenuTabPagerController.h"
#include "view/common/NewsListControllerDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class ContentModel;

// The sub-menu pager: one tab per sub-menu entry of its menu entry, each a news channel list
// ("menu8"), a grid of child categories ("menu12"), a list of content items ("menu36") or, for
// any other type, an empty page.
class ScreenPageViewController : public MenuTabPagerController, public NewsListControllerDelegate {
 public:
  enum class TabKind { NewsList, CategoryGrid, ContentList, Empty };
  // The page a tab of the given type holds.
  static TabKind tabKindFor(const std::string& type);
  // A news tab's "type_value": the channel's category id and the slide category id joined by
  // ";;" (the slide id empty when there is none).
  static std::pair<std::string, std::string> splitTypeValue(const std::string& typeValue);

  ScreenPageViewController();
  ~ScreenPageViewController() override;

  // ViewPagerDataSource
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  // NewsListControllerDelegate: a news row or slide opens on the pager's navigation controller,
  // the list having none of its own.
  void onDidTouchContent(const std::shared_ptr<ContentModel>& item) override;
};
