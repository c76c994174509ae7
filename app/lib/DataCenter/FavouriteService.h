#pragma once

#include <functional>
#include <memory>
#include <string>

class ContentModel;
class MobService;

// The signed-in user's favourites, marked from an item page (article, picture set, audio and
// video details, the full-screen player). The item's own `ifinfavorite` holds the state: "0" or
// empty when it is no favourite, else the id of the user's favourite record, which is what a
// removal sends. Every page shares the item record, so the toggle writes it there; the page is
// told what happened and decides what to draw and say. Main thread only.
class FavouriteService {
 public:
  static constexpr const char* kAddAction = "mob.php?m=mobile&c=member&a=addfavorite&_version=v2";
  static constexpr const char* kRemoveAction = "mob.php?m=mobile&c=member&a=favorite&_version=v2";
  // What a page says after a removal went through.
  static constexpr const char* kRemovedText = "取消收藏成功";

  struct Outcome {
    bool adding = false;     // the request was the addition (else the removal)
    bool accepted = false;   // the server answered with code 0
    bool changed = false;    // accepted, and the item still had the state the request started from,
                             // so it now has the other one
    bool pushedOff = false;  // refused because the account is signed in elsewhere: the request
                             // layer has already told the user
    std::string text;        // accepted: the reply's message; else the refusal or the failure
  };
  using Done = std::function<void(const Outcome&)>;

  static bool isFavourite(const ContentModel& item);
  // Adds the item when it is no favourite, else removes its record. `done` runs once, on the main
  // thread; the item is kept until then.
  static void toggle(MobService& mob, const std::shared_ptr<ContentModel>& item, Done done);
};
