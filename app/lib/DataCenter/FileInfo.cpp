/*
 * Names two model fields for mapping and writes them back as a dictionary.
 */
#include "lib/DataCenter/FileInfo.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<FileInfo>& FileInfo::fields() {
  using M = FileInfo;
  static const ModelFields<M> table("FileInfo", {{"path", &M::path_}, {"url", &M::url_}});
  return table;
}
template class ModelFields<FileInfo>;

Json FileInfo::dictionary() const {
  // An unset field gets no key; with neither set the result is {}.
  Json out = Json::object();
  if (path_) out["path"] = *path_;
  if (url_) out["url"] = *url_;
  return out;
}
