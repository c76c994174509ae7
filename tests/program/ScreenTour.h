#pragma once

// The screen tour: tvapp against the station walks a list of screens, takes a picture of each and
// looks it over with the shell's `check`; the tour then reads the output and the pictures for what
// a person would meet: a picture nobody drew, a text cut without an ellipsis, a touch target a
// finger cannot reach, a large pure-black area outside a picture or a video, a blank screen, and
// a step of the tour that found nothing to tap.
#include "program/RunTvapp.h"
#include "support/TempDir.h"

#include "platform/ui/Geometry.h"

#include <string>
#include <vector>

namespace screen_tour {

// One screen of the tour: the name of its picture (NAME.png), the shell lines that reach it from
// where the stop before left off, and those that leave it after its picture and check (back to
// the screen it was reached from).
struct Stop {
  std::string name;
  std::string steps;
  std::string leave = {};
  // The alert the screen is meant to raise (a hotline asks before it calls), by a part of its text.
  std::string alert = {};
  // False: the picture is taken as soon as the steps are done (a screen sliding away after a back),
  // without waiting for the screen to settle.
  bool settle = true;
  // A text the screen must show when its picture is taken, and one it must not (a sheet that a back
  // was to close), each by a part of a line of the view tree.
  std::string shows = {};
  std::string hides = {};
};

// What the tour finds, by kind: "step" (a command of the tour missed), "missing picture", "cut text",
// "covered", "black", "blank", "web page" (a page that did not load), "alert" (one the stop does not
// expect), "screen" (a text the stop expects is missing, or one it must not show is there).
struct Finding {
  std::string stop;
  std::string kind;
  std::string detail;
};

// A fault the tour knows of and lets pass until the change that mends it lands: a finding of the
// kind, at a stop whose name contains `stop` (any stop when empty), whose detail contains `detail`.
struct Known {
  const char* kind;
  const char* stop;
  const char* detail;
  const char* waitsFor;
};

// The shell script of a tour: past the start-up advert, then each stop's steps, a pause until no
// request is in flight (`settleSeconds` at most), its picture, a check and the lines that leave it;
// each stop opens with a comment line naming it.
std::string tourScript(const std::vector<Stop>& stops, const std::string& pictureFolder, double settleSeconds);

// The findings of a tour from tvapp's output and the pictures in the folder.
std::vector<Finding> readTour(const std::string& output, const std::vector<Stop>& stops,
                              const std::string& pictureFolder);

// Large pure-black areas of a picture (RGBA rows, `scale` pixels per point), in points, leaving out
// what lies inside `pictures` and `videos` (where black is what they show) and the black bands that
// touch a video (a player's and a camera's surround).
std::vector<ui::Rect> blackAreas(const std::vector<uint8_t>& rgba, int pixelWidth, int pixelHeight, double scale,
                                 const std::vector<ui::Rect>& pictures, const std::vector<ui::Rect>& videos);
// Whether a picture shows nothing below its bars: all but a few pixels under the top 72 points are
// one colour.
bool isBlank(const std::vector<uint8_t>& rgba, int pixelWidth, int pixelHeight, double scale);

// The findings that no known fault covers; `used` marks the known faults met.
std::vector<Finding> unknownFindings(const std::vector<Finding>& findings, const std::vector<Known>& known,
                                     std::vector<bool>& used);

std::string toString(const Finding& finding);

}  // namespace screen_tour
