#include "lib/DataCenter/FavouriteService.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

bool FavouriteService::isFavourite(const ContentModel& item) {
  return foundation::integerValue(item.ifinfavorite.value_or("0")) >= 1;
}

void FavouriteService::toggle(MobService& mob, const std::shared_ptr<ContentModel>& item, Done done) {
  if (!item) return;
  const bool adding = !isFavourite(*item);
  const Json params = adding ? Json{{"id", item->id.value_or("")}, {"catid", item->catid.value_or("")}}
                             : Json{{"id", item->ifinfavorite.value_or("")}};
  auto failed = [adding, done](const std::string& error) {
    Outcome outcome;
    outcome.adding = adding;
    outcome.text = error;
    done(outcome);
  };
  mob.requestWithInfo(
      params, adding ? kAddAction : kRemoveAction, "POST",
      [item, adding, done](const ResponseModel& reply) {
        Outcome outcome;
        outcome.adding = adding;
        if (reply.code() != 0) {
          outcome.pushedOff = SingleUserService::isPushedOff(reply.code());
          outcome.text = reply.refusalText();
          done(outcome);
          return;
        }
        outcome.accepted = true;
        outcome.text = reply.replyText();
        // A second tap may have gone through meanwhile: only the state this request started from
        // turns over.
        if (isFavourite(*item) != adding) {
          outcome.changed = true;
          // The record's id; a null or missing one leaves the item no favourite rather than one
          // whose record reads "null".
          item->ifinfavorite = adding ? foundation::jsonString(reply.data(), "ifinfavorite") : std::string("0");
        }
        done(outcome);
      },
      failed);
}
