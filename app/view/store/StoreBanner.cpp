/*
 * Turns the reply to the promotions request into a category, its items into banner slides, and a
 * tapped slide into a jump. The caller sends parameters(), passes the reply to categoryFromReply()
 * and keeps the category it gets. slides() feeds the banner from it, and openSlide() later looks
 * the tapped item up in the same category. Nothing is stored here between the calls.
 */
#include "view/store/StoreBanner.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "service/StatisticsService.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/SlideItem.h"

namespace store_banner {

namespace {

// Presents a content item through the banner's slide interface. It shares ownership of the item,
// so a slide stays usable after its category is released, and missing texts read as empty.
class StorePromotionSlide final : public SlideItem {
 public:
  explicit StorePromotionSlide(std::shared_ptr<ContentModel> item) : item_(std::move(item)) {}
  std::string thumb() const override { return item_->thumb.value_or(""); }
  std::string title() const override { return item_->title.value_or(""); }

 private:
  std::shared_ptr<ContentModel> item_;
};

}  // namespace

Json parameters() {
  return {{"_ck",
           "id,catid,catname,child,description,image,switch_value_iphone,itv_setting,itv_other,arrchildid,contenttype,"
           "full_path"},
          {"_nk", "catid,catname,full_path"},
          {"_ck_c_num", 5},
          {"_ck_c_key",
           "id,catid,title,switch_type,switch_value,switch_value_iphone,thumb,updatetime,description,arrchildid,"
           "contenttype,full_path"},
          {"catid", kCatid}};
}

// Each check guards the next step: the object test comes before find(), and the empty test before
// front(). Any children after the first are ignored.
std::shared_ptr<CategoryModel> categoryFromReply(const ResponseModel& reply) {
  if (reply.code() != 0) return nullptr;
  const Json& data = reply.data();
  if (!data.is_object()) return nullptr;
  auto it = data.find("children");
  if (it == data.end() || !it->is_array() || it->empty()) return nullptr;
  return BaseModel::make<CategoryModel>(it->front());
}

std::vector<std::shared_ptr<SlideItem>> slides(const CategoryModel& category) {
  std::vector<std::shared_ptr<SlideItem>> out;
  // A category without a list gives an empty result.
  if (category.lists)
    for (const auto& item : *category.lists)
      if (item) out.push_back(std::make_shared<StorePromotionSlide>(item));
  return out;
}

void openSlide(const std::shared_ptr<CategoryModel>& category, int64_t index, ui::ViewController* host,
               const std::string& pageClass, int64_t intoTime) {
  // With five items, indexes 0 to 4 pass, while -1 and 5 are ignored without a jump or a report.
  if (!category || !category->lists || index < 0 || static_cast<size_t>(index) >= category->lists->size()) return;
  // Held here: a jump may close the page that owns the category (a "shake" jump returns to the root).
  const auto item = (*category->lists)[static_cast<size_t>(index)];
  if (!item) return;
  // Copied before the jump so that the report afterwards does not depend on the item.
  const std::string path = item->full_path.value_or("");
  JumpDispatcher::shared().direct(item, host);
  StatisticsService::sharedInstance().actionSlideClick(pageClass, path, intoTime, path, std::to_string(index), "");
}

}  // namespace store_banner
