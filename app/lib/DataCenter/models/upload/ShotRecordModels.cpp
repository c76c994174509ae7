/*
 * Maps the submission service's replies from JSON: a page of submissions, its rows, a full
 * submission, file records and counts per state. Each type has its own static table and stands
 * alone, sharing only the base class. Nested data is not built into typed records here: the page
 * keeps its rows, and the full submission its authors and files, as raw JSON, so whoever reads
 * them has to take the extra step of making models from the elements.
 */
#include "lib/DataCenter/models/upload/ShotRecordModels.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<ShotListModel>& ShotListModel::fields() {
  using M = ShotListModel;
  // `list` stays raw JSON, so its kind must be checked before it is walked. The four paging
  // numbers are 64-bit and start at 0, which means a page that was never filled looks like an
  // empty result.
  static const ModelFields<M> table(
      "ShotListModel",
      {{"list", &M::list}, {"total", &M::total}, {"size", &M::size}, {"nowpage", &M::nowpage}, {"pages", &M::pages}});
  return table;
}
template class ModelFields<ShotListModel>;

const ModelFields<ShotListDetailModel>& ShotListDetailModel::fields() {
  using M = ShotListDetailModel;
  // Everything in a row is text, including the picture and video counts and the two times.
  // `article_img_num` is also a key of GetConfigModel, but there it is an integer limit, not the
  // count of one submission.
  static const ModelFields<M> table("ShotListDetailModel", {{"article_id", &M::article_id},
                                                            {"channel_id", &M::channel_id},
                                                            {"article_title", &M::article_title},
                                                            {"article_status", &M::article_status},
                                                            {"article_workflow", &M::article_workflow},
                                                            {"article_addtime", &M::article_addtime},
                                                            {"article_updatetime", &M::article_updatetime},
                                                            {"article_thumb", &M::article_thumb},
                                                            {"user_id", &M::user_id},
                                                            {"article_img_num", &M::article_img_num},
                                                            {"article_video_num", &M::article_video_num},
                                                            {"article_status_name", &M::article_status_name}});
  return table;
}
template class ModelFields<ShotListDetailModel>;

const ModelFields<ShotFilesDetailModel>& ShotFilesDetailModel::fields() {
  using M = ShotFilesDetailModel;
  // `filesize` and `filetype` are texts in this record, whereas RemoteFileInfo below holds the
  // same keys as integers. Code moving between the two types has to convert them.
  static const ModelFields<M> table("ShotFilesDetailModel", {{"filepath", &M::filepath},
                                                             {"status", &M::status},
                                                             {"filetype", &M::filetype},
                                                             {"description", &M::description},
                                                             {"filesize", &M::filesize},
                                                             {"fileurl", &M::fileurl},
                                                             {"imgurl", &M::imgurl}});
  return table;
}
template class ModelFields<ShotFilesDetailModel>;

const ModelFields<ShotDetailModel>& ShotDetailModel::fields() {
  using M = ShotDetailModel;
  // Every key of ShotListDetailModel appears here again, with the same type, but neither class
  // derives from the other. A change to a shared key therefore has to be made in both tables and
  // both classes. The author count is spelled `article_author_num` here, unlike the
  // `artielc_author_num` of the configuration.
  static const ModelFields<M> table("ShotDetailModel", {{"article_id", &M::article_id},
                                                        {"channel_id", &M::channel_id},
                                                        {"cms_content_id", &M::cms_content_id},
                                                        {"article_title", &M::article_title},
                                                        {"article_status", &M::article_status},
                                                        {"article_workflow", &M::article_workflow},
                                                        {"article_addtime", &M::article_addtime},
                                                        {"article_updatetime", &M::article_updatetime},
                                                        {"article_thumb", &M::article_thumb},
                                                        {"user_id", &M::user_id},
                                                        {"article_pub_ip", &M::article_pub_ip},
                                                        {"article_img_num", &M::article_img_num},
                                                        {"article_video_num", &M::article_video_num},
                                                        {"article_content", &M::article_content},
                                                        {"article_version", &M::article_version},
                                                        {"article_locktime", &M::article_locktime},
                                                        {"article_lockuser", &M::article_lockuser},
                                                        {"article_author_num", &M::article_author_num},
                                                        {"real_name", &M::real_name},
                                                        {"channel_name", &M::channel_name},
                                                        {"article_status_name", &M::article_status_name},
                                                        {"operating_user_id", &M::operating_user_id},
                                                        {"operating_real_name", &M::operating_real_name},
                                                        {"operating_message", &M::operating_message},
                                                        {"authors", &M::authors},
                                                        {"files", &M::files}});
  return table;
}
// The explicit instantiation puts the mapping code for this type into this source file, where
// ModelFieldsMapping.h is included; the model's header brings in only BaseModel.h. Each model here
// has its own such line.
template class ModelFields<ShotDetailModel>;

const ModelFields<RemoteFileInfo>& RemoteFileInfo::fields() {
  using M = RemoteFileInfo;
  // `filesize` is 64-bit because a 32-bit signed integer ends at 2147483647 bytes, just under 2
  // GiB, which a long video can pass. The id and type are 32-bit. There is no `status` or
  // `fileurl` here, unlike in ShotFilesDetailModel.
  static const ModelFields<M> table("RemoteFileInfo", {{"fileid", &M::fileid},
                                                       {"filetype", &M::filetype},
                                                       {"filesize", &M::filesize},
                                                       {"description", &M::description},
                                                       {"imgurl", &M::imgurl},
                                                       {"filepath", &M::filepath}});
  return table;
}
template class ModelFields<RemoteFileInfo>;

const ModelFields<ShotArticleCountModel>& ShotArticleCountModel::fields() {
  using M = ShotArticleCountModel;
  // This is the one table in the file where a key and its member differ in name. For {"id": 2,
  // "name": "Draft", "num": 5} the 2 goes to `article_user_count_id`; renaming the key to match
  // the member would leave it at 0.
  static const ModelFields<M> table("ShotArticleCountModel",
                                    {{"id", &M::article_user_count_id}, {"name", &M::name}, {"num", &M::num}});
  return table;
}
template class ModelFields<ShotArticleCountModel>;
