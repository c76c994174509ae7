#pragma once

#include "view/common/PagedList.h"
#include "view/news/SpecialTopicController.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Nib.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ContentModel;
class ResponseModel;

// The single-topic page: one category of the content service as a topic, its header picture and
// description over the category's items (ordinary news rows, or two videos a row when the
// category asks for it), 20 a page, pull down to reload and pull up for more. In plain-list mode
// (`isOriginal`) the page is only the list, titled by its opener.
class SpecialMiniController : public SpecialTopicController {
 public:
  static constexpr const char* kInterfaceFile = "SpecialMiniController";
  static constexpr const char* kItemKeys =
      "isTopic,id,catid,title,switch_type,keywords,switch_value_iphone,thumb,updatetime,description,seriestotal,"
      "contenttype,pictureurls,full_path,is_weekaward,copyfrom,audiourl,videourl,itv_other";
  static constexpr int kPageSize = 20;

  SpecialMiniController();
  ~SpecialMiniController() override;

  bool isOriginal() const { return isOriginal_; }
  // The page takes its title from setTitles() and loads no category header.
  void setIsOriginal(bool value) { isOriginal_ = value; }
  const std::string& titles() const { return titles_; }
  void setTitles(const std::string& value) { titles_ = value; }

  const std::vector<std::shared_ptr<ContentModel>>& datas() const { return datas_; }
  int64_t currentPage() const { return paged_.loadedPage(); }
  const Json& param() const { return param_; }
  // Whether the items show as two-item video rows (never in plain-list mode).
  bool isVideoStyle() const;

  void viewDidLoad() override;
  void loadData() override;
  void loadMore();
  void refreshView() override;

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  static ui::Nib::Objects buildPage(ui::Responder* owner);

 private:
  using Paged = PagedList<std::shared_ptr<ContentModel>>;
  Paged::Setup pagingSetup();

  bool isOriginal_ = false;
  std::string titles_;
  std::string action_;
  Json param_ = Json::object();
  std::vector<std::shared_ptr<ContentModel>> datas_;
  Paged paged_{*this, datas_, pagingSetup()};
};
