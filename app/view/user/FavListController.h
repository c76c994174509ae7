#pragma once

#include "view/user/UserContentListController.h"

// The signed-in user's favourites: the items the article, picture and video pages marked.
class FavListController : public UserContentListController {
 public:
  static constexpr const char* kInterfaceFile = "FavListController";
  static constexpr const char* kTitle = "我的收藏";
  static constexpr const char* kAction = "mob.php?m=mobile&c=member&a=favorite&_version=v2";
  static constexpr const char* kDeletedText = "删除成功";

  FavListController();
};
