// The poll panel against the sample station's polls: the choice rules, the vote on the wire, the
// result bars and the height it reports to its host.
#include "article/ArticleFixture.h"

#include "lib/DataCenter/models/content/VDVoteDetailInfoModel.h"
#include "lib/DataCenter/models/content/VOVoteOptionsModel.h"
#include "view/common/VoteIsRadioButton.h"
#include "view/content/DidFinishVoteTableViewCell.h"
#include "view/content/VoteCustomView.h"
#include "view/content/WillVoteTableViewCell.h"

#include "platform/ui/ProgressHUD.h"

namespace article_test {
namespace {

class VotePanelTest : public ArticleWorld {
 protected:
  // The height callback is set before settle(), so the first height reported after loading is
  // caught as well. It writes into the fixture's `reported`.
  std::shared_ptr<VoteCustomView> panel(const std::string& subjectid) {
    auto p = VoteCustomView::initWithDic({{"stringId", "1"}, {"stringCatid", "2"}, {"subjectid", subjectid}},
                                         ui::Rect(0, 0, 320, NewsContentController::kVoteProvisionalHeight));
    p->tableViewDidLoadFinishWithBlock([this](double h) { reported.push_back(h); });
    sb.window->addSubview(p);
    settle();
    return p;
  }
  // Calls the selection handler directly instead of going through the touch driver, so a refused
  // choice shows the panel's own rule and not a blocked touch. The layout pass brings the cells up
  // to date before a test reads them.
  void tapRow(VoteCustomView& p, int64_t row) {
    p.tableViewDidSelectRowAtIndexPath(*p.voteTableView(), {0, row});
    sb.window->layoutIfNeeded();
  }
  // One string per option in row order, "1" for chosen and "0" for not chosen.
  static std::vector<std::string> chosen(const VoteCustomView& p) { return p.selectParaArray(); }
  static std::string hud() { return ui::ProgressHUD::shared().status(); }

