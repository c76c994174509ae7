#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/ItvOtherModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One entry of the on-demand catalogue: a programme series under a catalogue category.
class TVProgramModel : public BaseModel {
  TV_MODEL_FIELDS(TVProgramModel)

  // The generic mapping, then the options: one record per object element of "itv_other";
  // anything but an array there leaves the entry without options.
  void initWithDictionary(const Json& dictionary) override;
  // The same, moving what it keeps out of a dictionary the caller gives up.
  void initWithDictionary(Json&& dictionary);
  // The same straight from the object ahead in the text; none where the reading stopped.
  static std::shared_ptr<TVProgramModel> read(foundation::JsonReader& reader);

  // The broadcast time text: the `icon` of the last option of type "live_time_str"; none when
  // there is no such option.
  std::optional<std::string> liveTimeStr() const;

  using Text = model_mapping::Text;
  Text catid;
  Text catname;
  Text child;
  Text arrchildid;
  Text description;
  Text image;
  Text full_path;
  std::vector<std::shared_ptr<ItvOtherModel>> itv_other;
  Json lists;        // raw array, as received
  Json itv_setting;  // raw array, as received
};
