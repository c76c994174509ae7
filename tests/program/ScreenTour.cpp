#include "program/ScreenTour.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <unordered_map>

namespace screen_tour {

namespace {

// The device tvapp runs as draws 375 points across.
constexpr double kScreenWidthPoints = 375;
// Black areas are found on a grid of square cells of this many points; a cell is black when nearly
// all its pixels are pure black, and an area is large from this many joined cells on (about 55 × 55
// points: more than the glyphs of a heading, less than the black below a short table).
constexpr double kCellPoints = 8;
constexpr double kBlackCellShare = 0.9;
constexpr size_t kLargeBlackCells = 48;
// A text of at most this many characters that ends in an ellipsis counts as cut.
constexpr size_t kShortText = 20;
// A blank screen: below the bars (the status and navigation bars and a line under them), all but
// this share of the pixels are one colour.
constexpr double kBarsPoints = 72;
constexpr double kBlankOtherShare = 0.003;

// What the shell answers when a command of the tour found nothing to act on.
constexpr const char* kStepMessages[] = {"tap: ",
                                         "hold: ",
                                         "open: ",
                                         "push: ",
                                         "back: ",
                                         "type: ",
                                         "return: ",
                                         "pan: ",
                                         "swipe: ",
                                         "wait: ",
                                         "pick: ",
                                         "screenshot: could not",
                                         "screenshot: this build",
                                         "unknown command"};

bool isPureBlack(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255; }

std::string afterText(const std::string& line, const std::string& marker) {
  auto at = line.find(marker);
  return at == std::string::npos ? std::string() : line.substr(at + marker.size());
}

// The stop whose picture a path names: its file name without ".png".
std::string stopOfPicture(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  if (foundation::endsWith(name, ".png")) name.resize(name.size() - 4);
  return name;
}

}  // namespace

std::string tourScript(const std::vector<Stop>& stops, const std::string& pictureFolder, double settleSeconds) {
  std::string script = program_support::kPastTheAdvert;
  char settle[32];
  std::snprintf(settle, sizeof settle, "idle %.2f\n", settleSeconds);
  for (const auto& stop : stops) {
    script += "# stop " + stop.name + "\n" + stop.steps;
    if (!stop.steps.empty() && stop.steps.back() != '\n') script += "\n";
    if (stop.settle) script += settle;
    script += "screenshot " + pictureFolder + "/" + stop.name + ".png\ncheck\n" + stop.leave;
    if (!stop.leave.empty() && stop.leave.back() != '\n') script += "\n";
  }
  return script + "quit\n";
}

std::vector<ui::Rect> blackAreas(const std::vector<uint8_t>& rgba, int pixelWidth, int pixelHeight, double scale,
                                 const std::vector<ui::Rect>& pictures, const std::vector<ui::Rect>& videos) {
  std::vector<ui::Rect> exempt = pictures;
  exempt.insert(exempt.end(), videos.begin(), videos.end());
  const int cell = std::max(1, static_cast<int>(kCellPoints * scale));
  const int columns = pixelWidth / cell, rows = pixelHeight / cell;
  std::vector<char> black(static_cast<size_t>(columns) * rows, 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const ui::Point centre{(c + 0.5) * kCellPoints, (r + 0.5) * kCellPoints};
      if (std::any_of(exempt.begin(), exempt.end(), [&](const ui::Rect& e) { return e.contains(centre); })) continue;
      int dark = 0;
      for (int y = r * cell; y < (r + 1) * cell; ++y)
        for (int x = c * cell; x < (c + 1) * cell; ++x)
          dark += isPureBlack(&rgba[(static_cast<size_t>(y) * pixelWidth + x) * 4]);
      black[static_cast<size_t>(r) * columns + c] = dark >= kBlackCellShare * cell * cell;
    }
  // Joined black cells (sideways and up and down), each group with its bounding box.
  std::vector<ui::Rect> areas;
  std::vector<char> seen(black.size(), 0);
  for (size_t start = 0; start < black.size(); ++start) {
    if (!black[start] || seen[start]) continue;
    std::vector<size_t> todo{start};
    seen[start] = 1;
    size_t count = 0;
    int minC = columns, minR = rows, maxC = 0, maxR = 0;
    while (!todo.empty()) {
      size_t at = todo.back();
      todo.pop_back();
      ++count;
      const int r = static_cast<int>(at / columns), c = static_cast<int>(at % columns);
      minC = std::min(minC, c), maxC = std::max(maxC, c), minR = std::min(minR, r), maxR = std::max(maxR, r);
      const int next[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
      for (const auto& [nr, nc] : next) {
        if (nr < 0 || nc < 0 || nr >= rows || nc >= columns) continue;
        const size_t n = static_cast<size_t>(nr) * columns + nc;
        if (black[n] && !seen[n]) {
          seen[n] = 1;
          todo.push_back(n);
        }
      }
    }
    const ui::Rect area(minC * kCellPoints, minR * kCellPoints, (maxC - minC + 1) * kCellPoints,
                        (maxR - minR + 1) * kCellPoints);
    const bool surroundsVideo = std::any_of(videos.begin(), videos.end(), [&](const ui::Rect& v) {
      return v.insetBy(-kCellPoints, -kCellPoints).intersects(area);
    });
    if (count >= kLargeBlackCells && !surroundsVideo) areas.push_back(area);
  }
  return areas;
}

bool isBlank(const std::vector<uint8_t>& rgba, int pixelWidth, int pixelHeight, double scale) {
  const int top = std::min(pixelHeight, static_cast<int>(kBarsPoints * scale));
  auto colourAt = [&](int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * pixelWidth + x) * 4];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  };
  // The commonest colour, from a sample of the pixels; then every pixel is compared with it.
  std::unordered_map<uint32_t, size_t> sample;
  for (int y = top; y < pixelHeight; y += 7)
    for (int x = 0; x < pixelWidth; x += 7) ++sample[colourAt(x, y)];
  if (sample.empty()) return true;
  const uint32_t common = std::max_element(sample.begin(), sample.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                          })->first;
  size_t other = 0, total = 0;
  for (int y = top; y < pixelHeight; ++y)
    for (int x = 0; x < pixelWidth; ++x, ++total) other += colourAt(x, y) != common;
  return static_cast<double>(other) < kBlankOtherShare * static_cast<double>(total);
}

