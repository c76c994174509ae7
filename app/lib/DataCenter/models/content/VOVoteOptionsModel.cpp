/*
 * Ties nine reply keys of a poll option to the members that receive them, in one table that
 * fields() hands out by reference.
 */
#include "lib/DataCenter/models/content/VOVoteOptionsModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<VOVoteOptionsModel>& VOVoteOptionsModel::fields() {
  using M = VOVoteOptionsModel;
  // Being a function-local static, the table is built on the first call and lives until the
  // program ends, so callers may keep the reference. Two members, _progress and count, are 32-bit
  // integers starting at 0; the others are texts.
  static const ModelFields<M> table("VOVoteOptionsModel", {
                                                              {"optionid", &M::optionid},
                                                              {"siteid", &M::siteid},
                                                              {"subjectid", &M::subjectid},
                                                              {"option", &M::option},
                                                              {"image", &M::image},
                                                              {"listorder", &M::listorder},
                                                              {"selected", &M::selected},
                                                              {"_progress", &M::_progress},
                                                              {"count", &M::count},
                                                          });
  return table;
}
template class ModelFields<VOVoteOptionsModel>;
