// Favourites and history against the station: what a list request carries, paging, the empty
// picture, the editing mode with its selection, and what a delete sends.
#include "usercentre/UserCentreFixture.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/common/NewsContentListCell.h"
#include "view/common/NewsContentListImagesCell.h"
#include "view/user/FavListController.h"
#include "view/user/HistoryListController.h"

#include "platform/ui/Screen.h"

#include <httplib.h>

namespace content_lists_test {
namespace {

using usercentre_test::UserCentreWorld;

// An item as the lists hand it out.
Json listItem(const std::string& id, int contenttype = 2) {
  // The record id and the content id differ on purpose: listItem("7") has id "7" and contentid
  // "907". A delete that sent the wrong one would show in the request. A contenttype of 3 makes
  // the item a picture set, which gets another kind of row.
  return {{"id", id},
          {"contentid", "90" + id},
          {"catid", "12"},
          {"title", "条目 " + id},
          {"contenttype", std::to_string(contenttype)}};
}

// Listing and deleting go through the same action, and only the "page" parameter tells them apart.
// The handler and both request filters below rest on that one rule, so they have to change
// together.
class ContentLists : public UserCentreWorld {
 protected:
  // Serves the list action: a page of `lists` per page number, and records deletes.
  void serve(const std::string& action, std::vector<Json> pages, Json deleteReply = nullptr) {
    // The handler runs on later requests, when serve() has long returned, so it holds its own
    // copies of the pages and the reply.
    station.addAction("mob", action, [pages, deleteReply](const station::Request& r) {
      if (!r.params.contains("page")) {
        // A given deleteReply becomes the whole body, code included, which lets a test refuse a
        // delete. By default it is JSON null and the delete succeeds.
        if (!deleteReply.is_null()) {
          station::Reply reply;
          reply.body = deleteReply;
          return reply;
        }
        return station::Reply::ok({{"message", "删除成功"}});
      }
      const int64_t page = foundation::jsonInt(r.params, "page");
      // Pages count from 1, so page 1 is pages[0]. The test for values below 1 comes first,
      // because a negative number cast to size_t would turn huge. A page past the end is still a
      // successful reply with no items.
      if (page < 1 || static_cast<size_t>(page) > pages.size()) return station::Reply::ok({{"lists", Json::array()}});
      return station::Reply::ok({{"lists", pages[static_cast<size_t>(page - 1)]}});
    });
  }
  std::vector<station::Request> lists(const std::string& action) const {
    std::vector<station::Request> out;
    for (auto& r : onHost("mob", action))
      if (r.params.contains("page")) out.push_back(r);
    return out;
  }
  // Everything sent to the action without a page number counts as a delete, in the order onHost()
  // gives.
  std::vector<station::Request> deletes(const std::string& action) const {
    std::vector<station::Request> out;
    for (auto& r : onHost("mob", action))
      if (!r.params.contains("page")) out.push_back(r);
    return out;
  }
  // A failed ASSERT here leaves only this helper, not the calling test, so the row number in the
  // message is what leads back to the tap that failed.
  void tapRow(UserContentListController& list, int64_t row) {
    auto* cell = list.tableView->cellForRowAtIndexPath({0, row});
    ASSERT_NE(cell, nullptr) << row;
    ASSERT_TRUE(sb.driver.tap(cell)) << row;
  }
  // The lists hand out their buttons as weak pointers. A button that is gone and one without a
  // title both read as "". The title asked for is that of the normal state, whatever state the
  // button is in now.
  static std::string buttonTitle(const std::weak_ptr<ui::Button>& button) {
    auto b = button.lock();
    return b ? b->titleForState(ui::ControlStateNormal).value_or("") : "";
  }
};

TEST_F(ContentLists, FavouritesSelectAndDeleteInSelectionOrder) {
  signIn();
  serve(FavListController::kAction, {{listItem("7"), listItem("12"), listItem("30")}});
  auto list = openInNavigation<FavListController>();
  EXPECT_EQ(list->titleLabel()->text(), "我的收藏");
  ASSERT_EQ(list->datas().size(), 3u);
  auto sent = lists(FavListController::kAction);
  // Opening the list is enough to send exactly one request; nothing in the test asks for it.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["page"], 1);
  EXPECT_EQ(sent[0].params["pagesize"], 15);
  EXPECT_EQ(sent[0].params["_sk"], "*");
  EXPECT_FALSE(list->eidotBtn()->isHidden());
  EXPECT_TRUE(list->deleteView.lock()->isHidden());

  ASSERT_TRUE(sb.driver.tap("编辑"));
  EXPECT_EQ(list->eidotBtn()->tag(), UserContentListController::kEditTag);
  EXPECT_FALSE(list->deleteView.lock()->isHidden());
  // The height always leaves out 64, and editing takes another 50 while the delete view shows. The
  // last check of this test sees the 50 given back.
  EXPECT_DOUBLE_EQ(list->tableView->frame().height(), ui::Screen::mainBounds().height() - 64 - 50);
  // Tapped out of row order, so that selection order and row order differ: the ids so far are
  // "12", "7".
  tapRow(*list, 1);
  tapRow(*list, 0);
  EXPECT_EQ(buttonTitle(list->deleteButton), "删除 (2)");
  EXPECT_EQ(buttonTitle(list->selectAllButton), "全选");
  // The third of three rows completes the selection, and that is what turns the select-all button
  // into its opposite, in title and in tag.
  tapRow(*list, 2);
  EXPECT_EQ(buttonTitle(list->selectAllButton), "取消全选");
  EXPECT_EQ(list->selectAllButton.lock()->tag(), UserContentListController::kSelectNoneTag);
  // Deselecting one keeps the last title while some stay selected.
  tapRow(*list, 0);
  EXPECT_EQ(buttonTitle(list->selectAllButton), "取消全选");
  EXPECT_EQ(buttonTitle(list->deleteButton), "删除 (2)");
  // The row was taken out by the tap before, leaving "12", "30". Selecting it again appends it, so
  // "7" moves from the second place to the last.
  tapRow(*list, 0);
  EXPECT_EQ(list->deleteArray(), (std::vector<std::string>{"12", "30", "7"}));
  EXPECT_EQ(buttonTitle(list->deleteButton), "删除 (3)");

  ASSERT_TRUE(sb.driver.tap(list->deleteButton.lock().get()));
  // Three requests in all: the first list, the delete, and the reload that the successful delete
  // sets off.
  waitFor(FavListController::kAction, 3);
  auto removed = deletes(FavListController::kAction);
  ASSERT_EQ(removed.size(), 1u);
  // The ids travel as one comma-separated string in selection order, and they are the record ids,
  // not the content ids.
  EXPECT_EQ(removed[0].params["id"], "12,30,7");
  for (const char* key : {"page", "pagesize", "_sk"}) EXPECT_FALSE(removed[0].params.contains(key)) << key;
  EXPECT_EQ(hudTexts(ui::ProgressHUD::Display::Success).back(), "删除成功");
  // Back to browsing with page 1 loaded again.
  EXPECT_EQ(lists(FavListController::kAction).size(), 2u);
  EXPECT_EQ(list->eidotBtn()->tag(), UserContentListController::kBrowseTag);
  EXPECT_TRUE(list->deleteArray().empty());
  EXPECT_DOUBLE_EQ(list->tableView->frame().height(), ui::Screen::mainBounds().height() - 64);
}

TEST_F(ContentLists, SelectAllCollectsEveryIdOnceAndARefusedDeleteStaysEditing) {
  signIn();
  // The reply carries two messages. The alert further down must show the one inside "data", not
  // the outer "x".
  serve(FavListController::kAction, {{listItem("1"), listItem("2"), listItem("3")}},
        {{"code", 5}, {"message", "x"}, {"data", {{"message", "删除失败"}}}});
  auto list = openInNavigation<FavListController>();
  ASSERT_TRUE(sb.driver.tap("编辑"));
  ASSERT_TRUE(sb.driver.tap("全选"));
  EXPECT_EQ(list->deleteArray(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(buttonTitle(list->deleteButton), "删除 (3)");
  ASSERT_TRUE(sb.driver.tap("取消全选"));
  EXPECT_TRUE(list->deleteArray().empty());
  EXPECT_EQ(buttonTitle(list->deleteButton), "删除");
  // With nothing selected the button loses its count and is disabled, so an empty id list cannot
  // be sent by a tap.
  EXPECT_FALSE(list->deleteButton.lock()->isEnabled());
  ASSERT_TRUE(sb.driver.tap("全选"));
  ASSERT_TRUE(sb.driver.tap(list->deleteButton.lock().get()));
  // Only two requests this time, the list and the refused delete. A refusal does not reload, and
  // mode and selection stay as they were, so the user can try again.
  waitFor(FavListController::kAction, 2);
  EXPECT_EQ(alertText(), "删除失败");
  EXPECT_EQ(list->eidotBtn()->tag(), UserContentListController::kEditTag);
  EXPECT_EQ(list->deleteArray().size(), 3u);

  // A pull while editing leaves the mode first.
  list->loadData();
  // Checked before the loop runs again: the mode and the selection are dropped when the load
  // starts, not when its reply comes.
  EXPECT_EQ(list->eidotBtn()->tag(), UserContentListController::kBrowseTag);
  EXPECT_TRUE(list->deleteArray().empty());
  settle();
}

TEST_F(ContentLists, AnEmptyListShowsThePictureUntilItemsCome) {
  signIn();
  // The flag is shared between the test and the handler and read anew on each request, so flipping
  // it changes the next reply without registering the action again.
  auto empty = std::make_shared<bool>(true);
  station.addAction("mob", FavListController::kAction, [empty](const station::Request&) {
    return station::Reply::ok({{"lists", *empty ? Json::array() : Json::array({listItem("4")})}});
  });
  auto list = openInNavigation<FavListController>();
  EXPECT_TRUE(list->eidotBtn()->isHidden());
  ASSERT_TRUE(list->notImageView());
  // The picture is a child of the table itself. Once items arrive the list still holds it but
  // takes it out of the tree, which is why the later check looks at its superview and not for
  // null.
  EXPECT_EQ(list->notImageView()->superview(), list->tableView.get());
  *empty = false;
  list->loadData();
  settle();
  EXPECT_FALSE(list->eidotBtn()->isHidden());
  EXPECT_EQ(list->notImageView()->superview(), nullptr);
}

TEST_F(ContentLists, HistoryPagesOnPullUpAndReloadsOnEveryAppearance) {
  signIn();
  std::vector<Json> pages(2, Json::array());
  // Fifteen items make the first page exactly one full page, with ids 100 to 114; the second is
  // short, with 200 to 204. Only the first item is a picture set, so rows 0 and 1 show both kinds
  // of cell.
  for (int i = 0; i < 15; ++i) pages[0].push_back(listItem(std::to_string(100 + i), i == 0 ? 3 : 2));
  for (int i = 0; i < 5; ++i) pages[1].push_back(listItem(std::to_string(200 + i)));
  serve(HistoryListController::kAction, pages);
  auto list = openInNavigation<HistoryListController>();
  EXPECT_EQ(list->titleLabel()->text(), "浏览历史");
  auto sent = lists(HistoryListController::kAction);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].params.contains("_sk"));
  ASSERT_EQ(list->datas().size(), 15u);
  // The picture set gets the three-picture row.
  EXPECT_NE(dynamic_cast<NewsContentListImagesCell*>(list->tableView->cellForRowAtIndexPath({0, 0})), nullptr);
  EXPECT_DOUBLE_EQ(list->tableView->rectForRow({0, 0}).height(), 136.25);
  EXPECT_NE(dynamic_cast<NewsContentListCell*>(list->tableView->cellForRowAtIndexPath({0, 1})), nullptr);

  list->loadMore();
  settle();
  EXPECT_EQ(list->datas().size(), 20u);
  EXPECT_EQ(list->currentPage(), 2);
  // An empty page still counts.
  list->loadMore();
  settle();
  EXPECT_EQ(list->currentPage(), 3);
  // The page number moved on to 3 while the items stayed at 15 + 5 = 20, so the count of items
  // cannot be used to work out the current page.
  EXPECT_EQ(list->datas().size(), 20u);
  EXPECT_EQ(lists(HistoryListController::kAction).back().params["page"], 3);

  // Leaving for an item and coming back loads page 1 again.
  auto other = std::make_shared<BaseViewController>();
  // Pushing another controller and popping it makes the list appear a second time. The reload
  // replaces the 20 items with the 15 of page 1 and does not append to them.
  nav->pushViewController(other, false);
  pass();
  nav->popViewController(false);
  pass();
  EXPECT_EQ(lists(HistoryListController::kAction).back().params["page"], 1);
  EXPECT_EQ(list->datas().size(), 15u);
  EXPECT_EQ(list->currentPage(), 1);

  // A tap while browsing opens the item through the jump dispatcher.
  tapRow(*list, 1);
  pass();
  EXPECT_NE(nav->topViewController(), list.get());
  // The list and the opened item. The controller pushed earlier has been popped and no longer
  // counts.
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(ContentLists, EditingShowsAnEmptyCircleOnEveryRowAndTheTickBesideTheThumbnail) {
  signIn();
  Json withThumb = listItem("7");
  withThumb["thumb"] = "http://127.0.0.1:1/pictures/7.png";
  Json pictureSet = listItem("8", 3);
  pictureSet["pictureurls"] = Json::array({{{"url", "http://127.0.0.1:1/a.png"}},
                                           {{"url", "http://127.0.0.1:1/b.png"}},
                                           {{"url", "http://127.0.0.1:1/c.png"}}});
  serve(HistoryListController::kAction, {{withThumb, pictureSet, listItem("9")}});
  auto list = openInNavigation<HistoryListController>();
  ASSERT_EQ(list->datas().size(), 3u);
  ui::TableView& table = *list->tableView;
  const double width = ui::Screen::mainBounds().width();
  // Each row in the row's own coordinates: where the content sits and that nothing leaves the row.
  auto contentOf = [&](int64_t row) { return table.cellForRowAtIndexPath({0, row})->contentView().frame(); };
  // Labels and pictures have frames relative to their own parent, and the content view moves when
  // editing starts. Converting to the cell's coordinates makes positions comparable with the row's
  // width and with the circle.
  auto inCell = [&](int64_t row, const ui::View& view) {
    return view.convertRectToView(view.bounds(), table.cellForRowAtIndexPath({0, row}));
  };
  // The state before editing is pinned down first, so that the shift and the circles seen later
  // can only come from the edit mode.
  for (int64_t row = 0; row < 3; ++row) {
    EXPECT_EQ(table.cellForRowAtIndexPath({0, row})->selectionControlForTesting(), nullptr) << row;
    EXPECT_EQ(contentOf(row), ui::Rect(0, 0, width, table.rectForRow({0, row}).height())) << row;
  }

  ASSERT_TRUE(sb.driver.tap("编辑"));
  // The casts check that each row has the expected cell class, and the test stops here if one
  // fails, as both pointers are used down to the last line.
  auto* plain = dynamic_cast<NewsContentListCell*>(table.cellForRowAtIndexPath({0, 0}));
  auto* pictures = dynamic_cast<NewsContentListImagesCell*>(table.cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(plain && pictures);
  for (int64_t row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    auto* circle = table.cellForRowAtIndexPath({0, row})->selectionControlForTesting();
    ASSERT_NE(circle, nullptr);
    EXPECT_FALSE(circle->isSelected());
    EXPECT_FALSE(circle->isHidden());
    // The content makes room for the circle and keeps its right margin inside the row.
    EXPECT_LE(circle->frame().maxX(), contentOf(row).x());
    // The content view starts further right but ends at the same edge, so it gets narrower instead
    // of sliding out of the row.
    EXPECT_DOUBLE_EQ(contentOf(row).maxX(), width);
  }
  EXPECT_LE(inCell(0, *plain->titLabel).maxX(), width - 10 + 0.001);
  EXPECT_LE(inCell(1, *pictures->thirImageView).maxX(), width - 10 + 0.001);
  EXPECT_LE(inCell(1, *pictures->titLabel).maxX(), width);

  // Selected rows: the circle fills and the list's tick stands on it, beside the thumbnail.
  tapRow(*list, 0);
  tapRow(*list, 1);
  EXPECT_TRUE(plain->selectionControlForTesting()->isSelected());
  EXPECT_FALSE(table.cellForRowAtIndexPath({0, 2})->selectionControlForTesting()->isSelected());
  ui::View* tick = plain->viewWithTag(NewsContentListCell::kCheckTag);
  ASSERT_NE(tick, nullptr);
  EXPECT_FALSE(inCell(0, *tick).intersects(inCell(0, *plain->imgView)));
  // The circle's frame is used unconverted, as it is already in the cell's coordinates. The tick
  // has to overlap the circle and must not touch the thumbnail, so moving either one needs both
  // checks.
  EXPECT_TRUE(inCell(0, *tick).intersects(plain->selectionControlForTesting()->frame()));
  ui::View* pictureTick = pictures->viewWithTag(NewsContentListImagesCell::kCheckTag);
  ASSERT_NE(pictureTick, nullptr);
  EXPECT_FALSE(inCell(1, *pictureTick).intersects(inCell(1, *pictures->fisImageView)));

  // Back to browsing: no circles, the content as wide as the row again.
  ASSERT_TRUE(sb.driver.tap("取消"));
  for (int64_t row = 0; row < 3; ++row) {
    EXPECT_EQ(table.cellForRowAtIndexPath({0, row})->selectionControlForTesting(), nullptr) << row;
    EXPECT_DOUBLE_EQ(contentOf(row).x(), 0) << row;
    EXPECT_DOUBLE_EQ(contentOf(row).width(), width) << row;
  }
  // While editing, the title only had to stay within the margin of 10. Back in browsing its right
  // edge has to land on it, which shows that the full width was laid out again.
  EXPECT_NEAR(inCell(0, *plain->titLabel).maxX(), width - 10, 0.001);
}

TEST_F(ContentLists, TheStationKeepsHistoryAndFavouritesPerUserAndDeletesByRecord) {
  signIn();
  // Turns the callback request into a plain call by running the loop until one of the callbacks
  // fires, for 10 seconds at most. After a failure the caller gets a default ResponseModel.
  auto post = [&](const std::string& action, Json params) {
    bool done = false;
    ResponseModel reply;
    MobService::sharedInstance().requestWithInfo(
        params, action, "POST",
        [&](const ResponseModel& r) {
          reply = r;
          done = true;
        },
        [&](const std::string&) { done = true; });
    sb.loop.runUntil([&] { return done; }, 10);
    return reply;
  };
  const std::string add = "mob.php?m=mobile&c=member&a=addbookmark&_version=v2";
  // 3400 is added twice. The second time moves its record up instead of making another, so with
  // the programme added next there are three items: 9001, 3400, 3401. Every request carries the
  // same nowtime, so the order comes from the order of arrival.
  for (const char* id : {"3400", "3401", "3400"}) post(add, {{"catid", "12"}, {"id", id}, {"nowtime", 5}});
  // An on-demand programme seen from its own page.
  post(add, {{"catid", "40"}, {"id", "9001"}, {"nowtime", 5}});
  auto page = post(HistoryListController::kAction, {{"page", 1}, {"pagesize", 15}});
  ASSERT_EQ(page.code(), 0);
  const Json items = page.data()["lists"];
  ASSERT_EQ(items.size(), 3u);
  // The item seen last comes first, each with its title from the samples.
  EXPECT_EQ(items[0]["contentid"], "9001");
  EXPECT_EQ(foundation::jsonString(items[0], "title"), "城市记忆");
  EXPECT_EQ(items[1]["contentid"], "3400");
  EXPECT_FALSE(foundation::jsonString(items[1], "title").empty());
  EXPECT_EQ(foundation::jsonString(items[1], "title").find("内容 "), std::string::npos);
  // The last item is 3401. Its record id is taken from the reply, because a delete goes by record
  // and not by the content id that was posted.
  const std::string record = foundation::jsonString(items[2], "id");
  EXPECT_EQ(post(HistoryListController::kAction, {{"id", record}}).code(), 0);
  EXPECT_EQ(post(HistoryListController::kAction, {{"page", 1}}).data()["lists"].size(), 2u);
}

}  // namespace
}  // namespace content_lists_test

namespace content_lists_station_test {
namespace {

using usercentre_test::UserCentreWorld;

// Adds no handlers of its own, so these tests meet the replies the station gives by itself.
class StationSide : public UserCentreWorld {};

// The program's station hands every user 20 favourites and 20 history items, so the lists page.
TEST_F(StationSide, TheProgramsStationStartsEachUserWithTwentyMarksOfEachKind) {
  station::Station::Options options;
  options.sampleMarks = true;
  station::Station seeded(options);
  ASSERT_TRUE(seeded.start(0));
  // The services are shared instances, so their hosts must point to the seeded station before
  // signing in; the sign-in and the list requests then reach the same station.
  MobService::sharedInstance().setHostName(seeded.hostUrl("mob"));
  UserService::sharedInstance().setHostName(seeded.hostUrl("user") + "v2/api/");
  signIn();
  for (const char* action : {FavListController::kAction, HistoryListController::kAction}) {
    std::vector<size_t> sizes;
    for (int page : {1, 2}) {
      // Both variables are new for each page. A flag left true from page 1 would end the wait for
      // page 2 at once.
      bool done = false;
      ResponseModel reply;
      MobService::sharedInstance().requestWithInfo(
          {{"page", page}, {"pagesize", 15}}, action, "POST",
          [&](const ResponseModel& r) {
            reply = r;
            done = true;
          },
          [&](const std::string&) { done = true; });
      ASSERT_TRUE(sb.loop.runUntil([&] { return done; }, 10));
      // A reply without "lists" counts as 0 items, so a failed request shows up as a wrong size in
      // the comparison below.
      sizes.push_back(reply.data().value("lists", Json::array()).size());
      if (page == 1) {
        EXPECT_FALSE(foundation::jsonString(reply.data()["lists"][0], "title").empty());
      }
    }
    // Twenty marks at 15 a page give 15 and 5, for favourites and history alike.
    EXPECT_EQ(sizes, (std::vector<size_t>{15, 5})) << action;
  }
  // The hosts go back to the fixture's station before the seeded one stops, so the shared services
  // are not left pointing at an address that no longer answers.
  MobService::sharedInstance().setHostName(station.hostUrl("mob"));
  UserService::sharedInstance().setHostName(station.hostUrl("user") + "v2/api/");
  seeded.stop();
}

TEST_F(StationSide, TheFeedbackFormNeedsItsToken) {
  httplib::Client client("127.0.0.1", station.port());
  // The address ends in an open parameter, and each request appends its own token, so the two
  // differ in nothing else.
  const std::string form = "/mob/index.php?m=formguide&c=index&a=show&formid=16&siteid=1&pc_hash=";
  auto good = client.Get(form + "Wq7Rb2");
  // The result converts to false when no response came at all, so this has to pass before the
  // status can be read.
  ASSERT_TRUE(good);
  EXPECT_EQ(good->status, 200);
  EXPECT_NE(good->body.find("用户反馈"), std::string::npos);
  auto bad = client.Get(form + "XXXXXX");
  ASSERT_TRUE(bad);
  // The wrong token gets a proper HTTP answer with status 403, not a dropped connection or a form
  // page with an error in it.
  EXPECT_EQ(bad->status, 403);
}

}  // namespace
}  // namespace content_lists_station_test
