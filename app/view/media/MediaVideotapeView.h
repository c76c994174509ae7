#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "view/common/SlideViewDelegate.h"
#include "view/media/MediaVideotapeTableViewDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ChannelModel;
class ContentModel;
class ResponseModel;
class SlideView;

// The on-demand side of the media centre: a banner of recommended items, a more button and one
// block per catalogue category, all in one scrolling page that reloads when pulled down.
class MediaVideotapeView : public ui::View,
                           public MediaVideotapeTableViewDelegate,
                           public SlideViewDelegate,
                           public ui::ScrollViewObserver {
 public:
  static constexpr const char* kInterfaceFile = "MediaVideotapeView";
  static constexpr const char* kBannerAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
  static constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=categorys&_version=v2";
  static constexpr const char* kBannerKeys =
      "isTopic,catid,typeid,title,inputtime,updatetime,description,thumb,id,keyword,contenttype,full_path,"
      "seriestotal,switch_type,switch_value_iphone,copyfrom,audiourl,pictureurls,videourl,voteid";
  static constexpr int kBannerPageSize = 5;
  static constexpr double kBannerRatio = 0.421875;

  ~MediaVideotapeView() override;
  void awakeFromNib() override;

  const std::string& catId() const { return catId_; }
  void setCatId(const std::string& value) { catId_ = value; }
  const std::string& bannerId() const { return bannerId_; }
  void setBannerId(const std::string& value) { bannerId_ = value; }
  const std::string& vodMoreCatid() const { return vodMoreCatid_; }
  void setVodMoreCatid(const std::string& value) { vodMoreCatid_ = value; }
  const std::string& keys() const { return keys_; }
  const std::vector<std::shared_ptr<ContentModel>>& slides() const { return slides_; }
  const std::vector<std::shared_ptr<ChannelModel>>& channels() const { return channels_; }
  int64_t intoTime() const { return intoTime_; }
  // The banner on show (the newest), if any.
  SlideView* slideView() const { return slideView_.get(); }

  // Reloads the banner, then the categories.
  void load();
  void loadCategory(const std::string& catId);
  void addTvTable();
  void touchAddRecommend();
  // The tag of the block of category `index`: the digits "10" followed by the index.
  static int64_t blockTag(size_t index);

  // MediaVideotapeTableViewDelegate
  void onDidTouchFlodBtn(MediaVideotapeTableView& block) override;
  // SlideViewDelegate
  void slideViewTapSelectIndex(SlideView&, int64_t index) override;
  // ui::ScrollViewObserver: blocks that scroll into sight get their rows.
  void observedScrollViewDidScroll(ui::ScrollView&) override;

  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::View> slideCollectionView;
  std::shared_ptr<ui::Button> addRecommendBtn;
  std::shared_ptr<ui::View> bottomView;
  // Stand for the height constraints of the banner holder and the block holder.
  double bottomViewHeightConstraint = 0;
  double slideViewHeightConstraint = 0;

 private:
  void showBanner(const ResponseModel& reply);
  void showCategories(const ResponseModel& reply);
  void endLoading();
  void layoutPage();
  void showBlocksInSight();

  std::string catId_, bannerId_, vodMoreCatid_, keys_;
  std::vector<std::shared_ptr<ContentModel>> slides_;
  std::vector<std::shared_ptr<ChannelModel>> channels_;
  std::shared_ptr<SlideView> slideView_;
  int64_t intoTime_ = 0;
};
