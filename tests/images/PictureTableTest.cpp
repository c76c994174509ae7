// The application's pictures are drawn by the build from one table (tools/imagegen/pictures.txt).
// Every name the application's code looks up is in that table and resolves to a drawn file through
// the lookup the code uses; a missing picture shows its name in a test's picture and nothing in the
// application's; and the program's own screens ask for no picture nobody drew.
#include "lib/DataCenter/ConfigService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/render/Canvas.h"
#include "platform/ui/Image.h"
#include "program/RunTvapp.h"
#include "station/Station.h"
#include "support/ProgramHome.h"
#include "support/TempDir.h"
#include "view/common/EditionImages.h"
#include "view/user/UserCenterController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace picture_table_test {

namespace fs = std::filesystem;

fs::path sourceRoot() { return fs::path(__FILE__).parent_path().parent_path().parent_path(); }

std::string readAll(const fs::path& path) {
  std::string text;
  foundation::paths::readFile(path.string(), text);
  return text;
}

struct PictureTable {
  std::set<std::string> application, edition;
};

PictureTable readTable() {
  PictureTable table;
  std::istringstream in(readAll(sourceRoot() / "tools/imagegen/pictures.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    if (!(fields >> name) || name[0] == '#' || name == "edition") continue;
    if (name.rfind("edition/", 0) == 0)
      table.edition.insert(name.substr(8));
    else
      table.application.insert(name);
  }
  return table;
}

// The picture names the application's code asks for, wherever it writes them: the name literals
// on the lines that look a picture up by name (the named-image lookup, the edition bundle's images
// and files, and the share sheet's buttons that pass their picture name on); the named constants
// such a line looks up ("kCheckImage", "timingTableViewCell::kCheckImage"), read from where they
// are defined (the file itself, its header, or the named class's header); every ".png" literal
// anywhere, as a picture handed on through a helper or a table is still a picture; and numbered
// names built from a format in a file that looks pictures up, with their first number.
struct AskedFor {
  std::set<std::string> application, edition;
};

// "name%d.png" as its first picture, "name1.png"; a format of another kind is no name.
std::optional<std::string> pictureName(std::string name) {
  if (name == "png" || name == "bundle" || name.back() == '_' || name.back() == '/') return std::nullopt;
  if (auto percent = name.find('%'); percent != std::string::npos) {
    auto conversion = name.find('d', percent);
    if (conversion == std::string::npos) return std::nullopt;
    name.replace(percent, conversion - percent + 1, "1");
  }
  return name;
}

// The text constants a source file defines: `kName = "text"` (or `kName[] = "text"`).
std::map<std::string, std::vector<std::string>> constantsOf(const std::string& text) {
  std::map<std::string, std::vector<std::string>> out;
  static const std::regex definition("\\b(k[A-Z][A-Za-z0-9_]*)(?:\\[\\])?\\s*=\\s*\"([^\"]*)\"");
  for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it)
    out[(*it)[1]].push_back((*it)[2]);
  return out;
}

AskedFor namesAskedFor() {
  AskedFor asked;
  const fs::path app = sourceRoot() / "app";
  // Every source file's text, and the headers by their file name (a class's header is its name).
  std::map<fs::path, std::string> sources;
  std::map<std::string, fs::path> headers;
  for (const auto& entry : fs::recursive_directory_iterator(app)) {
    auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    sources[entry.path()] = readAll(entry.path());
    if (ext == ".h") headers[entry.path().stem().string()] = entry.path();
  }
  auto constantsIn = [&](const fs::path& file, const std::string& name) {
    std::vector<std::string> values;
    if (auto found = sources.find(file); found != sources.end()) {
      auto constants = constantsOf(found->second);
      if (auto c = constants.find(name); c != constants.end()) values = c->second;
    }
    return values;
  };

  const std::regex literal("\"([A-Za-z0-9_.@%-]+)\"");
  const std::regex constant("\\b(?:([A-Za-z_][A-Za-z0-9_]*)::)?(k[A-Z][A-Za-z0-9_]*)\\b");
  const std::regex pngLiteral("\"([A-Za-z0-9_.@%-]+\\.png)\"");
  for (const auto& [path, text] : sources) {
    const bool looksUp = text.find("Image::named(") != std::string::npos;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      const bool edition = line.find("getCurrentBundle") != std::string::npos ||
                           line.find("bundle->pathForResource(") != std::string::npos;
      const bool application =
          line.find("Image::named(") != std::string::npos || line.find("targetButton(") != std::string::npos;
      const bool format = looksUp && line.find("printf(") != std::string::npos;
      auto& into = edition ? asked.edition : asked.application;
      // A picture's file name is a picture wherever it is written.
      for (std::sregex_iterator it(line.begin(), line.end(), pngLiteral), end; it != end; ++it)
        if (auto name = pictureName((*it)[1])) into.insert(*name);
      if (!edition && !application && !format) continue;
      // An edition's page or document (a type other than a picture's) is not a picture.
      static const std::regex document("pathForResource\\(\"[^\"]+\", \"(?!png\")[A-Za-z]+\"\\)");
      if (edition && std::regex_search(line, document)) continue;
      for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it)
        if (auto name = pictureName((*it)[1])) into.insert(*name);
      if (format) continue;
      // Named constants: the class's header when the name says its class, else this file and its
      // header.
      for (std::sregex_iterator it(line.begin(), line.end(), constant), end; it != end; ++it) {
        const std::string owner = (*it)[1], name = (*it)[2];
        std::vector<fs::path> files;
        if (!owner.empty()) {
          if (auto header = headers.find(owner); header != headers.end()) files.push_back(header->second);
        } else {
          files = {path, fs::path(path).replace_extension(".h")};
        }
        for (const auto& file : files)
          for (const auto& value : constantsIn(file, name))
            if (auto picture = pictureName(value)) into.insert(*picture);
      }
    }
  }
  return asked;
}

