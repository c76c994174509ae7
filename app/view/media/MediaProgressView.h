#pragma once

#include "view/media/MediaProgressViewDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

// The thin seek bar of the media control bars: a played part over an unplayed track, the loaded
// part, and a point the user drags to seek. The players feed it the total and the position on
// every tick; the chosen position goes to the delegate when the drag ends.
class MediaProgressView : public ui::View, public ui::GestureRecognizerDelegate {
 public:
  static constexpr double kHeight = 33;
  static constexpr double kPartHeight = 2;
  // Both ends of the track keep this gap; the loaded part's end piece is this wide.
  static constexpr double kEndInset = 3;
  static constexpr double kPointWidth = 12.5;
  static constexpr double kPointHeight = 25;
  static constexpr double kPointY = 4;
  static constexpr const char* kPointImage = "video_progress_point.png";

  // The bar is always 33 points high, whatever height the frame asks for.
  static std::shared_ptr<MediaProgressView> initWithFrame(const ui::Rect& frame);

  double allTime() const { return allTime_; }
  // The layout follows at the next position update.
  void setAllTime(double seconds) { allTime_ = seconds; }
  // Ignored while the user drags the point.
  void setCurrentTimer(double position, double playable);

  MediaProgressViewDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(MediaProgressViewDelegate* delegate) { delegate_.set(delegate); }
  const std::optional<ui::Color>& rightProgressColor() const { return rightProgressColor_; }
  // Colours the played part.
  void setRightProgressColor(std::optional<ui::Color> color);

  // The parts, for the control bars and for inspection.
  ui::Button& splitButton() const { return *_btnSplit; }
  ui::ImageView& leftProgress() const { return *_imgLeftProgress; }
  ui::ImageView& rightProgress() const { return *_imgRightProgress; }
  ui::ImageView& playableProgress() const { return *_imgPlayableProgress; }
  ui::ImageView& playableProgressRight() const { return *_imgPlayableProgressRight; }
  bool isSliding() const { return _isSliding; }
  // How far the point can travel: the width less the point's, cut to a whole number.
  double travel() const;

 private:
  void build(const ui::Rect& frame);
  void changeView();
  void handlePan(ui::PanGestureRecognizer* pan);
  void movePointTo(double x);

  ui::DelegateRef<MediaProgressViewDelegate> delegate_;
  double allTime_ = 1;
  double _currentTime = 0;
  double _currentPlayableTime = 0;
  std::shared_ptr<ui::Button> _btnSplit;
  std::shared_ptr<ui::ImageView> _imgLeftProgress, _imgRightProgress, _imgPlayableProgress, _imgPlayableProgressRight;
  std::shared_ptr<ui::PanGestureRecognizer> pan_;
  std::optional<ui::Color> rightProgressColor_;
  bool _isSliding = false;
};
