// Rows sized from their text hold it as it is drawn: on screens 320, 375 and 414 points wide, each
// row that measures a text to size itself (comments, prizes, related news, the exchange form's
// address, a live report's entries, the programme pages' descriptions) shows that text whole in its
// row, without a line cut and without a gap of a line or more below it.
#include "ScreensWorld.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/models/content/CommentModel.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "lib/DataCenter/models/store/PrizeModel.h"
#include "lib/DataCenter/models/store/StoreModel.h"
#include "lib/DataCenter/models/user/AddressModel.h"
#include "view/comments/CommentCell.h"
#include "view/content/GraphicLiveController.h"
#include "view/content/LiveGraphicViewCell.h"
#include "view/content/RelationNewsView.h"
#include "view/media/MediaContentInfoController.h"
#include "view/media/MediaVideoInfoController.h"
#include "view/store/PrizeListCell.h"
#include "view/store/StoreExchangeController.h"

#include "platform/render/ViewRenderer.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace screens_test {
namespace {

constexpr const char* kShort = "市人民医院开通夜间门诊 方便上班族就医";
constexpr const char* kLong =
    "本台消息，我市新增三条公交线路，下周一起正式开通运营，串联新城区与老城区的十二个站点，"
    "市民可通过 Wilmora Bus 应用查询实时到站信息。";

class TextRowsTest : public ScreensWorld {
 protected:
  // What a caller shows: the view that is its row (drawn alone, or within the window when it is a
  // screen), what keeps it alive, and the texts it measured.
  struct Shown {
    std::shared_ptr<ui::View> row;
    bool inWindow = false;
    std::vector<std::string> texts;
    // Room the row gives its text's box beyond the text on purpose (the exchange form's address
    // field is its text's height and 25 points, the text centred in it).
    double padding = 0;
  };
  struct Caller {
    const char* name;
    std::function<Shown()> show;
  };