TEST(PictureTableTest, EveryPictureTheApplicationAsksForIsInTheTableAndDrawn) {
  const PictureTable table = readTable();
  const AskedFor asked = namesAskedFor();
  // The collector finds the lookups it is meant to find.
  // The constant of a header and a picture written in a helper's argument as well.
  for (const char* known : {"navi_bg_64.png", "menu_toggle", "loadingquan", "share_weixin", "image_loading_1",
                            "timing_check.png", "video_capture_button", "bg_chat_me.png", "pub_more"})
    EXPECT_TRUE(asked.application.count(known)) << known;
  for (const char* known : {"loadingLogo", "news_bj_3", "share_icon_120"})
    EXPECT_TRUE(asked.edition.count(known)) << known;

  ui::Image::clearCache();
  for (const auto& name : asked.application) {
    EXPECT_TRUE(table.application.count(name)) << "the picture table lacks " << name;
    auto image = ui::Image::named(name);
    EXPECT_FALSE(image->isEmpty()) << name << " was not drawn";
    EXPECT_NE(image->path().find("@2x.png"), std::string::npos) << name << " " << image->path();
  }
  for (const auto& name : asked.edition) {
    EXPECT_TRUE(table.edition.count(name)) << "the picture table lacks the edition picture " << name;
    for (const char* bundle : {"velmora", "corlenn", "brissa", "tamsel", "oderwick", "fennrow", "quillam"})
      EXPECT_FALSE(ui::Image::named(std::string(bundle) + ".bundle/" + name)->isEmpty()) << bundle << "/" << name;
  }
}

// Each row of the user centre shows a picture of where it leads, as the person reads it: a gift
// for the prizes, a map marker for the addresses, a star for the favourites, a clock turning back
// for the history. The glyph each row's picture is drawn from, from the table.
TEST(PictureTableTest, EachUserCentreRowShowsAPictureOfWhereItLeads) {
  std::map<std::string, std::string> drawing;
  std::istringstream in(readAll(sourceRoot() / "tools/imagegen/pictures.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, kind, size, glyph;
    if (fields >> name >> kind >> size >> glyph && name[0] != '#') drawing[name] = glyph;
  }
  const std::map<std::string, std::string> meaning = {
      {"我的奖品", "f06b"},      // gift
      {"我的收货地址", "f041"},  // map marker
      {"我的随手拍", "f03d"},    // camera
      {"浏览历史", "f1da"},      // history
      {"我的收藏", "f005"},      // star
      {"关于我们", "f05a"},      // information
      {"系统设置", "f013"},      // cog
  };
  size_t rows = 0;
  for (const auto& section : UserCenterController::menuFor(1))
    for (const auto& row : section) {
      ASSERT_TRUE(meaning.count(row.title)) << row.title;
      EXPECT_EQ(drawing[row.image], meaning.at(row.title)) << row.title << " shows " << row.image;
      ++rows;
    }
  EXPECT_EQ(rows, meaning.size());
}

TEST(PictureTableTest, TheSubMenuPointerIsAWhiteTriangleUnderItsBox) {
  ui::Image::clearCache();
  auto pointer = ui::Image::named("pub_menu_point");
  ASSERT_FALSE(pointer->isEmpty());
  // Drawn at the size the pop-up shows it, 14 × 8 points: an oval squeezed into that box was what
  // a 6-point dot became.
  EXPECT_EQ(pointer->size(), (ui::Size{14, 8}));
  const int w = pointer->pixelWidth(), h = pointer->pixelHeight();
  const auto& rgba = pointer->rgba();
  auto alpha = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; };
  // The base runs along the whole top edge, the tip at the bottom middle; the bottom corners stay
  // clear, so the box's outline continues into the pointer.
  for (int x : {1, w / 2, w - 2}) EXPECT_GT(alpha(x, 0), 200) << x;
  EXPECT_GT(alpha(w / 2, h - 3), 200);
  EXPECT_EQ(alpha(1, h - 1), 0);
  EXPECT_EQ(alpha(w - 2, h - 1), 0);
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (rgba[i + 3] > 128) {
      ASSERT_GT(std::min({rgba[i], rgba[i + 1], rgba[i + 2]}), 230) << "light, not red, at " << i / 4;
    }
  }
}

