/*
 * Maps the service's submission limits from JSON and turns three of them into values the editor
 * can rely on. The mapped members keep what was received; editorLimits() works on copies, checking
 * each limit alone and then the two title lengths against each other.
 */
#include "lib/DataCenter/models/upload/GetConfigModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<GetConfigModel>& GetConfigModel::fields() {
  using M = GetConfigModel;
  // Lengths, counts and sizes are 32-bit integers starting at 0, but `log_port` and the two
  // extension entries are texts. The key `artielc_author_num` must keep its spelling to match the
  // service.
  static const ModelFields<M> table("GetConfigModel", {
                                                          {"article_title_minlen", &M::article_title_minlen},
                                                          {"article_title_maxlen", &M::article_title_maxlen},
                                                          {"article_content_minlen", &M::article_content_minlen},
                                                          {"article_content_maxlen", &M::article_content_maxlen},
                                                          {"article_img_num", &M::article_img_num},
                                                          {"article_img_filesize", &M::article_img_filesize},
                                                          {"article_video_num", &M::article_video_num},
                                                          {"article_video_filesize", &M::article_video_filesize},
                                                          {"article_video_time", &M::article_video_time},
                                                          {"artielc_author_num", &M::artielc_author_num},
                                                          {"file_description_minlen", &M::file_description_minlen},
                                                          {"file_description_maxlen", &M::file_description_maxlen},
                                                          {"article_lock_interval", &M::article_lock_interval},
                                                          {"sys_time", &M::sys_time},
                                                          {"upload_img_ext", &M::upload_img_ext},
                                                          {"upload_video_ext", &M::upload_video_ext},
                                                          {"msg_repasswd", &M::msg_repasswd},
                                                          {"log_server", &M::log_server},
                                                          {"log_port", &M::log_port},
                                                      });
  return table;
}
template class ModelFields<GetConfigModel>;

// Whatever the configuration holds, the result keeps the image count within 1 to 100 and the title
// lengths within 1 <= least <= greatest <= 1000. It is worked out afresh at each call.
GetConfigModel::EditorLimits GetConfigModel::editorLimits() const {
  // Both ends are inclusive. For the picture count, 100 is kept, while 0 and 101 both become the
  // default 3.
  auto usable = [](int32_t value, int32_t sane, int32_t fallback) {
    return value >= 1 && value <= sane ? value : fallback;
  };
  // The values are matched to the struct by position: picture count, least title length, greatest
  // title length. Reordering the members of EditorLimits would mix them up without a compile
  // error.
  EditorLimits limits{usable(article_img_num, kSaneImageCount, kDefaultEditorLimits.imageCount),
                      usable(article_title_minlen, kSaneTitleLength, kDefaultEditorLimits.titleMinLength),
                      usable(article_title_maxlen, kSaneTitleLength, kDefaultEditorLimits.titleMaxLength)};
  // Two limits that pass alone can still clash, also when one is a default: a least length of 40
  // with no greatest length gives 40 and 30. Equal lengths are allowed.
  if (limits.titleMinLength > limits.titleMaxLength) {
    // Both are replaced together, because resetting one could leave the clash: with 4 and 2
    // received, a default least length of 5 would still exceed 2. The picture count is not
    // affected.
    limits.titleMinLength = kDefaultEditorLimits.titleMinLength;
    limits.titleMaxLength = kDefaultEditorLimits.titleMaxLength;
  }
  return limits;
}
