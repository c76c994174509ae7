/*
 * Fills a catalogue entry by two routes, a parsed dictionary (copied or moved from) and a reader
 * over the text, and picks a broadcast time back out of it. Plain values go through the static key
 * table. The options under `itv_other` have to be built into records, so each route names that key
 * separately.
 */
#include "lib/DataCenter/models/media/TVProgramModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<TVProgramModel>& TVProgramModel::fields() {
  using M = TVProgramModel;
  // `itv_other` is built after the mapping, so it is not in the table.
  static const ModelFields<M> table("TVProgramModel", {
                                                          {"catid", &M::catid},
                                                          {"catname", &M::catname},
                                                          {"child", &M::child},
                                                          {"arrchildid", &M::arrchildid},
                                                          {"description", &M::description},
                                                          {"image", &M::image},
                                                          {"full_path", &M::full_path},
                                                          {"lists", &M::lists},
                                                          {"itv_setting", &M::itv_setting},
                                                      });
  return table;
}
template class ModelFields<TVProgramModel>;

void TVProgramModel::initWithDictionary(const Json& dictionary) {
  BaseModel::initWithDictionary(dictionary);
  // The base call above sees input of any kind; this guard covers only the lookup below. When the
  // key is absent, options set by an earlier call stay in place.
  if (!dictionary.is_object()) return;
  // The catalogue cell needs a list; a value of another kind counts as no options.
  if (auto it = dictionary.find("itv_other"); it != dictionary.end()) itv_other = modelsFromArray<ItvOtherModel>(*it);
}

void TVProgramModel::initWithDictionary(Json&& dictionary) {
  if (!dictionary.is_object()) return;
  takeFields(std::move(dictionary), model_mapping::NullRule::Drop);
  // The lookup depends on takeFields leaving keys that are not in the table where they were, so
  // that the options can still be moved out here.
  if (auto it = dictionary.find("itv_other"); it != dictionary.end())
    itv_other = modelsFromArray<ItvOtherModel>(std::move(*it));
}

std::shared_ptr<TVProgramModel> TVProgramModel::read(foundation::JsonReader& reader) {
  return readModelWithList(reader, "itv_other", &TVProgramModel::itv_other);
}

std::optional<std::string> TVProgramModel::liveTimeStr() const {
  std::optional<std::string> text;
  // The loop has no early exit, so a later match overwrites an earlier one. A match without an
  // icon gives an empty text, not none: "19:00" followed by an unset icon ends as "".
  for (const auto& option : itv_other)
    if (option && option->type == "live_time_str") text = option->icon.value_or("");
  return text;
}
