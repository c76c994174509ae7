/*
 * Maps a channel's content record from a reply and then lets a chosen programme set its replay
 * window. The table covers what the reply can fill, including a start_time and end_time of its
 * own. applyProgramme overwrites those two and also stores the programme and its day, which no
 * table entry touches. It therefore belongs after the mapping, since a later mapping could put the
 * reply's times back.
 */
#include "lib/DataCenter/models/media/ReplayModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<ReplayModel>& ReplayModel::fields() {
  using M = ReplayModel;
  // The key "template" goes to _template because template is a reserved word in C++. Here id is a
  // 64-bit integer, although LiveModel and PlaybillModel keep theirs as text, and keywords stays
  // raw JSON beside the text keywords_str.
  static const ModelFields<M> table("ReplayModel", {
                                                       {"id", &M::id},
                                                       {"catid", &M::catid},
                                                       {"description", &M::description},
                                                       {"title", &M::title},
                                                       {"content", &M::content},
                                                       {"ios_url", &M::ios_url},
                                                       {"android_url", &M::android_url},
                                                       {"hf_url", &M::hf_url},
                                                       {"url", &M::url},
                                                       {"page_url", &M::page_url},
                                                       {"thumb", &M::thumb},
                                                       {"thumb_mob", &M::thumb_mob},
                                                       {"playbillid", &M::playbillid},
                                                       {"full_path", &M::full_path},
                                                       {"template", &M::_template},
                                                       {"template_wap", &M::template_wap},
                                                       {"keywords", &M::keywords},
                                                       {"keywords_str", &M::keywords_str},
                                                       {"islink", &M::islink},
                                                       {"listorder", &M::listorder},
                                                       {"status", &M::status},
                                                       {"relation", &M::relation},
                                                       {"tvorfm", &M::tvorfm},
                                                       {"username", &M::username},
                                                       {"allow_comment", &M::allow_comment},
                                                       {"inputtime", &M::inputtime},
                                                       {"updatetime", &M::updatetime},
                                                       {"ifinfavorite", &M::ifinfavorite},
                                                       {"timeout", &M::timeout},
                                                       {"start_time", &M::start_time},
                                                       {"end_time", &M::end_time},
                                                   });
  return table;
}
template class ModelFields<ReplayModel>;

void ReplayModel::applyProgramme(const std::shared_ptr<BillcontentModel>& programme,
                                 const std::shared_ptr<PlaybillModel>& day) {
  // Returning before any assignment keeps the window and the two stored pointers in step: an
  // earlier choice stays whole.
  if (!programme) return;
  // The times are copied, so a programme running 1000 to 1900 gives that window whatever the reply
  // held, and later changes to the programme object do not move it.
  start_time = programme->start_time;
  end_time = programme->end_time;
  // The day is stored unchecked, so a null day clears an earlier one; readers must test it.
  playbillModel = day;
  billcontentModel = programme;
}
