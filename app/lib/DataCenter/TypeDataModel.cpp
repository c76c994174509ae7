/*
 * Ties each JSON key of a menu or channel target to the text member that holds its value. The
 * shared base code gets at the members through this table, so the class needs no parsing code of
 * its own. A member added to the class also needs a row here, since nothing in this file derives
 * the list from the header.
 */
#include "lib/DataCenter/TypeDataModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<TypeDataModel>& TypeDataModel::fields() {
  using M = TypeDataModel;
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers; the language makes this first construction safe across threads.
  static const ModelFields<M> table("TypeDataModel", {
                                                         {"type_id", &M::type_id},
                                                         {"login", &M::login},
                                                         {"auth", &M::auth},
                                                         {"check", &M::check},
                                                         {"catid", &M::catid},
                                                         {"id", &M::id},
                                                         {"fa_id", &M::fa_id},
                                                         {"roomid", &M::roomid},
                                                         {"banner_catid", &M::banner_catid},
                                                         {"center_ad_catid", &M::center_ad_catid},
                                                         {"vod_catlist_catid", &M::vod_catlist_catid},
                                                         {"vod_banner_catid", &M::vod_banner_catid},
                                                         {"vod_more_catid", &M::vod_more_catid},
                                                         {"live_catid", &M::live_catid},
                                                         {"target", &M::target},
                                                         {"url", &M::url},
                                                         {"ios_url", &M::ios_url},
                                                         {"number", &M::number},
                                                     });
  return table;
}
// Explicit instantiation: the template's member functions for this model are compiled into this
// source file.
template class ModelFields<TypeDataModel>;
