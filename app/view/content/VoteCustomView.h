#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ResponseModel;
class VDVoteDetailInfoModel;
class VOVoteOptionsModel;

// One server poll inside an article: a header with the poll's title, description and choice hint,
// one row per option and a submit button; once the reader has voted, the result bars (or, where
// the poll hides its results, the reader's own choices). It fetches the poll, the result and the
// vote itself and tells its host how tall its content is.
class VoteCustomView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kShowAction = "mob.php?m=mobile&c=vote&a=show&_version=v2";
  static constexpr const char* kResultAction = "mob.php?m=mobile&c=vote&a=result&_version=v2";
  static constexpr const char* kPostAction = "mob.php?m=mobile&c=vote&a=post&_version=v2";
  static constexpr double kFooterHeight = 70;
  static constexpr int64_t kCommitTag = 100;
  static constexpr const char* kThanksText = "感谢您的参与";
  static constexpr const char* kNothingChosenText = "请选好再试";

  using HeightBlock = std::function<void(double contentHeight)>;
  using ButtonBlock = std::function<void(int32_t tag)>;

  // The panel for the host's dictionary ("subjectid" the poll id); it asks for the poll at once
  // unless the id is "0".
  static std::shared_ptr<VoteCustomView> initWithDic(const Json& dic, const ui::Rect& frame);
  VoteCustomView() = default;
  ~VoteCustomView() override;

  // The header's height for a poll's texts on a screen width.
  static double headerHeight(const std::string& subject, const std::string& description, double screenWidth);
  // The height of a text in the system font of the size, wrapped to the width, rounded up.
  static double getTextHeight(const std::string& text, double fontSize, double width);
  // The result palette, by row modulo its size.
  static const std::vector<ui::Color>& palette();

  void tableViewDidLoadFinishWithBlock(HeightBlock block) { loadFinishClickBlock = std::move(block); }
  void doSomethingArterSelectLoction(ButtonBlock block) { setButtonClick = std::move(block); }
  HeightBlock loadFinishClickBlock;
  ButtonBlock setButtonClick;

  const Json& dataDic() const { return dataDic_; }
  const std::shared_ptr<VDVoteDetailInfoModel>& voteDetailModel() const { return voteDetailModel_; }
  const std::vector<std::shared_ptr<VOVoteOptionsModel>>& infoArray() const { return infoArray_; }
  const std::vector<std::string>& selectParaArray() const { return selectParaArray_; }
  double willVoteHeaderHeight() const { return willVoteHeaderHeight_; }
  double didVoteHeaderHeight() const { return didVoteHeaderHeight_; }
  double willVoteFooterHeight() const { return willVoteFooterHeight_; }
  const std::shared_ptr<ui::TableView>& voteTableView() const { return voteTableView_; }
  const std::shared_ptr<ui::Button>& commitButton() const { return commitButton_; }

  void loadData();
  void checkVoteResult();
  void commitVote();
  void setVoteParaWithTag(int32_t row);
  std::shared_ptr<ui::View> creatTableViewHeaderView();
  std::shared_ptr<ui::View> creatTableViewFooterView();
  void commitTapped(ui::Control* sender);

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t section) override;
  double tableViewHeightForFooterInSection(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView&, int64_t section) override;
  void tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  void setUp(const Json& dic, const ui::Rect& frame);
  void onShow(const ResponseModel& reply);
  void onResult(const ResponseModel& reply);
  void onPosted(const ResponseModel& reply);
  void takeDetail(const Json& data);
  void reportHeight();
  bool hasVoted() const;
  bool isMultiple() const;
  std::string hintText() const;

  Json dataDic_ = Json::object();
  std::shared_ptr<VDVoteDetailInfoModel> voteDetailModel_;
  std::vector<std::shared_ptr<VOVoteOptionsModel>> infoArray_;
  std::vector<std::string> selectParaArray_;
  double didVoteHeaderHeight_ = 0, willVoteHeaderHeight_ = 0, willVoteFooterHeight_ = kFooterHeight;
  bool isDidResetTableViewHeight_ = false;
  std::shared_ptr<ui::TableView> voteTableView_;
  std::shared_ptr<ui::Button> commitButton_;
};
