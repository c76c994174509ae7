// The multi-section topic page against the station: the section request then the category, the
// tab grid, the sections with their headers and "更多", the scroll to a tab's section, the kept
// tab, the header picture rules and the failure paths.
#include "TopicFixture.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "view/common/SpecialVideoCell.h"
#include "view/news/SpecialCollectController.h"
#include "view/news/SpecialMiniController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "support/AlertTaps.h"

#include <cmath>

namespace topics_test {
namespace {

// A child category as the section request hands it out.
Json child(const std::string& catid, int items, Json options = Json::array(), int contenttype = 2) {
  return Json{{"catid", catid},
              {"catname", "栏目" + catid},
              {"itv_other", std::move(options)},
              {"lists", topicItems(items, contenttype, std::stoi(catid) * 10)}};
}

class MultiSectionTopicTest : public TopicWorld {
 protected:
  std::shared_ptr<SpecialCollectController> open(const std::string& catId, bool fromPush = false) {
    auto page = std::make_shared<SpecialCollectController>();
    page->setCatId(catId);
    page->setIsFromPush(fromPush);
    show(page);
    return page;
  }
  void serveSections(Json children) {
    station.addAction("mob", kIndexAction, [children](const station::Request&) {
      return station::Reply::ok({{"catid", "900"}, {"children", children}});
    });
  }
  // The header view of a section, as the table shows it.
  static ui::View* header(SpecialCollectController& page, int64_t section) {
    return page.tableView()->headerViewForSectionForTesting(section);
  }
  static ui::Button* moreButton(ui::View* view) {
    if (!view) return nullptr;
    if (auto* button = dynamic_cast<ui::Button*>(view)) return button;
    for (const auto& sub : view->subviews())
      if (auto* found = moreButton(sub.get())) return found;
    return nullptr;
  }
  static ui::Label* titleOf(ui::View* view) {
    if (!view) return nullptr;
    for (const auto& sub : view->subviews()) {
      if (auto* label = dynamic_cast<ui::Label*>(sub.get()); label && !dynamic_cast<ui::Button*>(view)) return label;
      if (auto* found = titleOf(sub.get())) return found;
    }
    return nullptr;
  }
  static ui::Label* tabLabel(SpecialCollectController& page, int64_t index) {
    auto* cell = page.topCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(index, 0));
    return cell ? dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(SpecialCollectController::kTabLabelTag))
                : nullptr;
  }
};

TEST_F(MultiSectionTopicTest, SectionsThenCategoryAndTheSevenTabs) {
  auto page = open("310");
  const auto order = actions();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], kIndexAction);
  EXPECT_EQ(order[1], kCategoryAction);
  const Json index = requests(kIndexAction)[0].params;
  EXPECT_EQ(index["catid"], "310");
  EXPECT_EQ(index["_ck"], kTopicKeys);
  EXPECT_EQ(index["_nk"], kTopicKeys);
  EXPECT_EQ(index["_ck_c_num"], 4);
  EXPECT_TRUE(index["_ck_c_num"].is_number());
  EXPECT_EQ(index["_ck_c_key"], SpecialCollectController::kChildItemKeys);

  EXPECT_EQ(page->titleLabel()->text(), "聚焦两会");
  ASSERT_EQ(page->categorys().size(), 7u);
  // Seven tabs: three rows of 40, three tabs a row of (W − 10) ÷ 3.
  EXPECT_DOUBLE_EQ(page->topHeightConstraint(), 120);
  EXPECT_DOUBLE_EQ(page->topCollectionView()->frame().height(), 120);
  auto* grid = page->topCollectionView();
  EXPECT_DOUBLE_EQ(grid->collectionViewLayout().frameForItem(ui::IndexPath::forItem(0, 0))->width(), 365.0 / 3);
  EXPECT_DOUBLE_EQ(grid->collectionViewLayout().frameForItem(ui::IndexPath::forItem(3, 0))->y(), 40);
  EXPECT_DOUBLE_EQ(grid->collectionViewLayout().frameForItem(ui::IndexPath::forItem(6, 0))->y(), 80);
  ASSERT_TRUE(tabLabel(*page, 0));
  EXPECT_EQ(tabLabel(*page, 0)->text(), "权威发布");
  EXPECT_DOUBLE_EQ(tabLabel(*page, 0)->frame().width(), 115);

  // One section per child; the video child's header is 50 high, the others 36.
  ASSERT_EQ(page->tableView()->numberOfSections(), 7);
  EXPECT_DOUBLE_EQ(page->tableView()->rectForHeaderInSectionForTesting(0).height(), 36);
  EXPECT_DOUBLE_EQ(page->tableView()->rectForHeaderInSectionForTesting(1).height(), 50);
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 2);
  // The station hands out four items per child at most.
  for (const auto& c : page->categorys()) EXPECT_LE(c->lists->size(), 4u);
  EXPECT_EQ(page->tableViewHeightConstraint(), SpecialCollectController::sectionsHeight(page->categorys(), 375));
  // The child with a "det_img" option gives the header its picture.
  EXPECT_NE(page->topImageView()->url().find("slide_5.png"), std::string::npos);
  EXPECT_DOUBLE_EQ(page->topImageHeightConstraint(), 100);
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
}

