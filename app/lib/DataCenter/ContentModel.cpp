/*
 * Builds a content record from a server dictionary in two passes. The field table first converts
 * and sets the flat fields; initWithDictionary then goes back to the same dictionary for the
 * comments, pictures, series and poll, and settles isTopic by a stricter rule of its own. The
 * passes treat absent keys differently when a model is filled again: a flat field keeps its
 * earlier value, while the nested lists and the poll start out empty each time.
 */
#include "lib/DataCenter/ContentModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

// The order of the entries matters to ModelFields::read, which marks the fields it has met in a
// 64-bit mask by their place here. The table is longer than that: "nickname" is the 65th entry,
// index 64, so a direct read stops when it meets that key or a later one, and the caller has to
// map the dictionary instead. apply() takes a dictionary and is the way initWithDictionary goes.
// New entries are best added at the end, as one put earlier pushes another field past the limit.
const ModelFields<ContentModel>& ContentModel::fields() {
  using M = ContentModel;
  // The nested lists and the poll are built after the mapping, so they are not in the table; the
  // flags the device sets are, as the server may send them too.
  static const ModelFields<M> table("ContentModel", {
                                                        {"description", &M::description},
                                                        {"id", &M::id},
                                                        {"catid", &M::catid},
                                                        {"_typeid", &M::_typeid},
                                                        {"contentid", &M::contentid},
                                                        {"catname", &M::catname},
                                                        {"title", &M::title},
                                                        {"style", &M::style},
                                                        {"thumb", &M::thumb},
                                                        {"keywords", &M::keywords},
                                                        {"keywords_str", &M::keywords_str},
                                                        {"keyword", &M::keyword},
                                                        {"posids", &M::posids},
                                                        {"url", &M::url},
                                                        {"listorder", &M::listorder},
                                                        {"status", &M::status},
                                                        {"sysadd", &M::sysadd},
                                                        {"islink", &M::islink},
                                                        {"username", &M::username},
                                                        {"adddate", &M::adddate},
                                                        {"inputtime", &M::inputtime},
                                                        {"updatetime", &M::updatetime},
                                                        {"content", &M::content},
                                                        {"videourl", &M::videourl},
                                                        {"audiourl", &M::audiourl},
                                                        {"nowtime", &M::nowtime},
                                                        {"seriestotal", &M::seriestotal},
                                                        {"TVChannel", &M::TVChannel},
                                                        {"contenttype", &M::contenttype},
                                                        {"switch_type", &M::switch_type},
                                                        {"switch_value_iphone", &M::switch_value_iphone},
                                                        {"full_path", &M::full_path},
                                                        {"videourl_low", &M::videourl_low},
                                                        {"is_weekaward", &M::is_weekaward},
                                                        {"copyfrom", &M::copyfrom},
                                                        {"relationList", &M::relationList},
                                                        {"allow_comment", &M::allow_comment},
                                                        {"isTopic", &M::isTopic},
                                                        {"fan_per", &M::fan_per},
                                                        {"zheng_per", &M::zheng_per},
                                                        {"ifinfavorite", &M::ifinfavorite},
                                                        {"relation", &M::relation},
                                                        {"isFromFavList", &M::isFromFavList},
                                                        {"voteid", &M::voteid},
                                                        {"is_ad", &M::is_ad},
                                                        {"zl_start_time", &M::zl_start_time},
                                                        {"zl_end_time", &M::zl_end_time},
                                                        {"thumb_mob", &M::thumb_mob},
                                                        {"android_url", &M::android_url},
                                                        {"ios_url", &M::ios_url},
                                                        {"page_url", &M::page_url},
                                                        {"playbillid", &M::playbillid},
                                                        {"page", &M::page},
                                                        {"series_type", &M::series_type},
                                                        {"isFromPush", &M::isFromPush},
                                                        {"isTop", &M::isTop},
                                                        {"callback", &M::callback},
                                                        {"ad_", &M::ad_},
                                                        {"create_time", &M::create_time},
                                                        {"image", &M::image},
                                                        {"width", &M::width},
                                                        {"height", &M::height},
                                                        {"ios_video", &M::ios_video},
                                                        {"video", &M::video},
                                                        {"nickname", &M::nickname},
                                                        {"redirect", &M::redirect},
                                                        {"avatar", &M::avatar},
                                                        {"child", &M::child},
                                                        {"timeing", &M::timeing},
                                                        {"time", &M::time},
                                                        {"comment_status", &M::comment_status},
                                                        {"liked", &M::liked},
                                                        {"like_count", &M::like_count},
                                                        {"islike", &M::islike},
                                                        {"isRelation", &M::isRelation},
                                                        {"isGuess", &M::isGuess},
                                                        {"isNOFullSC", &M::isNOFullSC},
                                                    });
  // Built on the first call and shared by every ContentModel afterwards; it holds member pointers,
  // not values, so one table serves all instances.
  return table;
}
// Compiles the table's mapping for this model here, once; it has to stay in a file that includes
// ModelFieldsMapping.h.
template class ModelFields<ContentModel>;

void ContentModel::initWithDictionary(const Json& dictionary) {
  // Has to run first: it sets isTopic by the general conversion, and the stricter rule below must
  // have the last word.
  BaseModel::initWithDictionary(dictionary);
  // Cleared before the object check, so a refill with something other than an object still drops
  // the old nested models.
  commentList.clear();
  pictureurls.clear();
  series_list.clear();
  voteInfo.reset();
  // Without this return, a value that is not an object would turn isTopic to false, though the
  // mapping leaves the flat fields untouched in that case.
  if (!dictionary.is_object()) return;
  // Only the text "1" marks a debate topic; whatever else came under the key, the flag is false.
  auto topic = dictionary.find("isTopic");
  // Replaces what the mapping made of the key. The number 1, the flag true and the text "true" all
  // end as false here, and so does a missing key, even if the flag was set before this call.
  isTopic = topic != dictionary.end() && topic->is_string() && topic->get_ref<const std::string&>() == "1";

  // Gives a pointer into the dictionary, so nothing is copied to look at a list; it is valid only
  // while the dictionary lives and is used at once below. A missing key, a null or a value of
  // another type gives a null pointer, and the list stays empty.
  auto list = [&](const char* key) -> const Json* {
    auto it = dictionary.find(key);
    return it != dictionary.end() && it->is_array() ? &*it : nullptr;
  };
  // The pointer is to const, so modelsFromArray copies what it keeps and the caller's dictionary
  // stays whole. Elements keep their order, and those that are not objects are passed over: an
  // object, a 5 and another object give two comments.
  if (const Json* comments = list("comment_recent_lists")) commentList = modelsFromArray<CommentModel>(*comments);
  if (const Json* pictures = list("pictureurls")) pictureurls = modelsFromArray<MUImageModel>(*pictures);
  if (const Json* series = list("series_list")) series_list = modelsFromArray<SeriesModel>(*series);
  // make() returns a model for whatever it is given, so the object check is what keeps voteInfo
  // none when the key holds a null, a text or a list. Code that tests voteInfo for the presence of
  // a poll relies on this.
  if (auto vote = dictionary.find("vote_info"); vote != dictionary.end() && vote->is_object())
    voteInfo = make<VoteInfoModel>(*vote);
}
