#include "view/content/NewsContentController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/FavouriteService.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/content/PageReply.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/DateTool.h"
#include "view/common/FavouriteAnswer.h"
#include "view/common/ImageZoomViewController.h"
#include "view/common/JumpService.h"
#include "view/common/PzNavigationController.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ShareModalView.h"
#include "view/common/ShareService.h"
#include "view/common/SingleWebController.h"
#include "view/common/ViewTool.h"
#include "view/common/WebController.h"
#include "view/content/CommentController.h"
#include "view/content/CommentPublishView.h"
#include "view/content/CommentView.h"
#include "view/content/PhotoViewController.h"
#include "view/content/RelationNewsView.h"
#include "view/content/VoteCustomView.h"
#include "view/media/AudioPlayerView.h"
#include "view/user/LoginController.h"

#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/html/HtmlDocument.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

// The article page's favourite button: behind a sign-in, one tap adds or removes the item.

void NewsContentController::touchCollection(ui::Control*) {
  if (!_contentEntity) return;
  std::weak_ptr<NewsContentController> weak = sharedAs<NewsContentController>();
  LoginController::whenSignedIn(navigationController(), [weak] {
    if (auto self = weak.lock()) self->hanFav();
  });
}

void NewsContentController::hanFav() {
  if (!_contentEntity) return;
  AlertTool::showHUD(std::string());
  std::weak_ptr<NewsContentController> weak = sharedAs<NewsContentController>();
  FavouriteAnswerRules rules;
  rules.successWhenUnchanged = true;
  FavouriteService::toggle(_contentEntity, favouriteAnswer(rules, weak, [weak](bool favourite) {
                             if (auto self = weak.lock()) self->showFavourite(favourite);
                           }));
}

void NewsContentController::showFavourite(bool marked) {
  if (!collectionBtn) return;
  const char* picture = marked ? "news_collection_h" : "news_collection";
  collectionBtn->setImage(ui::Image::named(picture), ui::ControlStateNormal);
  collectionBtn->setAccessibilityIdentifier(picture);
}