TEST_F(MultiSectionTopicTest, TheTwoChildExampleAndTheMoreButton) {
  serveSections(Json::array({child("91", 4, Json::array({listStyle("1")})), child("92", 4), child("93", 3)}));
  serveCategory({{"catname", "专题"}});
  auto page = open("900");
  // 2 × 194.875 + 14 = 403, 4 × 89 = 356, 3 × 89 = 267, and 36 per section header.
  EXPECT_EQ(SpecialCollectController::sectionsHeight({page->categorys()[0], page->categorys()[1]}, 375), 831);
  EXPECT_DOUBLE_EQ(page->tableViewHeightConstraint(), 403 + 356 + 267 + 3 * 36);
  EXPECT_DOUBLE_EQ(page->tableView()->rectForHeaderInSectionForTesting(0).height(), 50);
  EXPECT_DOUBLE_EQ(page->tableView()->rectForHeaderInSectionForTesting(1).height(), 36);
  EXPECT_DOUBLE_EQ(page->tableView()->rectForRow(ui::IndexPath::forRow(0, 0)).height(), 194.875);
  EXPECT_DOUBLE_EQ(page->tableView()->rectForRow(ui::IndexPath::forRow(0, 1)).height(), 89);
  // One row of three tabs.
  EXPECT_DOUBLE_EQ(page->topHeightConstraint(), 40);

  // "更多" from four items; three leave the title 20 pt narrower than the screen.
  ASSERT_TRUE(moreButton(header(*page, 1)));
  EXPECT_EQ(moreButton(header(*page, 1))->titleLabel().text(), "更多");
  EXPECT_DOUBLE_EQ(titleOf(header(*page, 1))->frame().width(), 375 - 75);
  EXPECT_EQ(moreButton(header(*page, 2)), nullptr);
  EXPECT_DOUBLE_EQ(titleOf(header(*page, 2))->frame().width(), 375 - 20);
  EXPECT_EQ(titleOf(header(*page, 2))->text(), "栏目93");

  // "更多" opens the child as a single-topic page with the page's push flag.
  page = open("900", true);
  page->touchMore(moreButton(header(*page, 1)));
  sb.loop.drain();
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  auto* topic = dynamic_cast<SpecialMiniController*>(nav->topViewController());
  ASSERT_TRUE(topic);
  EXPECT_EQ(topic->catId(), "92");
  EXPECT_TRUE(topic->isFromPush());
}

TEST_F(MultiSectionTopicTest, VideoSectionsRowsAndTheirItems) {
  serveSections(Json::array({child("91", 3, Json::array({listStyle("1")})), child("92", 2)}));
  serveCategory({{"catname", "专题"}});
  auto page = open("900", true);
  ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 2);
  auto* last = dynamic_cast<SpecialVideoCell*>(page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->firstItem());
  EXPECT_FALSE(last->secondItem());
  EXPECT_TRUE(last->second.view->isHidden());
  EXPECT_TRUE(last->firstItem()->isFromPush);
  // A tap on a two-item row itself opens nothing; an ordinary row opens its item, flagged.
  page->tableView()->tableDelegate()->tableViewDidSelectRowAtIndexPath(*page->tableView(), ui::IndexPath::forRow(0, 0));
  sb.loop.drain();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  page->tableView()->tableDelegate()->tableViewDidSelectRowAtIndexPath(*page->tableView(), ui::IndexPath::forRow(1, 1));
  sb.loop.drain();
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_TRUE((*page->categorys()[1]->lists)[1]->isFromPush);
}

