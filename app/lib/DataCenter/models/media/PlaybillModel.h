#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/models/media/BillcontentModel.h"

#include <memory>
#include <vector>

// One day of a television channel's schedule: the tab labels and the day's programmes in reply
// order.
class PlaybillModel : public BaseModel {
  TV_MODEL_FIELDS(PlaybillModel)

  // The generic mapping, then the programmes: one record per object element of "billcontent";
  // anything but an array there leaves the day without programmes.
  void initWithDictionary(const Json& dictionary) override;

  using Text = model_mapping::Text;
  Text id;
  Text catid;
  Text title;
  Text keywords;
  Text description;
  Text thumb;
  Text posids;
  Text allow_comment;
  Text playdate;
  Text playdate2;
  Text week;
  std::vector<std::shared_ptr<BillcontentModel>> billcontent;
};
