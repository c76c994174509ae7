#pragma once

#include "lib/DataCenter/BaseModel.h"

// What an action-based upload stored: the file's path on the server, when the reply gives one, and
// the address of the uploaded file.
class FileInfo : public BaseModel {
  TV_MODEL_FIELDS(FileInfo)

  const model_mapping::Text& path() const { return path_; }
  void setPath(model_mapping::Text v) { path_ = std::move(v); }
  const model_mapping::Text& url() const { return url_; }
  void setUrl(model_mapping::Text v) { url_ = std::move(v); }

  // The dictionary form ("path", "url"; unset fields left out).
  Json dictionary() const;

 private:
  model_mapping::Text path_, url_;
};
