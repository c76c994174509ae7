#include "lib/DataCenter/models/media/PlaybillModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<PlaybillModel>& PlaybillModel::fields() {
  using M = PlaybillModel;
  // `billcontent` is built after the mapping, so it is not in the table.
  static const ModelFields<M> table("PlaybillModel", {
                                                         {"id", &M::id},
                                                         {"catid", &M::catid},
                                                         {"title", &M::title},
                                                         {"keywords", &M::keywords},
                                                         {"description", &M::description},
                                                         {"thumb", &M::thumb},
                                                         {"posids", &M::posids},
                                                         {"allow_comment", &M::allow_comment},
                                                         {"playdate", &M::playdate},
                                                         {"playdate2", &M::playdate2},
                                                         {"week", &M::week},
                                                     });
  return table;
}
template class ModelFields<PlaybillModel>;

void PlaybillModel::initWithDictionary(const Json& dictionary) {
  BaseModel::initWithDictionary(dictionary);
  if (!dictionary.is_object()) return;
  // A value that is not an array (a null, an object, a text) gives no programmes rather than a
  // list the day lists cannot read; elements that are not objects are skipped.
  if (auto it = dictionary.find("billcontent"); it != dictionary.end())
    billcontent = modelsFromArray<BillcontentModel>(*it);
}
