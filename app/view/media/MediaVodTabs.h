#pragma once

#include "view/media/MediaEpisodeController.h"
#include "view/media/VideoDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ContentModel;
class MediaContentInfoController;
class VideoView;

// What the on-demand video page shows of an item until the page of its own exists: the item
// fetched by its ids, the inline player on top, and under it the tabs "详情" and, for a series,
// "剧集". Choosing an episode plays it; the player's move to the next episode marks it.
class MediaVodTabs : public std::enable_shared_from_this<MediaVodTabs>,
                     public MediaEpisodeDelegate,
                     public VideoDelegate {
 public:
  static constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";
  static constexpr double kTabHeight = 40;

  // Fetches the item and builds the tabs into the page's view.
  static std::shared_ptr<MediaVodTabs> attach(ui::ViewController& page, const std::string& catid,
                                              const std::string& contentid);
  // The page came into view: the item plays (again).
  void start();
  // The page went out of view: the player stops for good.
  void stop();
  void selectTab(size_t index);

  void onManualTouchEpisode(int64_t index) override;
  void onDidPlaySeries(int index) override;

  const std::shared_ptr<ContentModel>& item() const { return item_; }
  MediaContentInfoController* infoTab() const { return info_.get(); }
  MediaEpisodeController* episodeTab() const { return episodes_.get(); }
  VideoView* videoView() const { return video_.get(); }

 private:
  MediaVodTabs(ui::ViewController& page, std::string catid, std::string contentid);
  void load();
  void build();
  void play();

  ui::ViewController* page_;
  std::string catid_, contentid_;
  bool inView_ = false;
  std::shared_ptr<ContentModel> item_;
  std::shared_ptr<ui::View> area_, strip_, content_;
  std::vector<std::shared_ptr<ui::Button>> tabButtons_;
  std::vector<ui::ViewControllerRef> tabs_;
  std::shared_ptr<MediaContentInfoController> info_;
  std::shared_ptr<MediaEpisodeController> episodes_;
  std::shared_ptr<VideoView> video_;
  int playing_ = 0;
};