  // Grows by one entry per report. Tests compare its size to see whether a new height came, and
  // its last entry for the current one.
  std::vector<double> reported;
};

TEST_F(VotePanelTest, SingleChoiceVoteThenResultBars) {
  auto p = panel("501");
  ASSERT_EQ(requests(kVoteShow).size(), 1u);
  EXPECT_EQ(sentParams(requests(kVoteShow)[0])["subjectid"], "501");
  ASSERT_EQ(p->infoArray().size(), 6u);
  ASSERT_FALSE(reported.empty()) << "the host learns the content height";
  EXPECT_DOUBLE_EQ(reported.back(), p->voteTableView()->contentSize().height);
  EXPECT_DOUBLE_EQ(p->voteTableView()->frame().height(), reported.back());
  EXPECT_TRUE(sb.driver.isShowing("此投票为单选"));

  // Nothing is chosen yet, so the commit has to stop in the panel: a hint appears and no vote
  // reaches the station.
  p->commitVote();
  EXPECT_EQ(hud(), VoteCustomView::kNothingChosenText);
  EXPECT_TRUE(requests(kVotePost).empty());

  tapRow(*p, 0);
  tapRow(*p, 0);
  EXPECT_EQ(chosen(*p), (std::vector<std::string>{"1", "0", "0", "0", "0", "0"})) << "the chosen row stays chosen";
  tapRow(*p, 1);
  EXPECT_EQ(chosen(*p), (std::vector<std::string>{"0", "1", "0", "0", "0", "0"}));
  // The cast gives null when the row has no cell or one of another class, hence the assertion
  // before the cell is used.
  auto* cell = dynamic_cast<WillVoteTableViewCell*>(p->voteTableView()->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->voteButton->accessibilityIdentifier(), "dx_on");

  ASSERT_TRUE(p->commitButton());
  // Taken before the tap, so the later comparison counts only heights reported because of the
  // vote.
  const size_t heightsBefore = reported.size();
  ASSERT_TRUE(sb.driver.tap(p->commitButton().get()));
  settle();
  auto posts = requests(kVotePost);
  ASSERT_EQ(posts.size(), 1u);
  // Row 1 goes out as option id 5012, not as its row number. Even a single choice travels as an
  // array.
  EXPECT_EQ(posts[0].params["radio"], (Json::array({"5012"})));
  EXPECT_EQ(posts[0].params["subjectid"], "501");
  EXPECT_FALSE(foundation::jsonString(posts[0].params, "uuid").empty());
  EXPECT_EQ(requests(kVoteShow).size(), 2u) << "the panel redraws in its voted state";
  EXPECT_EQ(requests(kVoteResult).size(), 1u);
  ASSERT_TRUE(p->voteDetailModel());
  EXPECT_EQ(p->voteDetailModel()->voted, 1);
  EXPECT_TRUE(sb.driver.isShowing("你已投过票"));
  EXPECT_GT(reported.size(), heightsBefore) << "a new height after the redraw";
  // Result rows: the share in per cent, the bar (320 - 117) x share, the palette by row.
  int32_t total = 0;
  for (const auto& o : p->infoArray()) total += o->count;
  EXPECT_EQ(total, 321);
  // Row 5 is there for the palette's wrap: 5 % 4 = 1, the second colour. The table is scrolled
  // first, because a row outside the visible part may have no cell to read.
  for (int64_t row : {0, 5}) {
    p->voteTableView()->scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
    sb.window->layoutIfNeeded();
    auto* result = dynamic_cast<DidFinishVoteTableViewCell*>(p->voteTableView()->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(result) << row;
    const auto& option = *p->infoArray()[static_cast<size_t>(row)];
    EXPECT_EQ(result->scaleLabel->text(), std::to_string(option._progress) + "%");
    // The integer product is divided by 100.0, so half points survive: 203 * 50 / 100.0 = 101.5,
    // the value barWidth(320, 50) must give too.
    EXPECT_DOUBLE_EQ(result->colorLabelWidth, (320 - 117) * option._progress / 100.0);
    EXPECT_EQ(result->colorLabel->backgroundColor(), VoteCustomView::palette()[static_cast<size_t>(row % 4)]);
  }
  EXPECT_DOUBLE_EQ(DidFinishVoteTableViewCell::barWidth(320, 50), 101.5);
  // Passes both when the button is gone and when it still exists but is in no window.
  EXPECT_FALSE(p->commitButton() && p->commitButton()->window()) << "no submit button once voted";

  // A second vote of the same device is refused by the station, and the panel says so.
  p->setVoteParaWithTag(0);
  // Calls the commit directly, as the voted panel has no button in the window to tap.
  p->commitVote();
  settle();
  ASSERT_TRUE(sb.driver.alert());
}

TEST_F(VotePanelTest, MultipleChoiceLimits) {
  auto p = panel("502");
  ASSERT_EQ(p->infoArray().size(), 4u);
  EXPECT_TRUE(sb.driver.isShowing("此投票为多选,最多选择2项"));
  // One choice is below this poll's minimum of two, so the commit shows a hint and sends nothing.
  tapRow(*p, 0);
  p->commitVote();
  EXPECT_EQ(hud(), "最少选择2项");
  EXPECT_TRUE(requests(kVotePost).empty());
  tapRow(*p, 2);
  // This would be a third choice. It is refused and rows 0 and 2 stay chosen; the new tap does not
  // push out an older choice.
  tapRow(*p, 3);
  EXPECT_EQ(hud(), "最多选择2项");
  EXPECT_EQ(chosen(*p), (std::vector<std::string>{"1", "0", "1", "0"}));
  auto* cell = dynamic_cast<WillVoteTableViewCell*>(p->voteTableView()->cellForRowAtIndexPath({0, 2}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->voteButton->accessibilityIdentifier(), "duox_on");
  // Unlike in a single choice poll, a second tap clears the row. The count falls from two to one,
  // which makes room for row 1, so rows 1 and 2 are sent as 5022 and 5023.
  tapRow(*p, 0);
  EXPECT_EQ(chosen(*p), (std::vector<std::string>{"0", "0", "1", "0"})) << "a chosen row is let go";
  tapRow(*p, 1);
  p->commitVote();
  settle();
  auto posts = requests(kVotePost);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].params["radio"], (Json::array({"5022", "5023"})));
  EXPECT_EQ(ui::ProgressHUD::shared().history().back().status, VoteCustomView::kThanksText);
  // Results hidden: the rows show the reader's own choices, without shares.
  EXPECT_TRUE(requests(kVoteResult).empty());
  // The voted rows keep the cell class used for choosing, where poll 501 switched to
  // DidFinishVoteTableViewCell.
  auto* mine = dynamic_cast<WillVoteTableViewCell*>(p->voteTableView()->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->voteButton->accessibilityIdentifier(), "duox_on");
  auto* other = dynamic_cast<WillVoteTableViewCell*>(p->voteTableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->voteButton->accessibilityIdentifier(), "duox_off");
}

TEST_F(VotePanelTest, ClosedPollAndMissingPolls) {
  auto closed = panel("503");
  // A closed poll keeps its button but greys it and turns off touches. The row tap below reaches
  // the handler all the same and must change nothing.
  ASSERT_TRUE(closed->commitButton());
  EXPECT_FALSE(closed->commitButton()->isUserInteractionEnabled());
  EXPECT_EQ(closed->commitButton()->backgroundColor(), ui::Color::rgb255(191, 190, 191));
  tapRow(*closed, 0);
  EXPECT_EQ(chosen(*closed), (std::vector<std::string>{"0", "0"}));

  // The closed panel has already sent a request and reported a height; without clearing both, the
  // empty checks below would fail.
  station().clearRequestLog();
  reported.clear();
  // A subjectid of "0" counts as no poll: no request, no options and no height.
  auto none = panel("0");
  EXPECT_TRUE(requests(kVoteShow).empty());
  EXPECT_TRUE(none->infoArray().empty());
  EXPECT_TRUE(reported.empty());

  // A missing key is not treated like "0": the request does go out, without the parameter, and
  // ends in the error display. The count of one relies on the "0" panel having sent nothing.
  auto unknown = VoteCustomView::initWithDic({{"stringId", "1"}}, ui::Rect(0, 0, 320, 1000));
  settle();
  ASSERT_EQ(requests(kVoteShow).size(), 1u);
  EXPECT_FALSE(requests(kVoteShow)[0].params.contains("subjectid"));
  EXPECT_EQ(ui::ProgressHUD::shared().display(), ui::ProgressHUD::Display::Error);
}

TEST_F(VotePanelTest, PollWithoutOptionsReportsItsHeaderAndFooter) {
  std::string text;
  foundation::paths::readFile(data.file("votes.json"), text);
  // If the file cannot be parsed, an empty object takes its place, and poll 599 is still added.
  // The file is written before the panel is created, so the poll is there when the panel asks for
  // it.
  Json polls = foundation::parseJson(text).value_or(Json::object());
  polls["599"] = {
      {"subjectid", "599"}, {"subject", "空投票"}, {"ismultiple", "0"}, {"status", 1}, {"options", Json::array()}};
  foundation::paths::writeFileAtomically(data.file("votes.json"), polls.dump());
  auto p = panel("599");
  // Exactly one report, made although there are no rows; the height is then just header plus
  // footer.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_DOUBLE_EQ(reported[0], p->willVoteHeaderHeight() + VoteCustomView::kFooterHeight);
}

TEST(VoteRadioButtonTest, ModesShowTheirLook) {
  auto button = std::make_shared<VoteIsRadioButton>();
  // One button goes through the whole table, so each type has to replace the picture left by the
  // one before.
  VoteIsRadioButton& b = *button;
  struct Case {
    int32_t type;
    const char* picture;
  };
  for (auto c : std::initializer_list<Case>{{1, "vote_xxicon_selected.png"},
                                            {2, "vote_xxicon_default.png"},
                                            {3, "vote_xxicon_danxuan_selected.png"},
                                            {7, "vote_xxicon_danxuan_default.png"}}) {
    b.setVoteBtnType(c.type);
    ASSERT_TRUE(b.imageForState(ui::ControlStateNormal)) << c.type;
    EXPECT_EQ(b.imageForState(ui::ControlStateNormal)->name(), c.picture);
  }
  // This setter is checked by title, not picture. Going from 2 back to 0 must replace the earlier
  // title; a missing title reads as "" and fails the comparison.
  b.setReviewProcessBtnType(2);
  EXPECT_EQ(b.titleForState(ui::ControlStateNormal).value_or(""), "已采用");
  b.setReviewProcessBtnType(0);
  EXPECT_EQ(b.titleForState(ui::ControlStateNormal).value_or(""), "未采用");
}

// `template` is a C++ keyword and cannot name a field, so the model maps that key to another one.
// The strings "1" and "50" also have to arrive as numbers.
TEST(VoteModelsTest, DetailKeepsTheTemplateUnderItsOwnName) {
  auto detail =
      BaseModel::make<VDVoteDetailInfoModel>({{"template", "vote_tp"},
                                              {"voted", "1"},
                                              {"status", 1},
                                              {"options", Json::array({{{"optionid", "9"}, {"_progress", "50"}}})}});
  EXPECT_EQ(detail->templateprctise.value_or(""), "vote_tp");
  EXPECT_EQ(detail->voted, 1);
  // The detail model holds its options as raw JSON; turning them into option models is a separate
  // step.
  auto options = modelsFromArray<VOVoteOptionsModel>(detail->options);
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0]->_progress, 50);
}

}  // namespace
}  // namespace article_test
