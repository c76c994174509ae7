#pragma once

#include "view/common/BaseViewController.h"
#include "view/common/ContentEntry.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

#include <cstdint>
#include <memory>
#include <string>

class ContentModel;
class ShareModalView;

// The details tab ("详情") of the on-demand pages: the item's title, time and source, description,
// and the favourite and share buttons. The favourite lives in the item record (`ifinfavorite`, the
// user's favourite record id), so the tab and the full-screen player stay in step; the tab redraws
// when the full-screen player changes it. A signed-out user signs in first, and the favourite is
// then toggled without a further tap.
class MediaContentInfoController : public BaseViewController, public ContentEntry {
 public:
  static constexpr const char* kInterfaceFile = "MediaContentInfoController";
  static constexpr double kHeaderHeight = 66;

  MediaContentInfoController() : BaseViewController(kInterfaceFile) {}
  ~MediaContentInfoController() override;

  void setNowTime(int64_t value) { nowTime_ = value; }

  // The interface file's parts.
  ui::Label* titLabel() const { return titLabel_.lock().get(); }
  ui::Label* copyform() const { return copyform_.lock().get(); }
  ui::TextView* textView() const { return textView_.lock().get(); }
  ui::Button* shareBtn() const { return shareBtn_.lock().get(); }
  ui::Button* favBtn() const { return favBtn_.lock().get(); }
  ui::View* topView() const { return topView_.lock().get(); }
  void setParts(const std::shared_ptr<ui::View>& top, const std::shared_ptr<ui::Label>& title,
                const std::shared_ptr<ui::Label>& copyform, const std::shared_ptr<ui::TextView>& text,
                const std::shared_ptr<ui::View>& bottom, const std::shared_ptr<ui::Button>& share,
                const std::shared_ptr<ui::Button>& fav);
  double topViewHeightConstraint() const { return topViewHeight_; }
  double titHeightConstraint() const { return titHeight_; }
  double textViewHeightConstraint() const { return textViewHeight_; }
  const std::shared_ptr<ShareModalView>& shareView() const { return shareView_; }

  void viewDidLoad() override;
  // Shows an item (also when a related item replaces it).
  void loadInfoWithContent(const std::shared_ptr<ContentModel>& content);
  // The favourite button from `ifinfavorite`.
  void favStatus();
  void share();
  void fav();
  void handFav();

  // "%@  %@": the later of the two times, then "来源：" and the source when there is one.
  static std::string timeAndSource(const ContentModel& content);

 private:
  void layoutParts();

  int64_t nowTime_ = 0;
  std::weak_ptr<ui::View> topView_, bottomView_;
  std::weak_ptr<ui::Label> titLabel_, copyform_;
  std::weak_ptr<ui::TextView> textView_;
  std::weak_ptr<ui::Button> shareBtn_, favBtn_;
  double topViewHeight_ = kHeaderHeight, titHeight_ = 21, textViewHeight_ = 0;
  std::shared_ptr<ShareModalView> shareView_;
  foundation::ObserverToken favObserver_;
};
