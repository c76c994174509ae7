/*
 * Builds the callback that answers a finished favourite request for a page: it settles the gone
 * page first, then refusals, then successes that changed nothing, so draw runs for a real change
 * only.
 */
#include "view/common/FavouriteAnswer.h"

#include "view/common/AlertTool.h"

#include <string>

FavouriteService::Done favouriteAnswer(FavouriteAnswerRules rules, std::weak_ptr<const void> page,
                                       std::function<void(bool favourite)> draw) {
  return [rules, page = std::move(page), draw = std::move(draw)](const FavouriteService::Outcome& outcome) {
    // Holding this pointer until the callback returns keeps what it points to alive while draw
    // runs.
    const auto alive = page.lock();
    if (!alive || !outcome.accepted) {
      AlertTool::dismissHUD();
      if (!alive) return;
      // The request layer already speaks for an account signed in elsewhere.
      const bool quiet = outcome.pushedOff && (outcome.adding || !rules.sayRefusedRemovalWhenPushedOff);
      if (!quiet) AlertTool::showMessage(outcome.text);
      return;
    }
    if (!outcome.changed && !rules.successWhenUnchanged) {
      AlertTool::dismissHUD();
      return;
    }
    if (outcome.changed && draw) draw(outcome.adding);
    AlertTool::showSuccessHUD(outcome.adding ? outcome.text : std::string(FavouriteService::kRemovedText));
  };
}
