#pragma once

#include "platform/ui/RefreshControl.h"

// The application's pull-down header: the loading pictures beside the state text.
class QMLittlePemmoHeader : public ui::RefreshGifHeader {
 public:
  void prepare() override;
};
