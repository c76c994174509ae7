// The region picker: where it starts, how its wheels follow each other, what a confirm reports,
// and how the panel comes and goes.
#include "support/TempDir.h"
#include "support/UiSandbox.h"

#include "view/user/RwAreaPickerView.h"
#include "view/user/RwAreaTable.h"

#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

namespace area_picker_test {
namespace {

struct Choice {
  int reports = 0, closes = 0;
  std::string province, city, area;
  Json id;
};

class RecordingDelegate : public RwAreaPickerDelegate {
 public:
  void pickerDidChaneStatus(RwAreaPickerView&, const std::string& province, const std::string& city,
                            const std::string& area, const Json& districtid) override {
    ++choice.reports;
    choice.province = province;
    choice.city = city;
    choice.area = area;
    choice.id = districtid;
  }
  void pickerDidClose(RwAreaPickerView&) override { ++choice.closes; }
  Choice choice;
};

// Five provinces: P1 with cities written with text and number parent ids, P5 with a city without
// districts and a city with one.
const char* kSmallFile = R"([
  {"id": 1, "parent_id": 0, "area_name": "P1"},
  {"id": "2", "parent_id": "0", "area_name": "P2"},
  {"id": 3, "parent_id": 0, "area_name": "P3"},
  {"id": 4, "parent_id": 0, "area_name": "P4"},
  {"id": "5", "parent_id": 0, "area_name": "P5"},
  {"id": "101", "parent_id": "1", "area_name": "C101"},
  {"id": 102, "parent_id": 1, "area_name": "C102"},
  {"id": 10201, "parent_id": "102", "area_name": "D10201"},
  {"id": "10202", "parent_id": 102, "area_name": "D10202"},
  {"id": 10101, "parent_id": 101, "area_name": "D10101"},
  {"id": "501", "parent_id": 5, "area_name": "C501"},
  {"id": 502, "parent_id": "5", "area_name": "C502"},
  {"id": "50201", "parent_id": 502, "area_name": "D50201"},
  {"id": "x", "parent_id": 5, "area_name": "not an id"},
  {"id": 9, "parent_id": "five", "area_name": "not a parent"}
])";

class AreaPickerTest : public ::testing::Test {
 protected:
  void useSmallFile() {
    const std::string path = dir.file("areas.json");
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path, kSmallFile));
    RwAreaPickerView::setRegionTable(RwAreaTable::load(path));
  }
  std::shared_ptr<RwAreaPickerView> shownPanel() {
    auto panel = RwAreaPickerView::initWithStyle(1, &delegate);
    EXPECT_TRUE(panel);
    if (!panel) return nullptr;
    host = std::make_shared<ui::View>(sb.window->bounds());
    sb.window->addSubview(host);
    panel->showInView(host);
    sb.advance(RwAreaPickerView::kSlideDuration);
    return panel;
  }
  static std::vector<std::string> names(const std::vector<Json>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.value("area_name", ""));
    return out;
  }

  testing_support::UiSandbox sb;
  testing_support::TempDir dir;
  RecordingDelegate delegate;
  std::shared_ptr<ui::View> host;
};

TEST_F(AreaPickerTest, ChildrenAreFoundWhetherIdsAreNumbersOrTextsAndKeepTheirForm) {
  useSmallFile();
  auto panel = RwAreaPickerView::initWithStyle(1, &delegate);
  ASSERT_TRUE(panel);
  EXPECT_EQ(names(panel->getLevel(0)), (std::vector<std::string>{"P1", "P2", "P3", "P4", "P5"}));
  EXPECT_EQ(names(panel->getLevel(1)), (std::vector<std::string>{"C101", "C102"}));
  EXPECT_EQ(names(panel->getLevel(102)), (std::vector<std::string>{"D10201", "D10202"}));
  EXPECT_EQ(panel->getLevel(102)[1]["id"], Json("10202"));
  EXPECT_EQ(panel->getLevel(102)[0]["id"], Json(10201));
  // Entries whose ids are not numbers stay out of every list.
  EXPECT_EQ(names(panel->getLevel(5)), (std::vector<std::string>{"C501", "C502"}));
  // The plain per-query read gives the same lists.
  EXPECT_EQ(RwAreaTable::readChildren(dir.file("areas.json"), 5), panel->getLevel(5));
  EXPECT_TRUE(RwAreaTable::readChildren(dir.file("missing.json"), 0).empty());
}

TEST_F(AreaPickerTest, AFileOfFewerProvincesStartsOnItsLast) {
  useSmallFile();
  auto panel = shownPanel();
  ASSERT_TRUE(panel);
  auto& wheels = *panel->locatePicker();
  EXPECT_EQ(wheels.numberOfComponents(), 3);
  EXPECT_EQ(wheels.selectedRowInComponent(0), 4);
  EXPECT_EQ(names(panel->cities()), (std::vector<std::string>{"C501", "C502"}));
  // The first city has no districts: the district wheel is empty and a confirm reports the city.
  EXPECT_TRUE(panel->areas().empty());
  EXPECT_EQ(wheels.numberOfRowsInComponent(2), 0);
  panel->btnFinishTapping();
  EXPECT_EQ(delegate.choice.reports, 1);
  EXPECT_EQ(delegate.choice.province, "P5");
  EXPECT_EQ(delegate.choice.city, "C501");
  EXPECT_EQ(delegate.choice.area, "");
  EXPECT_EQ(delegate.choice.id, Json("501"));
}

