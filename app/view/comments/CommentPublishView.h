#pragma once

#include "platform/ui/ViewController.h"
#include "view/comments/CommentPublishViewDelegate.h"
#include "view/common/ModalWindowView.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextInput.h"

#include <cstdint>
#include <memory>
#include <string>

class ResponseModel;

// The sheet in which a comment is written and sent: a text view in an input area that rides on top
// of the keyboard, over a dimmed background whose tap closes it. It posts to a comment thread of the
// content host (optionally for one debate side) or, in live-report mode, to a live report (optionally
// as a reply). Its owner keeps one sheet and shows it for every comment.
class CommentPublishView : public ModalWindowView {
 public:
  static constexpr const char* kInterfaceFile = "CommentPublishView";
  static constexpr const char* kThreadAction = "mob.php?m=mobile&c=norvicomment&a=post&_version=v2";
  static constexpr const char* kLiveAction = "api/live/post";
  // The height kept for the input area above the keyboard.
  static constexpr double kInputAreaHeight = 130;

  using ModalWindowView::ModalWindowView;
  ~CommentPublishView() override;
  // The first top-level object of the interface file.
  static std::shared_ptr<CommentPublishView> loadFromNib();

  // The top of the input area for a keyboard height on a screen height.
  static double commentViewTop(double screenHeight, double keyboardHeight) {
    return screenHeight - keyboardHeight - kInputAreaHeight;
  }
  // What a post of this text sends, by mode and side; an empty object for an empty text (nothing
  // is sent then).
  Json publishParameters(const std::string& text) const;

  // Interface-file controls.
  std::shared_ptr<ui::TextView> commentTextView;
  std::shared_ptr<ui::View> bgView;
  std::shared_ptr<ui::View> commentView;  // the input area
  std::shared_ptr<ui::Button> publishBtn;
  double commentViewTopConstraint = 0;

  bool isLiveImage() const { return isLiveImage_; }
  void setIsLiveImage(bool v) { isLiveImage_ = v; }
  int32_t direction() const { return direction_; }
  void setDirection(int32_t v) { direction_ = v; }
  const std::string& commentid() const { return commentid_; }
  void setCommentid(const std::string& v) { commentid_ = v; }
  const std::string& id() const { return id_; }
  void setId(const std::string& v) { id_ = v; }
  // The reply target of this showing only: forgotten when the sheet closes.
  const std::string& pid() const { return pid_; }
  void setPid(const std::string& v) { pid_ = v; }
  double keyHeight() const { return keyHeight_; }
  std::shared_ptr<CommentPublishViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<CommentPublishViewDelegate>& d) { delegate_ = d; }

  void awakeFromNib() override;
  void show(bool animated) override;
  void hide(bool animated) override;
  void hideSelf(ui::Control* sender);
  // A back closes the sheet as a tap on the dimmed background does; nothing is sent.
  bool closeOnBack() override;
  void publish(ui::Control* sender);
  void keyboardWillShow(double keyboardHeight);
  void changeCommentViewTop();

 private:
  void onPosted(const ResponseModel& reply);
  void onFailed(const std::string& error);
  void applyTop();

  bool isLiveImage_ = false;
  int32_t direction_ = 0;
  std::string commentid_, id_, pid_;
  double keyHeight_ = 0;
  bool observing_ = false;
  std::weak_ptr<ui::ViewController> page_;
  bool hasPage_ = false;
  std::weak_ptr<CommentPublishViewDelegate> delegate_;
};
