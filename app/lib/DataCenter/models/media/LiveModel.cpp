/*
 * Fills a live channel record from a reply dictionary and answers questions about its programmes
 * and streams. The generic mapping runs first, then billcontent becomes records while programe
 * stays raw JSON. The schedule readers build on one another: programeDayCount bounds programeDay,
 * which feeds programeContent, which feeds programmeAt, so a malformed day ends as an empty array
 * or a null pointer. The static helpers read a programme dictionary, compare stream addresses and
 * search a station list without touching a record.
 */
#include "lib/DataCenter/models/media/LiveModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"
#include "lib/DataCenter/class/netService/NetService.h"

// Television and radio keys share this one table, so a record of either kind passes through the
// same mapping.
const ModelFields<LiveModel>& LiveModel::fields() {
  using M = LiveModel;
  // `billcontent` and `programe` are set after the mapping, so they are not in the table.
  static const ModelFields<M> table("LiveModel", {
                                                     {"id", &M::id},
                                                     {"catid", &M::catid},
                                                     {"description", &M::description},
                                                     {"ios_url", &M::ios_url},
                                                     {"tvorfm", &M::tvorfm},
                                                     {"playbillid", &M::playbillid},
                                                     {"thumb", &M::thumb},
                                                     {"inputtime", &M::inputtime},
                                                     {"thumb_mob", &M::thumb_mob},
                                                     {"android_url_hf", &M::android_url_hf},
                                                     {"ios_url_hf", &M::ios_url_hf},
                                                     {"title", &M::title},
                                                     {"playdate", &M::playdate},
                                                     {"page_url", &M::page_url},
                                                     {"keywords", &M::keywords},
                                                     {"full_path", &M::full_path},
                                                     {"timeout", &M::timeout},
                                                     {"android_url", &M::android_url},
                                                     {"fc_android_liveurl", &M::fc_android_liveurl},
                                                     {"fc_ios_liveurl", &M::fc_ios_liveurl},
                                                     {"fc_adurl", &M::fc_adurl},
                                                     {"fc_replay", &M::fc_replay},
                                                     {"fc_id", &M::fc_id},
                                                     {"fc_short", &M::fc_short},
                                                     {"fc_name", &M::fc_name},
                                                     {"fc_type", &M::fc_type},
                                                     {"fc_stat", &M::fc_stat},
                                                     {"fc_icon", &M::fc_icon},
                                                     {"fc_bgimage", &M::fc_bgimage},
                                                     {"fc_cmsid", &M::fc_cmsid},
                                                     {"fc_games", &M::fc_games},
                                                     {"fc_ios_replayurl", &M::fc_ios_replayurl},
                                                     {"fc_android_replayurl", &M::fc_android_replayurl},
                                                     {"programnow", &M::programnow},
                                                     {"shareurl", &M::shareurl},
                                                     {"onlineuser", &M::onlineuser},
                                                     {"program_id", &M::program_id},
                                                     {"startime", &M::startime},
                                                     {"endtime", &M::endtime},
                                                 });
  return table;
}
template class ModelFields<LiveModel>;

void LiveModel::initWithDictionary(const Json& dictionary) {
  // The mapping has to come first: the two lists below are outside its table and are added to a
  // record it has already filled.
  BaseModel::initWithDictionary(dictionary);
  if (!dictionary.is_object()) return;
  // Elements that are not dictionaries are skipped; a value that is not an array gives none.
  if (auto it = dictionary.find("billcontent"); it != dictionary.end())
    billcontent = modelsFromArray<BillcontentModel>(*it);
  // Here the whole day array is copied, since the caller keeps its dictionary. A missing key
  // leaves programe as it was, while a null under the key makes it an empty array.
  if (auto it = dictionary.find("programe"); it != dictionary.end()) programe = it->is_array() ? *it : Json::array();
}

void LiveModel::initWithDictionary(Json&& dictionary) {
  if (!dictionary.is_object()) return;
  // Taken out first, so that the mapping below never copies the schedule days.
  Json days;
  // Tells a missing key from a null value, as days is null in both cases: only a key that was
  // present may replace programe.
  bool hasDays = false;
  if (auto it = dictionary.find("programe"); it != dictionary.end()) {
    days = std::move(*it);
    // With the key gone, the const overload called below finds no programe and leaves that member
    // alone.
    dictionary.erase(it);
    hasDays = true;
  }
  // A named rvalue reference is itself an lvalue, so this call reaches the const overload and not
  // this one again; the cast spells that out.
  initWithDictionary(static_cast<const Json&>(dictionary));
  if (hasDays) programe = days.is_array() ? std::move(days) : Json::array();
}

