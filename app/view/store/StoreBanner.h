#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CategoryModel;
class ResponseModel;
class SlideItem;

// The banner of store promotions that both store pages show: one request, one reading of its
// reply and one way to open a tapped promotion.
namespace store_banner {

inline constexpr const char* kAction = "mob.php?m=mobile&c=index&a=category_index&_version=v2";
inline constexpr const char* kCatid = "146";

Json parameters();
// The first child of a good reply (code 0, `data.children` a non-empty array); none otherwise.
std::shared_ptr<CategoryModel> categoryFromReply(const ResponseModel& reply);
// The category's items as the banner shows them.
std::vector<std::shared_ptr<SlideItem>> slides(const CategoryModel& category);
// Opens the promotion at the index with the jump dispatcher and reports the banner tap.
void openSlide(const std::shared_ptr<CategoryModel>& category, int64_t index, ui::ViewController* host,
               const std::string& pageClass, int64_t intoTime);

}  // namespace store_banner
