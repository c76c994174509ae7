#pragma once

#include "lib/DataCenter/FavouriteService.h"

#include <functional>
#include <memory>

// How an item page that waits under the HUD answers its favourite toggle: the HUD goes, a refusal
// or failure is said, and a success turns the page's button and shows the success HUD. The pages
// differ only in the rules below.
struct FavouriteAnswerRules {
  // A refused removal is said even when the account was signed in elsewhere (the request layer
  // says that too); false: such a refusal is quiet either way.
  bool sayRefusedRemovalWhenPushedOff = true;
  // A success that found the item already turned still shows the success HUD; false: the HUD just
  // goes.
  bool successWhenUnchanged = false;
};

// The answer to pass to FavouriteService::toggle. `draw` shows the new state on the page, and runs
// only while `page` is there; once the page has gone, only the HUD goes.
FavouriteService::Done favouriteAnswer(FavouriteAnswerRules rules, std::weak_ptr<const void> page,
                                       std::function<void(bool favourite)> draw);
