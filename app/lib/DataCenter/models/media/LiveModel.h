#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/models/media/BillcontentModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One live channel: a television channel (the fields without prefix, today's programmes in
// `billcontent`) or a radio station (the `fc_` fields and the schedule days in `programe`). It is
// handed from the lists to the player pages, the schedule pages and the now-playing strip.
class LiveModel : public BaseModel {
  TV_MODEL_FIELDS(LiveModel)

  // The generic mapping, then the programmes of `billcontent` as records. `programe` stays the
  // server's day dictionaries; a value that is not an array becomes an empty array, so readers
  // never meet another kind.
  void initWithDictionary(const Json& dictionary) override;
  // The same, taking `programe` over instead of copying it: a station list carries hundreds of
  // programme dictionaries per station, and a reply that is read once need not be copied.
  void initWithDictionary(Json&& dictionary);
  // (modelsFromArray<LiveModel>(std::move(array)) uses it for every record of a reply.)

  // The programme on air: the first of `billcontent`, in order, with start ≤ now ≤ end (both
  // inclusive), now being the server-corrected clock; null when none qualifies.
  std::shared_ptr<BillcontentModel> currentBillcontent() const;
  std::shared_ptr<BillcontentModel> currentBillcontentAt(int64_t now) const;

  // True when at least one day of `programe` has a programme to replay.
  bool hasReplayableSchedule() const;
  // The number of days of `programe`.
  int64_t programeDayCount() const;
  // Day d of `programe` (a dictionary); null when out of range or not a dictionary.
  const Json* programeDay(int64_t day) const;
  // The programme dictionaries of day d (its `content`); an empty array when the day has none, is
  // out of range or carries anything but an array.
  const Json& programeContent(int64_t day) const;
  // `programe[d]["content"][p]`; null when any index is out of range or the element is not a
  // dictionary.
  const Json* programmeAt(int64_t day, int64_t index) const;

  // Readers of a radio programme dictionary: `starttime` and `endtime` as 64-bit seconds (number
  // or digit text; anything else 0), and its texts (a null or missing value empty, a number in
  // decimal).
  static int64_t programmeStart(const Json& programme);
  static int64_t programmeEnd(const Json& programme);
  static std::string programmeText(const Json& programme, const char* key);

  // Two stream addresses name the same stream when their parts before the first "?" are equal.
  static std::string streamIdentity(const std::string& address);
  static bool isSameStream(const std::string& a, const std::string& b);

  // A station in a fresh station list: by `fc_id` (a screen opened by id) or by `fc_name` (a
  // screen refreshing a record it has). Every match is taken in list order, so the last one wins;
  // null when none matches.
  static std::shared_ptr<LiveModel> findStationById(const std::vector<std::shared_ptr<LiveModel>>& stations,
                                                    const std::string& fcId);
  static std::shared_ptr<LiveModel> findStationByName(const std::vector<std::shared_ptr<LiveModel>>& stations,
                                                      const std::string& fcName);

  using Text = model_mapping::Text;
  // Television channel.
  Text id;
  Text catid;
  Text description;
  Text ios_url;
  Text tvorfm;
  Text playbillid;
  Text thumb;
  Text inputtime;
  Text thumb_mob;
  Text android_url_hf;
  Text ios_url_hf;
  Text title;
  Text playdate;
  Text page_url;
  Text keywords;
  Text full_path;
  int64_t timeout = 0;
  Text android_url;
  std::vector<std::shared_ptr<BillcontentModel>> billcontent;
  // Radio station.
  Text fc_android_liveurl;
  Text fc_ios_liveurl;
  Text fc_adurl;
  Text fc_replay;
  Text fc_id;
  Text fc_short;
  Text fc_name;
  Text fc_type;
  Text fc_stat;
  Text fc_icon;
  Text fc_bgimage;
  Text fc_cmsid;
  Text fc_games;
  Text fc_ios_replayurl;
  Text fc_android_replayurl;
  Text programnow;
  Text shareurl;
  Text onlineuser;
  Json programe = Json::array();  // day dictionaries {week, playdate, content: [programme]}
  Text program_id;
  Text startime;
  Text endtime;
};
