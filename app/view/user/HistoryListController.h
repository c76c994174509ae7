#pragma once

#include "view/user/UserContentListController.h"

// The signed-in user's browsing history, loaded anew each time the list comes on screen, so an
// item read in between shows as the server now lists it.
class HistoryListController : public UserContentListController {
 public:
  static constexpr const char* kInterfaceFile = "HistoryListController";
  static constexpr const char* kTitle = "浏览历史";
  static constexpr const char* kAction = "mob.php?m=mobile&c=member&a=bookmark&_version=v2";
  static constexpr const char* kDeletedText = "删除历史成功";

  HistoryListController();
};
