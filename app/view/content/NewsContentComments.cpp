// The article page's comments: the latest under the article, the full list, the comment box and
// a debate's two sides.
#include "view/content/NewsContentController.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/comments/CommentController.h"
#include "view/comments/CommentPublishView.h"
#include "view/common/ScreenFactory.h"
#include "view/content/CommentView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <memory>

// Pushes the full comment list for this article's thread. In topic mode the two sides' percentages
// go with it once the article reply is in; before that the list opens without them.
void NewsContentController::touchCommentBtn() {
  auto list = screenFromInterfaceFile<CommentController>();
  if (!list) return;
  list->setIsShowWhiteStyle(true);
  list->setCommentid(CommentController::threadId(catid_, contentid_));
  list->setIsTopic(isTopic_);
  if (isTopic_ && _contentEntity) {
    list->setZheng_per(_contentEntity->zheng_per);
    list->setFan_per(_contentEntity->fan_per);
  }
  if (auto* nav = navigationController()) nav->pushViewController(list, true);
}

// Leaves the sheet's direction as it is, unlike the side buttons, which set one through
// showCommentPublishView.
void NewsContentController::touchComment(ui::Control*) {
  if (_commentPublishView) _commentPublishView->show(false);
}

void NewsContentController::touchTopicA(ui::Control*) { chooseSide(topicABtn, topicBBtn, 1); }

void NewsContentController::touchTopicB(ui::Control*) { chooseSide(topicBBtn, topicABtn, 2); }

// Restyles the two buttons as a pair, so the earlier choice is undone when the reader changes
// sides. The direction is 1 for A and 2 for B; a missing button is skipped.
void NewsContentController::chooseSide(const std::shared_ptr<ui::Button>& chosen,
                                       const std::shared_ptr<ui::Button>& other, int32_t direction) {
  if (chosen) {
    chosen->setBackgroundColor(ui::Color::rgb255(230, 74, 70));
    chosen->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    chosen->layer().borderWidth = 0;
  }
  if (other) {
    other->setBackgroundColor(ui::Color::white());
    other->setTitleColor(ui::Color::rgb255(63, 92, 169), ui::ControlStateNormal);
    other->layer().borderWidth = 0.5;
  }
  // The sheet opens once the button shows the choice.
  std::weak_ptr<NewsContentController> weak = sharedAs<NewsContentController>();
  // Only a weak reference waits out the delay, so a reader who leaves in that time gets no sheet.
  foundation::RunLoop::main().performAfter(CommentController::kSideChoiceDelay, [weak, direction] {
    if (auto self = weak.lock()) self->showCommentPublishView(direction);
  });
}

void NewsContentController::showCommentPublishView(int32_t direction) {
  if (!_commentPublishView) return;
  _commentPublishView->setDirection(direction);
  _commentPublishView->show(false);
}

// Replaces an earlier list instead of stacking a second one on it. Without an article, comments or
// the base view it does nothing, and the section keeps its height.
void NewsContentController::addCommentListView() {
  if (!_contentEntity || _contentEntity->commentList.empty() || !commentBaseView) return;
  if (_commentListView) _commentListView->removeFromSuperview();
  _commentListView = CommentView::loadFromNib();
  if (!_commentListView) return;
  const double w = ui::Screen::mainBounds().width();
  commentBaseView->addSubview(_commentListView);
  _commentListView->setDelegate(sharedAs<NewsContentController>());
  // The comments go in before the height is asked for, so that the measured height can count them.
  _commentListView->setComments(_contentEntity->commentList);
  const double height = _commentListView->getCommtentViewHeight();
  _commentListView->setFrame(ui::Rect(0, 0, w, height));
  // The base view was built with no height and clips its content, so the list shows only after
  // this height is laid out.
  commentBaseViewHeightConstraint = height;
  layoutSections();
}
