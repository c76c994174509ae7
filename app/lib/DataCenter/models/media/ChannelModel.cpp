#include "lib/DataCenter/models/media/ChannelModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"
#include "lib/DataCenter/models/media/TVProgramModel.h"

#include <utility>

const ModelFields<ChannelModel>& ChannelModel::fields() {
  using M = ChannelModel;
  static const ModelFields<M> table("ChannelModel",
                                    {{"catid", &M::catid}, {"catname", &M::catname}, {"full_path", &M::full_path}});
  return table;
}
template class ModelFields<ChannelModel>;

void ChannelModel::initWithDictionary(const Json& dictionary) {
  BaseModel::initWithDictionary(dictionary);
  children_.clear();
  unreadChildren_.clear();
  if (!dictionary.is_object()) return;
  if (auto it = dictionary.find("children"); it != dictionary.end() && it->is_array())
    children_ = modelsFromArray<TVProgramModel>(*it);
}

void ChannelModel::initWithDictionary(Json&& dictionary) {
  children_.clear();
  unreadChildren_.clear();
  if (!dictionary.is_object()) return;
  takeFields(std::move(dictionary), model_mapping::NullRule::Drop);
  if (auto it = dictionary.find("children"); it != dictionary.end() && it->is_array())
    children_ = modelsFromArray<TVProgramModel>(std::move(*it));
}

std::shared_ptr<ChannelModel> ChannelModel::read(foundation::JsonReader& reader) {
  auto model = std::make_shared<ChannelModel>();
  bool seen = false;
  const bool read = fields().read(*model, reader, [&](std::string_view name) {
    if (name != "children") return false;
    // The list given twice is left to the dictionary's mapping, which keeps the last.
    if (seen) reader.fail();
    seen = true;
    // Anything but an array gives no series, as in the mapping.
    if (reader.peek() != foundation::JsonReader::Kind::Array) return reader.skipValue();
    const size_t begin = reader.offset();
    size_t count = 0;
    reader.enterArray();
    while (reader.nextElement()) {
      if (reader.peek() == foundation::JsonReader::Kind::Object) ++count;
      reader.skipValue();
    }
    if (reader.failed()) return true;
    model->unreadChildren_.assign(reader.text().substr(begin, reader.offset() - begin));
    model->unreadCount_ = count;
    return true;
  });
  return read ? model : nullptr;
}

const std::vector<std::shared_ptr<TVProgramModel>>& ChannelModel::children() const {
  if (unreadChildren_.empty()) return children_;
  const std::string text = std::exchange(unreadChildren_, {});
  foundation::JsonReader reader(text);
  children_ = readModels<TVProgramModel>(reader);
  // A series whose reading stopped (a value that does not fit its field, a key given twice) is
  // read the tree's way, which writes the failure lines and makes the series as the mapping does.
  if (reader.failed()) {
    foundation::Result<Json> list = foundation::parseJson(text);
    children_ = list ? modelsFromArray<TVProgramModel>(std::move(*list)) : decltype(children_){};
  }
  return children_;
}