TEST_F(AreaPickerTest, TheApplicationsFileStartsOnTheHomeProvince) {
  auto panel = shownPanel();
  ASSERT_TRUE(panel);
  ASSERT_GE(panel->provinces().size(), 34u);
  EXPECT_EQ(panel->locatePicker()->selectedRowInComponent(0), 22);
  EXPECT_EQ(panel->provinces()[22]["area_name"], "浙江省");
  EXPECT_EQ(panel->cities().front()["area_name"], "杭州市");
  EXPECT_EQ(panel->areas().front()["area_name"], "上城区");
  // The wheels show it, and a tap on a shown district turns the wheel to it.
  ASSERT_TRUE(sb.driver.tap("西湖区"));
  ASSERT_TRUE(sb.driver.tap("确定"));
  EXPECT_EQ(delegate.choice.province + delegate.choice.city + delegate.choice.area, "浙江省杭州市西湖区");
  EXPECT_EQ(delegate.choice.id.is_string() ? delegate.choice.id.get<std::string>() : delegate.choice.id.dump(),
            "330106");
}

TEST_F(AreaPickerTest, AChangedWheelPutsTheWheelsToItsRightBackToTheirFirstRows) {
  useSmallFile();
  auto panel = shownPanel();
  ASSERT_TRUE(panel);
  auto& wheels = *panel->locatePicker();
  // Province P1 (the wheel shows two rows either side: P3 first), its second city C102 and that
  // city's second district.
  ASSERT_TRUE(sb.driver.tap("P3"));
  ASSERT_TRUE(sb.driver.tap("P1"));
  EXPECT_EQ(names(panel->cities()), (std::vector<std::string>{"C101", "C102"}));
  EXPECT_EQ(names(panel->areas()), (std::vector<std::string>{"D10101"}));
  ASSERT_TRUE(sb.driver.tap("C102"));
  ASSERT_TRUE(sb.driver.tap("D10202"));
  EXPECT_EQ(wheels.selectedRowInComponent(2), 1);
  // Back to P5: its first city and no district, whatever rows were turned before.
  ASSERT_TRUE(sb.driver.tap("P3"));
  ASSERT_TRUE(sb.driver.tap("P5"));
  EXPECT_EQ(wheels.selectedRowInComponent(1), 0);
  EXPECT_EQ(wheels.selectedRowInComponent(2), -1);
  EXPECT_TRUE(panel->areas().empty());
  // P5's second city has a district; then P1 again: the district wheel starts at its first row.
  ASSERT_TRUE(sb.driver.tap("C502"));
  EXPECT_EQ(names(panel->areas()), (std::vector<std::string>{"D50201"}));
  ASSERT_TRUE(sb.driver.tap("P3"));
  ASSERT_TRUE(sb.driver.tap("P1"));
  EXPECT_EQ(wheels.selectedRowInComponent(1), 0);
  EXPECT_EQ(wheels.selectedRowInComponent(2), 0);
  panel->btnFinishTapping();
  EXPECT_EQ(delegate.choice.city, "C101");
  EXPECT_EQ(delegate.choice.area, "D10101");
  EXPECT_EQ(delegate.choice.id, Json(10101));
}

TEST_F(AreaPickerTest, ThePanelSlidesUpAndAwayAndThenTellsTheDelegate) {
  useSmallFile();
  auto panel = RwAreaPickerView::initWithStyle(1, &delegate);
  ASSERT_TRUE(panel);
  host = std::make_shared<ui::View>(sb.window->bounds());
  sb.window->addSubview(host);
  const double h = host->frame().height(), ph = panel->frame().height();
  panel->showInView(host);
  EXPECT_EQ(panel->parentView(), host);
  EXPECT_DOUBLE_EQ(panel->frame().y(), h - ph);
  panel->cancelPicker();
  EXPECT_DOUBLE_EQ(panel->frame().y(), h);
  EXPECT_EQ(delegate.choice.closes, 0);
  sb.advance(RwAreaPickerView::kSlideDuration);
  EXPECT_EQ(delegate.choice.closes, 1);
  EXPECT_FALSE(panel->superview());
  EXPECT_EQ(delegate.choice.reports, 0);
}

TEST_F(AreaPickerTest, ADelegateWithoutTheMethodsStillSeesThePanelGo) {
  useSmallFile();
  RwAreaPickerDelegate silent;
  auto panel = RwAreaPickerView::initWithStyle(1, &silent);
  ASSERT_TRUE(panel);
  host = std::make_shared<ui::View>(sb.window->bounds());
  sb.window->addSubview(host);
  panel->showInView(host);
  sb.advance(RwAreaPickerView::kSlideDuration);
  ASSERT_TRUE(sb.driver.tap("确定"));
  sb.advance(RwAreaPickerView::kSlideDuration);
  EXPECT_FALSE(panel->superview());
}

}  // namespace
}  // namespace area_picker_test
