#include "view/upload/ShotRecords.h"

#include "platform/foundation/DateFormat.h"
#include "platform/ui/Font.h"

#include <cmath>
#include <cstdlib>

const ModelFields<ShotListModel>& ShotListModel::fields() {
  using M = ShotListModel;
  static const ModelFields<M> table(
      "ShotListModel",
      {{"list", &M::list}, {"total", &M::total}, {"size", &M::size}, {"nowpage", &M::nowpage}, {"pages", &M::pages}});
  return table;
}

const ModelFields<ShotListDetailModel>& ShotListDetailModel::fields() {
  using M = ShotListDetailModel;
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

const ModelFields<ShotFilesDetailModel>& ShotFilesDetailModel::fields() {
  using M = ShotFilesDetailModel;
  static const ModelFields<M> table("ShotFilesDetailModel", {{"filepath", &M::filepath},
                                                             {"status", &M::status},
                                                             {"filetype", &M::filetype},
                                                             {"description", &M::description},
                                                             {"filesize", &M::filesize},
                                                             {"fileurl", &M::fileurl},
                                                             {"imgurl", &M::imgurl}});
  return table;
}

const ModelFields<ShotDetailModel>& ShotDetailModel::fields() {
  using M = ShotDetailModel;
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

const ModelFields<RemoteFileInfo>& RemoteFileInfo::fields() {
  using M = RemoteFileInfo;
  static const ModelFields<M> table("RemoteFileInfo", {{"fileid", &M::fileid},
                                                       {"filetype", &M::filetype},
                                                       {"filesize", &M::filesize},
                                                       {"description", &M::description},
                                                       {"imgurl", &M::imgurl},
                                                       {"filepath", &M::filepath}});
  return table;
}

const ModelFields<ShotArticleCountModel>& ShotArticleCountModel::fields() {
  using M = ShotArticleCountModel;
  static const ModelFields<M> table("ShotArticleCountModel",
                                    {{"id", &M::article_user_count_id}, {"name", &M::name}, {"num", &M::num}});
  return table;
}

namespace shot_records {

std::optional<ReviewState> reviewState(const std::optional<std::string>& code) {
  if (code == "6") return ReviewState{1, "审核中", ui::Color::rgb255(0, 161, 221)};
  if (code == "7") return ReviewState{2, "已采用", ui::Color::rgb255(0, 182, 91)};
  if (code == "8") return ReviewState{3, "未采用", ui::Color::rgb255(227, 0, 0)};
  return std::nullopt;
}

bool hasMedia(const std::optional<std::string>& count) { return count.value_or(std::string()) != "0"; }

std::string submissionTime(const std::optional<std::string>& seconds) {
  if (!seconds || seconds->empty()) return {};
  char* end = nullptr;
  const double value = std::strtod(seconds->c_str(), &end);
  if (end == seconds->c_str() || !std::isfinite(value)) return {};
  return foundation::formatDate(value, "MM月dd日  HH:mm");
}

std::vector<std::shared_ptr<ShotFilesDetailModel>> filesOf(const ShotDetailModel& detail) {
  return modelsFromArray<ShotFilesDetailModel>(detail.files);
}

std::vector<std::shared_ptr<ShotListDetailModel>> rowsOf(const ShotListModel& page) {
  return modelsFromArray<ShotListDetailModel>(page.list);
}

double textHeight(const std::string& text, double fontSize, double width) {
  constexpr double kMaxHeight = 10000;
  const ui::Size size = ui::TextMeasurer::boundingSize(text, ui::Font::systemFont(fontSize), width, kMaxHeight);
  return std::ceil(static_cast<float>(size.height));
}

std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

}  // namespace shot_records