// Only the clock is read here; the search takes the time as an argument, so its result depends on
// nothing but that and the list.
std::shared_ptr<BillcontentModel> LiveModel::currentBillcontent() const {
  return currentBillcontentAt(NetService::getNowDate());
}

std::shared_ptr<BillcontentModel> LiveModel::currentBillcontentAt(int64_t now) const {
  // Both ends count, so where programmes run 100 to 200 and 200 to 300, a clock of 200 gives the
  // first. In a gap between programmes nothing matches. The list need not be sorted, but its order
  // decides between overlapping programmes.
  for (const auto& programme : billcontent)
    if (programme && programme->start_time <= now && programme->end_time >= now) return programme;
  return nullptr;
}

bool LiveModel::hasReplayableSchedule() const {
  // Days that are malformed or have no content come back as an empty array and are passed over;
  // the first day with content ends the search.
  for (int64_t d = 0; d < programeDayCount(); ++d)
    if (!programeContent(d).empty()) return true;
  return false;
}

// The kind is checked because the size of a JSON object would count its keys, not days.
int64_t LiveModel::programeDayCount() const { return programe.is_array() ? static_cast<int64_t>(programe.size()) : 0; }

// The pointer leads into programe itself, so it must not be used after programe is replaced or the
// record is gone.
const Json* LiveModel::programeDay(int64_t day) const {
  // The range is tested on the signed value, before the cast: -1 as size_t would be a huge index,
  // and the element access on a const array does not check it.
  if (day < 0 || day >= programeDayCount()) return nullptr;
  const Json& element = programe[static_cast<size_t>(day)];
  return element.is_object() ? &element : nullptr;
}

const Json& LiveModel::programeContent(int64_t day) const {
  // The empty array is static because the method returns a reference; a local one would be gone by
  // the time the caller read it.
  static const Json kNone = Json::array();
  const Json* dictionary = programeDay(day);
  if (!dictionary) return kNone;
  auto it = dictionary->find("content");
  return it != dictionary->end() && it->is_array() ? *it : kNone;
}

// With two days, day 2 is out of range, so its content is the empty array, and index 0 fails
// against size 0 and gives null.
const Json* LiveModel::programmeAt(int64_t day, int64_t index) const {
  const Json& content = programeContent(day);
  if (index < 0 || index >= static_cast<int64_t>(content.size())) return nullptr;
  const Json& element = content[static_cast<size_t>(index)];
  return element.is_object() ? &element : nullptr;
}

namespace {

// Yields 0 for a missing key and for a failed conversion alike, so callers cannot tell either from
// a real time of 0.
int64_t liveModelProgrammeInt(const Json& programme, const char* key) {
  if (!programme.is_object()) return 0;
  auto it = programme.find(key);
  if (it == programme.end()) return 0;
  int64_t value = 0;
  if (!model_mapping::assignInt64(value, *it)) return 0;
  return value;
}

}  // namespace

// The key has a double t, unlike the record's own startime field.
int64_t LiveModel::programmeStart(const Json& programme) { return liveModelProgrammeInt(programme, "starttime"); }

int64_t LiveModel::programmeEnd(const Json& programme) { return liveModelProgrammeInt(programme, "endtime"); }

std::string LiveModel::programmeText(const Json& programme, const char* key) {
  if (!programme.is_object()) return {};
  auto it = programme.find(key);
  if (it == programme.end()) return {};
  model_mapping::Text text;
  if (!model_mapping::assignText(text, *it)) return {};
  // A conversion can succeed and still leave the text without a value; that case becomes an empty
  // string too.
  return text.value_or("");
}

// Without a "?", find returns npos and substr keeps the whole address. For example, "live/a?k=1"
// and "live/a?k=2" both give "live/a".
std::string LiveModel::streamIdentity(const std::string& address) { return address.substr(0, address.find('?')); }

bool LiveModel::isSameStream(const std::string& a, const std::string& b) {
  return streamIdentity(a) == streamIdentity(b);
}

std::shared_ptr<LiveModel> LiveModel::findStationById(const std::vector<std::shared_ptr<LiveModel>>& stations,
                                                      const std::string& fcId) {
  std::shared_ptr<LiveModel> found;
  // There is no early exit, so a later duplicate replaces an earlier match. A station without
  // fc_id never matches, not even an empty fcId, and the result shares ownership with the list.
  for (const auto& station : stations)
    if (station && station->fc_id && *station->fc_id == fcId) found = station;
  return found;
}

std::shared_ptr<LiveModel> LiveModel::findStationByName(const std::vector<std::shared_ptr<LiveModel>>& stations,
                                                        const std::string& fcName) {
  std::shared_ptr<LiveModel> found;
  // Same last-match scan as findStationById, on fc_name.
  for (const auto& station : stations)
    if (station && station->fc_name && *station->fc_name == fcName) found = station;
  return found;
}
