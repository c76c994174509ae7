#pragma once

// Replies a station may spoil, one kind at a time, and the sentence a screen's failure path shows
// for each: a body that is not JSON, one nested past the parser's limit, a success whose `data`
// has the wrong shape for the screen, and a refusal whose `message` is null.
#include "lib/DataCenter/ResponseModel.h"
#include "platform/foundation/Json.h"
#include "station/Station.h"

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct SpoiledReply {
  std::string name;
  station::Reply reply;
  std::string reads;  // what the user reads on screen
};

// `wrongShape` is a `data` the screen cannot use (a text where it wants a list or an object, or
// the other kind of container).
inline std::vector<SpoiledReply> spoiledReplies(const Json& wrongShape = "not the expected payload") {
  std::vector<SpoiledReply> out;
  station::Reply html;
  html.raw = "<html><body>502 Bad Gateway</body></html>";
  html.contentType = "text/html";
  out.push_back({"not JSON", html, ResponseModel::kUnreadableText});

  station::Reply deep;
  std::string nested = R"({"code":0,"message":"成功","data":)";
  for (size_t i = 0; i < foundation::kMaxJsonDepth + 10; ++i) nested += "[";
  for (size_t i = 0; i < foundation::kMaxJsonDepth + 10; ++i) nested += "]";
  deep.raw = nested + "}";
  out.push_back({"nested past the parser's limit", deep, ResponseModel::kUnreadableText});

  out.push_back({"data of the wrong shape", station::Reply::ok(wrongShape), ResponseModel::kUnreadableText});

  station::Reply silent = station::Reply::failure(7, "");
  silent.body["message"] = nullptr;
  silent.body["data"] = {{"message", nullptr}};
  out.push_back({"refusal with a null message", silent, ResponseModel::kNoReasonText});
  return out;
}

// A list's first page that fails on the server (404, 500), then every spoiled reply: what a list
// with a failure road is held to. The statuses' sentence is left empty, for the case to read.
inline std::vector<SpoiledReply> failedAndSpoiledReplies() {
  std::vector<SpoiledReply> out;
  for (int status : {404, 500}) {
    station::Reply failed = station::Reply::failure(1, "x");
    failed.status = status;
    out.push_back({"status " + std::to_string(status), failed, ""});
  }
  for (auto& spoiled : spoiledReplies()) out.push_back(std::move(spoiled));
  return out;
}

// A reply that sends a browser on to `to` (a 302 with an empty page).
inline station::Reply redirectTo(const std::string& to) {
  station::Reply reply;
  reply.status = 302;
  reply.headers = {{"Location", to}};
  reply.raw = "";
  reply.contentType = "text/html";
  return reply;
}

// A reply that sends a browser to a local file. WebKit ends the web process of a page that names a
// file it was never given, before any policy of ours is asked.
inline station::Reply redirectToLocalFile() { return redirectTo("file:///etc/passwd"); }

}  // namespace testing_support
