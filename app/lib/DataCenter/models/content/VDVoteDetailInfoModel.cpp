/*
 * Holds the field table of the vote detail model, pairing each reply key with the member that
 * belongs to it. The code has no parsing of its own: fields() hands the finished table to its
 * caller.
 */
#include "lib/DataCenter/models/content/VDVoteDetailInfoModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

// The table is a function-local static, built on the first call and shared by every later one, so
// the returned reference stays valid and no model object carries a copy. The entries are pointers
// to members and need no instance to exist. Each pointer also carries the member's declared type,
// so a type is changed in the header, not here.
const ModelFields<VDVoteDetailInfoModel>& VDVoteDetailInfoModel::fields() {
  using M = VDVoteDetailInfoModel;
  // A key is a string the compiler cannot check against the member beside it, so a misspelt one
  // still builds. Keys and members share their names except for "template", which is a reserved
  // word in C++ and therefore goes to templateprctise.
  static const ModelFields<M> table("VDVoteDetailInfoModel", {
                                                                 {"subjectid", &M::subjectid},
                                                                 {"siteid", &M::siteid},
                                                                 {"credit", &M::credit},
                                                                 {"addtime", &M::addtime},
                                                                 {"interval", &M::interval},
                                                                 {"enabled", &M::enabled},
                                                                 {"listorder", &M::listorder},
                                                                 {"allowguest", &M::allowguest},
                                                                 {"optionnumber", &M::optionnumber},
                                                                 {"votenumber", &M::votenumber},
                                                                 {"ischeckbox", &M::ischeckbox},
                                                                 {"fromdata", &M::fromdata},
                                                                 {"todata", &M::todata},
                                                                 {"template", &M::templateprctise},
                                                                 {"subject", &M::subject},
                                                                 {"description", &M::description},
                                                                 {"ismultiple", &M::ismultiple},
                                                                 {"maxval", &M::maxval},
                                                                 {"minval", &M::minval},
                                                                 {"allowview", &M::allowview},
                                                                 {"status", &M::status},
                                                                 {"voted", &M::voted},
                                                                 {"total", &M::total},
                                                                 {"votes", &M::votes},
                                                                 {"options", &M::options},
                                                             });
  return table;
}
// Explicit instantiation generates the table class's members for this model in this source file.
template class ModelFields<VDVoteDetailInfoModel>;