  // A screen's view, kept by its screen.
  static std::shared_ptr<ui::View> unowned(ui::View* view) {
    return std::shared_ptr<ui::View>(std::shared_ptr<ui::View>(), view);
  }
  // A cell made from its interface file, laid out at the height it gave itself.
  template <typename Cell>
  static std::shared_ptr<Cell> laidOut(std::shared_ptr<Cell> cell) {
    cell->layoutIfNeeded();
    cell->contentView().layoutIfNeeded();
    return cell;
  }
};

TEST_F(TextRowsTest, EachRowHoldsItsTextAsDrawnAtEveryScreenWidth) {
  const std::vector<Caller> callers = {
      {"comment",
       [] {
         auto cell = ui::Nib::loadFirst<CommentCell>(CommentCell::kInterfaceFile);
         auto record = std::make_shared<CommentModel>();
         record->username = "读者";
         record->content = {{"网友甲", kShort, 0}, {"", kLong, std::nullopt}};
         cell->updateCell(record, CommentCell::contentHeight(record->content), true);
         return Shown{laidOut(cell), false, {kShort, kLong}};
       }},
      {"prize",
       [] {
         auto cell = ui::Nib::loadFirst<PrizeListCell>(PrizeListCell::kInterfaceFile);
         cell->updateCell(BaseModel::make<PrizeModel>(Json{{"fa_title", "保温杯（本台定制款）Wilmora 特别纪念版"}}));
         return Shown{laidOut(cell), false, {"保温杯（本台定制款）Wilmora 特别纪念版"}};
       }},
      {"related news",
       [] {
         auto view = RelationNewsView::loadFromNib();
         std::vector<std::shared_ptr<ContentModel>> items = {BaseModel::make<ContentModel>(Json{{"title", kShort}}),
                                                             BaseModel::make<ContentModel>(Json{{"title", kLong}})};
         const double w = ui::Screen::mainBounds().width();
         view->setFrame(ui::Rect(0, 0, w, RelationNewsView::blockHeight(items, w)));
         view->setRelationNews(items);
         view->layoutIfNeeded();
         view->tableView->layoutIfNeeded();
         return Shown{view, false, {kShort, kLong}};
       }},
      {"live report entry",
       [] {
         auto cell = ui::Nib::loadFirst<LiveGraphicViewCell>(LiveGraphicViewCell::kInterfaceFile);
         cell->updateCell(BaseModel::make<ContentModel>(Json{{"content", kLong}, {"username", "主持人"}}));
         return Shown{laidOut(cell), false, {kLong}};
       }},
      {"live report header",
       [this] {
         LiveImageService::sharedInstance().setHostName(station.hostUrl("microlive"));
         auto page = std::make_shared<GraphicLiveController>();
         page->setCatid("801");
         showInNavigation(page);
         sb.loop.runUntil([] { return LiveImageService::sharedInstance().requestsInFlight() == 0; }, 60);
         settle();
         std::vector<std::string> texts;
         for (const auto& weak : {page->contentTitleTextView, page->contentTextView})
           if (auto text = weak.lock()) texts.push_back(text->text());
         return Shown{unowned(page->view()), true, texts};
       }},
      {"exchange address",
       [this] {
         auto form = std::make_shared<StoreExchangeController>();
         form->setStore(BaseModel::make<StoreModel>(
             Json{{"fa_id", "302"}, {"fa_title_short", "电影票两张"}, {"fa_gold", "50"}, {"fa_way", "快递到家"}}));
         showInNavigation(form);
         form->onDidTouchCellItem(BaseModel::make<AddressModel>(Json{
             {"name", "王小明"}, {"mobile", "13800000000"}, {"address", "新城区滨江路 88 号 维尔莫拉广电大厦 12 层"}}));
         settle();
         return Shown{form->addressView, true, {form->addressLabel->text()}, 25};
       }},
      {"programme description",
       [this] {
         auto info = std::make_shared<MediaContentInfoController>();
         info->setContentModel(BaseModel::make<ContentModel>(
             Json{{"title", kShort}, {"description", kLong}, {"copyfrom", "本台记者"}, {"id", "3401"}}));
         showInNavigation(info);
         return Shown{unowned(info->view()), true, {kShort, kLong}};
       }},
      {"channel description",
       [this] {
         auto info = std::make_shared<MediaVideoInfoController>();
         info->setLiveModel(BaseModel::make<LiveModel>(Json{{"title", "新闻综合频道"}, {"description", kLong}}));
         showInNavigation(info);
         return Shown{unowned(info->view()), true, {kLong}};
       }},
  };

  render::RenderOptions options;
  options.recordsTexts = true;
  const render::ViewRenderer renderer(options);
  for (const double width : {320.0, 375.0, 414.0}) {
    setScreenWidth(width, 667);
    for (const auto& caller : callers) {
      SCOPED_TRACE(std::string(caller.name) + " at " + std::to_string(static_cast<int>(width)));
      const Shown shown = caller.show();
      ASSERT_TRUE(shown.row);
      ASSERT_FALSE(shown.texts.empty());
      const render::Canvas picture = shown.inWindow ? renderer.renderWindow(*window) : renderer.snapshot(*shown.row);
      // The row on the picture.
      const ui::Rect row =
          shown.inWindow ? shown.row->convertRectToView(shown.row->bounds(), window.get()) : shown.row->bounds();
      for (const std::string& text : shown.texts) {
        SCOPED_TRACE(text);
        ASSERT_FALSE(text.empty());
        for (const auto& cut : picture.cutTexts())
          EXPECT_NE(cut.text, text) << "cut: shows \"" << cut.shown << "\" in " << ui::toString(cut.box);
        const render::DrawnText* drawn = nullptr;
        for (const auto& d : picture.drawnTexts())
          if (d.text == text) drawn = &d;
        ASSERT_TRUE(drawn) << "not drawn";
        ASSERT_GT(drawn->lineCount, 0);
        const double lineHeight = drawn->lines.height() / drawn->lineCount;
        // Every line inside its box and its row, and no line's room left empty in the box (above or
        // below the lines, as a label centres them).
        EXPECT_LE(drawn->lines.maxY(), drawn->box.maxY() + 0.5) << ui::toString(drawn->lines);
        EXPECT_LE(drawn->lines.maxY(), row.maxY() + 0.5) << ui::toString(drawn->lines) << " in " << ui::toString(row);
        EXPECT_GE(drawn->lines.y(), row.y() - 0.5) << ui::toString(drawn->lines) << " in " << ui::toString(row);
        EXPECT_LT(drawn->box.height() - drawn->lines.height() - shown.padding, lineHeight - 0.5)
            << ui::toString(drawn->lines) << " in " << ui::toString(drawn->box);
      }
    }
  }
}

}  // namespace
}  // namespace screens_test