std::vector<Finding> readTour(const std::string& output, const std::vector<Stop>& stops,
                              const std::string& pictureFolder) {
  std::vector<Finding> findings;
  std::map<std::string, std::vector<ui::Rect>> pictures, videos;
  std::map<std::string, std::string> expectedAlert;
  for (const auto& s : stops) expectedAlert[s.name] = s.alert;
  // What the shell printed after the command before each stop's picture: the screen it shows.
  std::map<std::string, std::string> shown;
  std::string sinceCommand;
  std::string stop = "start";
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (foundation::startsWith(line, "> screenshot ")) shown[stop] = sinceCommand;
    if (foundation::startsWith(line, "> ")) {
      sinceCommand.clear();
    } else {
      sinceCommand += line + "\n";
    }
    if (foundation::startsWith(line, "> # stop ")) {
      stop = line.substr(9);
      continue;
    }
    if (auto name = afterText(line, "missing picture: "); !name.empty()) {
      findings.push_back({stop, "missing picture", name});
    } else if (auto cut = afterText(line, "text ended with an ellipsis in "); !cut.empty()) {
      // A long text (a title from the station) may end in an ellipsis where its row is full; a
      // short one is a caption or a hint the screen should have room for.
      const auto colon = cut.find(": \"");
      const auto end = cut.find("\" in ", colon);
      if (colon != std::string::npos && end != std::string::npos &&
          foundation::toUtf32(cut.substr(colon + 3, end - colon - 3)).size() <= kShortText)
        findings.push_back(
            {stopOfPicture(cut.substr(0, colon)), "cut text", "ends in an ellipsis: " + cut.substr(colon + 2)});
    } else if (auto cut = afterText(line, "text cut in "); !cut.empty()) {
      // "text cut in PATH: "TEXT" shows "PART" in VIEW": the picture names the stop.
      const auto colon = cut.find(": ");
      findings.push_back({stopOfPicture(cut.substr(0, colon)), "cut text", cut.substr(colon + 2)});
    } else if (auto page = afterText(line, "web page failed to load: "); !page.empty()) {
      findings.push_back({stop, "web page", page});
    } else if (foundation::startsWith(line, "check: ")) {
      const std::string rest = line.substr(7);
      if (rest.find(" is covered by ") != std::string::npos ||
          rest.find(" lets the touch through to ") != std::string::npos) {
        findings.push_back({stop, "covered", rest});
      } else if (foundation::startsWith(rest, "picture ") || foundation::startsWith(rest, "video ")) {
        double x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(rest.c_str() + rest.find(' ') + 1, "%lf %lf %lf %lf", &x, &y, &w, &h) == 4)
          (rest[0] == 'v' ? videos : pictures)[stop].emplace_back(x, y, w, h);
      } else if (rest.find("an alert covers the screen") != std::string::npos) {
        // "N touch targets; an alert covers the screen: TITLE MESSAGE" (no text for a sheet).
        std::string alert = afterText(rest, "an alert covers the screen: ");
        const std::string& expected = expectedAlert[stop];
        if (expected.empty() || alert.find(expected) == std::string::npos)
          findings.push_back({stop, "alert", alert.empty() ? "an action sheet" : alert});
      }
    } else {
      // "pick: 1 picture" is the picker answered and "push: delivered …" the push taken, not a
      // step missed.
      const bool picked = foundation::startsWith(line, "pick: ") &&
                          (foundation::endsWith(line, " picture") || foundation::endsWith(line, " pictures"));
      const bool delivered = foundation::startsWith(line, "push: delivered to the application");
      for (const char* message : kStepMessages)
        if (foundation::startsWith(line, message) && !picked && !delivered) findings.push_back({stop, "step", line});
    }
  }

  for (const auto& s : stops) {
    if (!s.shows.empty() && shown[s.name].find(s.shows) == std::string::npos)
      findings.push_back({s.name, "screen", "\"" + s.shows + "\" is not on the screen"});
    if (!s.hides.empty() && shown[s.name].find(s.hides) != std::string::npos)
      findings.push_back({s.name, "screen", "\"" + s.hides + "\" is still on the screen"});
    const std::string path = pictureFolder + "/" + s.name + ".png";
    auto picture = ui::Image::withContentsOfFile(path);
    if (!picture || picture->isEmpty()) {
      findings.push_back({s.name, "step", "no picture was taken"});
      continue;
    }
    const double scale = picture->pixelWidth() / kScreenWidthPoints;
    const auto& rgba = picture->rgba();
    for (const auto& area :
         blackAreas(rgba, picture->pixelWidth(), picture->pixelHeight(), scale, pictures[s.name], videos[s.name]))
      findings.push_back({s.name, "black", "pure black " + ui::toString(area)});
    // The engine had not drawn the stop's web page when its picture was taken: only the wait just
    // before the picture says so (an earlier step's shorter wait may end while the page draws, on a
    // busy machine).
    if (shown[s.name].find("idle: a web page is still being drawn") != std::string::npos)
      findings.push_back({s.name, "web page", "the engine had not drawn the page when its picture was taken"});
    else if (isBlank(rgba, picture->pixelWidth(), picture->pixelHeight(), scale))
      findings.push_back({s.name, "blank", "the screen shows nothing below its bars"});
  }
  return findings;
}

std::vector<Finding> unknownFindings(const std::vector<Finding>& findings, const std::vector<Known>& known,
                                     std::vector<bool>& used) {
  used.assign(known.size(), false);
  std::vector<Finding> unknown;
  for (const auto& f : findings) {
    bool matched = false;
    for (size_t i = 0; i < known.size(); ++i)
      if (f.kind == known[i].kind && f.stop.find(known[i].stop) != std::string::npos &&
          f.detail.find(known[i].detail) != std::string::npos) {
        used[i] = true;
        matched = true;
      }
    if (!matched) unknown.push_back(f);
  }
  return unknown;
}

std::string toString(const Finding& finding) {
  return "[" + finding.stop + "] " + finding.kind + ": " + finding.detail;
}

}  // namespace screen_tour
