#include "lib/DataCenter/models/media/ChannelModel.h"

#include "lib/DataCenter/models/media/TVProgramModel.h"

const ModelFields<ChannelModel>& ChannelModel::fields() {
  using M = ChannelModel;
  static const ModelFields<M> table("ChannelModel",
                                    {{"catid", &M::catid}, {"catname", &M::catname}, {"full_path", &M::full_path}});
  return table;
}

void ChannelModel::initWithDictionary(const Json& dictionary) {
  BaseModel::initWithDictionary(dictionary);
  children.clear();
  if (!dictionary.is_object()) return;
  if (auto it = dictionary.find("children"); it != dictionary.end() && it->is_array())
    children = modelsFromArray<TVProgramModel>(*it);
}

void ChannelModel::initWithDictionary(Json&& dictionary) {
  children.clear();
  if (!dictionary.is_object()) return;
  takeFields(std::move(dictionary), model_mapping::NullRule::Drop);
  if (auto it = dictionary.find("children"); it != dictionary.end() && it->is_array())
    children = modelsFromArray<TVProgramModel>(std::move(*it));
}

std::shared_ptr<ChannelModel> ChannelModel::read(foundation::JsonReader& reader) {
  return readModelWithList(reader, "children", &ChannelModel::children);
}
