// The article page's poll: the panel under the article, and the poll's own page.
#include "view/content/NewsContentController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenNames.h"
#include "view/common/WebController.h"
#include "view/content/VoteCustomView.h"

#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <memory>
#include <string>

// Leads to one of two screens: the poll's web page when guests may vote or a user is signed in,
// and the login screen otherwise.
void NewsContentController::touchVote() {
  if (!_contentEntity || !_contentEntity->voteInfo) return;
  const VoteInfoModel& vote = *_contentEntity->voteInfo;
  auto* nav = navigationController();
  if (!nav) return;
  // A missing allowguest reads as "0", so a poll that says nothing about guests asks for a login.
  if (foundation::integerValue(vote.allowguest.value_or("0")) != 0 || UserService::sharedInstance().isLogin()) {
    if (auto web = screenFromInterfaceFile<WebController>()) {
      web->setUrl(vote.mob_url.value_or(""));
      web->setTitStr(vote.subject.value_or(""));
      nav->pushViewController(web, true);
    }
    return;
  }
  if (auto login = screenNamed(screen_names::kLogin)) nav->pushViewController(login, true);
}

void NewsContentController::creatVoteView() {
  if (!_contentEntity || !voteView) return;
  const std::string voteid = _contentEntity->voteid.value_or("");
  // Both an empty id and "0" mean an article without a poll, so no panel is built.
  if (voteid.empty() || voteid == "0") return;
  // One panel per page: a later load replaces the one before.
  if (voteCustomView_) voteCustomView_->removeFromSuperview();
  // The table's real height is known only after it has loaded, so the panel starts at a
  // provisional one.
  voteHeight = kVoteProvisionalHeight;
  const double w = ui::Screen::mainBounds().width();
  const Json dic = {{"stringId", _contentEntity->id.value_or("")},
                    {"stringCatid", _contentEntity->catid.value_or("")},
                    {"subjectid", voteid}};
  voteCustomView_ = VoteCustomView::initWithDic(dic, ui::Rect(0, 0, w, voteHeight));
  // The panel keeps this block and the controller keeps the panel; strong pointers here would hold
  // both alive in a cycle. Either may also be gone by the time the table has loaded, hence the
  // check of both.
  std::weak_ptr<NewsContentController> weak = sharedAs<NewsContentController>();
  std::weak_ptr<VoteCustomView> weakPanel = voteCustomView_;
  voteCustomView_->tableViewDidLoadFinishWithBlock([weak, weakPanel](double height) {
    auto self = weak.lock();
    auto panel = weakPanel.lock();
    if (!self || !panel) return;
    const ui::Rect f = panel->frame();
    panel->setFrame(ui::Rect(f.x(), f.y(), f.width(), height));
    // The new height must be stored before layoutSections runs, so that the sections are placed
    // with it.
    self->voteViewHeightConstraint = height;
    self->layoutSections();
  });
  voteView->addSubview(voteCustomView_);
}