TEST(PictureTableTest, TheEditionFileRuleFindsTheDrawnPictures) {
  // The welcome pages and the start-up background are read by the bundle's file rule: the "@2x"
  // file of the edition bundle at a scale-2 screen, the plain file for the share icon.
  auto& config = ConfigService::sharedInstance();
  for (const char* name :
       {"welcome_1.png", "welcome_4.png", "welcome_960_1.png", "adver_bg_2", "adver_bg_3", "uc_about"}) {
    auto image = EditionImages::getCurrentBundleFileImage(name, config);
    ASSERT_TRUE(image) << name;
    EXPECT_NE(image->path().find(std::string(name) + "@2x.png"), std::string::npos) << image->path();
    EXPECT_EQ(image->scale(), 2) << name;
  }
  auto welcome = EditionImages::getCurrentBundleFileImage("welcome_1.png", config);
  EXPECT_EQ(welcome->pixelWidth(), 750);
  EXPECT_EQ(welcome->pixelHeight(), 1334);
  auto bundle = config.getCurrentBundle();
  ASSERT_TRUE(bundle);
  auto share = bundle->pathForResource("share_icon_120", "png");
  ASSERT_TRUE(share);
  auto icon = ui::Image::withContentsOfFile(*share);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->pixelWidth(), 120);
}

TEST(PictureTableTest, AFolderATestChoseHoldsOnlyWhatWasPutThere) {
  testing_support::TempDir dir;
  const std::string saved = foundation::paths::resources();
  foundation::paths::setResources(dir.path());
  ui::Image::clearCache();
  EXPECT_TRUE(ui::Image::named("menu_toggle")->isEmpty());
  EXPECT_FALSE(EditionImages::getCurrentBundleFileImage("welcome_1.png"));
  foundation::paths::setResources(saved);
  ui::Image::clearCache();
  EXPECT_FALSE(ui::Image::named("menu_toggle")->isEmpty());
}

TEST(PictureTableTest, AMissingPictureIsLoggedOnceAndDrawnAsALabelledBoxOnlyInTests) {
  ui::Image::clearCache();
  foundation::log::ScopedCapture capture;
  auto missing = ui::Image::named("no_such_picture_anywhere");
  ui::Image::named("no_such_picture_anywhere");
  EXPECT_TRUE(missing->isEmpty());
  size_t lines = 0;
  for (const auto& line : capture.lines())
    lines += line.find("missing picture: no_such_picture_anywhere") != std::string::npos;
  EXPECT_EQ(lines, 1u);

  render::Canvas box(60, 30);
  box.drawImage(*missing, {0, 0, 60, 30});
  EXPECT_GT(box.pixelAtPointForTesting(30, 2).a, 0.9);  // the neutral box with the name
  render::Canvas blank(60, 30);
  blank.setShowsMissingImages(false);
  blank.drawImage(*missing, {0, 0, 60, 30});
  for (double x : {1.0, 30.0, 59.0}) EXPECT_EQ(blank.pixelAtPointForTesting(x, 15).a, 0) << x;
}

TEST(PictureTableTest, TheShellOverStartUpMainScreenAndSideMenuLogsNoMissingPicture) {
  testing_support::TempDir dir;
  station::Station station;
  station.setLogSink([](const std::string&) {});
  ASSERT_TRUE(station.start(0));
  // A home that has started before: the start-up view rather than the welcome pages.
  const std::string home = dir.file("home");
  ASSERT_TRUE(foundation::Bundle::selectEdition("VelMora"));
  ASSERT_TRUE(testing_support::prepareHomeRunBefore(home));
  const std::string startup = dir.file("startup.png"), menu = dir.file("menu.png");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("script.txt"),
                                                     "screenshot " + startup + "\n" + program_support::kPastTheAdvert +
                                                         "tap menu_toggle\nidle 60\nscreenshot " + menu + "\nquit\n"));
  ASSERT_EQ(program_support::runTvapp(
                {"--home", home, "--config-host", station.hostUrl("config"), "--script", dir.file("script.txt")}, {},
                dir.file("out.txt")),
            0);
  const std::string output = readAll(dir.file("out.txt"));
  EXPECT_NE(output.find("AdvertStartView"), std::string::npos) << output;
  EXPECT_NE(output.find("<LeftViewController>"), std::string::npos) << output;
  EXPECT_EQ(output.find("missing picture"), std::string::npos) << output;
  for (const auto& picture : {startup, menu}) EXPECT_GT(readAll(picture).size(), 1000u) << picture;
}

}  // namespace picture_table_test
