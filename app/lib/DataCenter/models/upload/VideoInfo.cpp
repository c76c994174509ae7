/*
 * Ties three key names to a recording's private members through one table, built on the first
 * call.
 */
#include "lib/DataCenter/models/upload/VideoInfo.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<VideoInfo>& VideoInfo::fields() {
  using M = VideoInfo;
  static const ModelFields<M> table(
      "VideoInfo", {{"videoPath", &M::videoPath_}, {"videoImagePath", &M::videoImagePath_}, {"size", &M::size_}});
  return table;
}
template class ModelFields<VideoInfo>;
