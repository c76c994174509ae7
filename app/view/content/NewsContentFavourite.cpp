// The article page's favourite button: behind a sign-in, one tap adds or removes the item.
#include "view/content/NewsContentController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/FavouriteService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AlertTool.h"
#include "view/common/FavouriteAnswer.h"
#include "view/common/LoginSuccessTarget.h"

#include "platform/ui/Image.h"

#include <memory>
#include <string>

void NewsContentController::touchCollection(ui::Control*) {
  if (!_contentEntity) return;
  // The sign-in step may finish long after the tap, so its callback holds the page weakly: a page
  // that is gone by then is left alone and nothing is toggled.
  std::weak_ptr<NewsContentController> weak = sharedAs<NewsContentController>();
  whenSignedIn(navigationController(), [weak] {
    if (auto self = weak.lock()) self->hanFav();
  });
}

void NewsContentController::hanFav() {
  // Checked again here because hanFav is public and can be called without going through
  // touchCollection.
  if (!_contentEntity) return;
  AlertTool::showHUD(std::string());
  std::weak_ptr<NewsContentController> weak = sharedAs<NewsContentController>();
  FavouriteAnswerRules rules;
  rules.successWhenUnchanged = true;
  FavouriteService::toggle(MobService::sharedInstance(), _contentEntity,
                           favouriteAnswer(rules, weak, [weak](bool favourite) {
                             // The resulting mark comes back through this callback, and the button
                             // is redrawn from it, not from the tap.
                             if (auto self = weak.lock()) self->showFavourite(favourite);
                           }));
}

void NewsContentController::showFavourite(bool marked) {
  if (!collectionBtn) return;
  const char* picture = marked ? "news_collection_h" : "news_collection";
  collectionBtn->setImage(ui::Image::named(picture), ui::ControlStateNormal);
  // The identifier follows the picture's name, so the shown state can be read from the button:
  // marked gives news_collection_h.
  collectionBtn->setAccessibilityIdentifier(picture);
}