TEST_F(MultiSectionTopicTest, ATabScrollsItsSectionToTheTopAndStaysMarked) {
  auto page = open("310");
  auto* scroll = page->scrollView();
  auto* table = page->tableView();
  for (int64_t tab : {4, 0, 1}) {
    SCOPED_TRACE(tab);
    ASSERT_TRUE(sb.driver.tap(tabLabel(*page, tab)));
    sb.advance(1);
    EXPECT_EQ(page->currentIndex(), tab);
    // The section's header at the top of the visible area, unless the page ends first. The
    // offset is counted in whole points (each section's rows truncated) and without the sections'
    // 0.1-pt footers, so it may fall short of the header by a few points.
    const double headerTop = table->frame().y() + table->rectForHeaderInSectionForTesting(tab).y();
    const double expected = std::min(headerTop, scroll->maximumContentOffset().y);
    EXPECT_LT(expected, scroll->maximumContentOffset().y) << "the sample topic is long enough to scroll there";
    EXPECT_NEAR(scroll->contentOffset().y, expected, 3);
    EXPECT_LE(scroll->contentOffset().y, expected);
    scroll->setContentOffset({0, 0});
  }
  // The selected tab is red with a 1-pt border, the others blue with a hairline.
  ASSERT_TRUE(sb.driver.tap(tabLabel(*page, 4)));
  sb.advance(1);
  EXPECT_EQ(tabLabel(*page, 4)->textColor(), ui::Color::rgb255(229, 74, 70));
  EXPECT_DOUBLE_EQ(tabLabel(*page, 4)->layer().borderWidth, 1);
  EXPECT_EQ(tabLabel(*page, 1)->textColor(), ui::Color::rgb255(63, 92, 169));
  EXPECT_DOUBLE_EQ(tabLabel(*page, 1)->layer().borderWidth, 0.5);
  EXPECT_EQ(tabLabel(*page, 1)->superview()->subviews().size(), 1u) << "one label per tab, however often shown";

  // A pull-down keeps the mark.
  page->loadData();
  settle();
  EXPECT_EQ(page->currentIndex(), 4);
  EXPECT_EQ(tabLabel(*page, 4)->textColor(), ui::Color::rgb255(229, 74, 70));

  // A refresh that no longer has the tab clears it: no tab is marked, and a tap scrolls again.
  serveSections(Json::array({child("91", 2), child("92", 2)}));
  page->loadData();
  settle();
  EXPECT_EQ(page->currentIndex(), -1);
  for (int64_t tab : {0, 1}) EXPECT_EQ(tabLabel(*page, tab)->textColor(), ui::Color::rgb255(63, 92, 169));
  scroll->setContentOffset({0, 0});
  ASSERT_TRUE(sb.driver.tap(tabLabel(*page, 1)));
  sb.advance(1);
  EXPECT_EQ(page->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, scroll->maximumContentOffset().y) << "a short page scrolls to its end";
}

TEST_F(MultiSectionTopicTest, HeaderPictureDescriptionAndAnEmptyTopic) {
  // Without a description the grid sits 14 below; with children the topic's own picture is used
  // while no child gives one, and the last child's "det_img" wins.
  serveSections(Json::array({child("91", 1, Json::array({detImg("http://p.test/a.png")})), child("92", 1),
                             child("93", 1, Json::array({detImg("http://p.test/c.png")}))}));
  serveCategory({{"catname", "专题"}, {"image", "http://p.test/topic.png"}});
  auto page = open("900");
  EXPECT_DOUBLE_EQ(page->desViewHeightConstraint(), 0);
  EXPECT_DOUBLE_EQ(page->topCollectionViewTopConstraint(), 14);
  EXPECT_EQ(page->topImageView()->url(), "http://p.test/c.png");
  EXPECT_DOUBLE_EQ(page->topCollectionView()->frame().y(), 100 + 14);

  serveSections(Json::array({child("91", 1), child("92", 1)}));
  serveCategory({{"catname", "专题"}, {"image", "http://p.test/topic.png"}, {"description", "两会专题"}});
  page = open("900");
  EXPECT_EQ(page->topImageView()->url(), "http://p.test/topic.png");
  EXPECT_GT(page->desViewHeightConstraint(), 10);

  // A topic without children: its own picture, no tabs, no table.
  serveSections(Json::array());
  serveCategory({{"catname", "专题"}, {"image", "http://p.test/topic.png"}});
  page = open("900");
  EXPECT_EQ(page->topImageView()->url(), "http://p.test/topic.png");
  EXPECT_DOUBLE_EQ(page->topImageHeightConstraint(), 100);
  EXPECT_DOUBLE_EQ(page->topHeightConstraint(), 0);
  EXPECT_DOUBLE_EQ(page->tableViewHeightConstraint(), 0);
  EXPECT_EQ(page->tableView()->numberOfSections(), 0);
}

TEST_F(MultiSectionTopicTest, FailuresAndRepliesOfTheWrongShape) {
  // A refused section request: its message, no category request.
  station.addAction("mob", kIndexAction, [](const station::Request&) { return refusal("专题已下线"); });
  auto page = open("900");
  EXPECT_EQ(alertText(), "专题已下线");
  EXPECT_TRUE(requests(kCategoryAction).empty());
  testing_support::closeAlerts();

  // Children of the wrong type keep the sections; the category and the layout still run.
  serveSections(Json::array({child("91", 2), child("92", 2)}));
  serveCategory({{"catname", "专题"}});
  page = open("900");
  ASSERT_EQ(page->categorys().size(), 2u);
  station.addAction("mob", kIndexAction, [](const station::Request&) {
    return station::Reply::ok({{"children", "none"}});
  });
  page->loadData();
  settle();
  EXPECT_EQ(page->categorys().size(), 2u);
  EXPECT_EQ(requests(kCategoryAction).size(), 2u);
  EXPECT_EQ(page->tableView()->numberOfSections(), 2);

  // The section request's transport failure is silent; the category's shows the error's text.
  unplug();
  page->loadData();
  settle();
  EXPECT_EQ(sb.driver.alert(), nullptr);
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
  page->loadTopImgeData();
  settle();
  EXPECT_NE(sb.driver.alert(), nullptr);
}

}  // namespace
}  // namespace topics_test
