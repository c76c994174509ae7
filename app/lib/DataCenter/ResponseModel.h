#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "platform/foundation/Json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The reply envelope: `code` 0 means success; `data` is the payload, which the model readers may
// have turned into one model or a list of models.
class ResponseModel {
 public:
  // What a person reads when the server's answer could not be read (not JSON, nested too deep, not
  // an object, or a payload the screen cannot use).
  static constexpr const char* kUnreadableText = "服务器返回的数据无法识别，请稍后再试";
  // What a person reads when the server refused the call without saying why.
  static constexpr const char* kNoReasonText = "服务器未能完成请求，请稍后再试";

  ResponseModel() = default;
  // Sets the fields from an envelope dictionary: `code` and `state` from a number or a numeric
  // text, `data` and `message` as they are. Unknown keys and null numbers are ignored.
  void initWithDictionary(const Json& dictionary);
  // The same, taking the payload over instead of copying it.
  void initWithDictionary(Json&& dictionary);

  bool state() const { return state_; }
  void setState(bool state) { state_ = state; }
  int64_t code() const { return code_; }
  void setCode(int64_t code) { code_ = code; }
  // The payload as parsed (null when the envelope had none). It stays readable after mapping.
  const Json& data() const { return data_; }
  void setData(Json data);
  // The envelope's message as text; none when absent, null, an object or a list.
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> message) { message_ = std::move(message); }
  // A failed call (code not 0) whose message is missing or blank gets kNoReasonText, so no screen
  // that shows the message of a refusal shows an empty one.
  void fillFailureMessage();
  // The text to show when a screen cannot use this reply: the message of a refusal, or for a reply
  // that says success but whose payload the screen could not read, kUnreadableText (never the
  // success message, such as "成功").
  std::string failureText() const;
  // The one rule for what a screen shows of a refused request: for a failed call (code not 0), the
  // reason the payload carries (`data.message`, or `data` itself when it is a text), else the
  // envelope's message, else kNoReasonText; for a success the screen could not use,
  // kUnreadableText. Never empty, and never a success's own message ("成功").
  std::string refusalText() const;
  // What a reply that went through says to a person (the confirmation of a favourite, a comment,
  // a sign-in): `data.message` when it is a text, else the envelope's message; "" for neither.
  std::string replyText() const;

  // After a model reader mapped `data`: the one model, or the list of models.
  bool hasModel() const { return model_ != nullptr; }
  bool hasModelArray() const { return models_.has_value(); }
  void setModel(std::shared_ptr<BaseModel> model) { model_ = std::move(model); }
  void setModelArray(std::vector<std::shared_ptr<BaseModel>> models) { models_ = std::move(models); }
  template <class M>
  std::shared_ptr<M> model() const {
    return std::dynamic_pointer_cast<M>(model_);
  }
  template <class M>
  std::vector<std::shared_ptr<M>> models() const {
    std::vector<std::shared_ptr<M>> out;
    if (!models_) return out;
    out.reserve(models_->size());
    for (const auto& m : *models_)
      if (auto typed = std::dynamic_pointer_cast<M>(m)) out.push_back(std::move(typed));
    return out;
  }

 private:
  bool state_ = false;
  int64_t code_ = 0;
  Json data_;
  std::optional<std::string> message_;
  std::shared_ptr<BaseModel> model_;
  std::optional<std::vector<std::shared_ptr<BaseModel>>> models_;
};
