#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/JsonList.h"
#include "platform/foundation/LazyService.h"
#include "platform/net/RequestGroup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one transport every screen talks to the services through. A caller hands over a parameter
// dictionary, an action path relative to the base address, the method and two callbacks; the
// request gets the common parameters (`t`, `v`, `client`, `auth`), the signature `__` and the
// device headers, and exactly one callback answers. The session it sends for is an interface of
// its own (RequestSession), so the request layer depends on no account service.
class NetService {
 public:
  using SucceededBlock = std::function<void(const std::string& bytes)>;
  using ErrorBlock = std::function<void(const std::string& error)>;
  using DictionaryBlock = std::function<void(const Json& dictionary)>;
  using ResponseBlock = std::function<void(const ResponseModel& response)>;

  // What the error callbacks hand on for a transport failure, one sentence per kind; the client's
  // own (English) words go to the log only.
  static constexpr const char* kTransportFailureText = "网络请求失败，请稍后再试";
  static constexpr const char* kNoConnectionText = "无法连接服务器，请检查网络后重试";
  static constexpr const char* kTimedOutText = "网络请求超时，请稍后再试";
  static constexpr const char* kTooManyRedirectsText = "服务器地址多次跳转，无法访问，请稍后再试";
  static constexpr const char* kConnectionLostText = "网络连接中断，请稍后再试";
  static constexpr const char* kSecureConnectionText = "无法与服务器建立安全连接，请稍后再试";
  static constexpr const char* kFileText = "文件无法保存，请检查存储空间后重试";
  static constexpr const char* kCancelledText = "请求已取消";
  // The sentence for a failed result: a refused status names its code ("服务器暂时无法处理请求（500），
  // 请稍后再试"); a failure of no known kind reads kTransportFailureText.
  static std::string failureSentence(const net::HttpResult& result);

  // `context`: the request context of the service that owns this one, or, for one a screen holds
  // (which may outlive its application object), RequestContext::inForce().
  explicit NetService(foundation::LazyService<RequestContext> context);
  virtual ~NetService();
  NetService(const NetService&) = delete;
  NetService& operator=(const NetService&) = delete;

  void setHostName(std::optional<std::string> hostName);
  std::optional<std::string> HostName() const;

  // Sends asynchronously; exactly one callback runs later on the main run loop. `info` may be null
  // (no parameters). The method is "GET" or "POST", matched exactly.
  void commonRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                             SucceededBlock succeeded, ErrorBlock error);

  // The reply readers: the envelope with its code rule, the optional model mapping (only on code
  // 0) and the kicked-off check.
  void baseRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                           DictionaryBlock succeeded, ErrorBlock error);
  void requestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                       ResponseBlock succeeded, ErrorBlock error);
  void modelRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                            ModelClass modelClass, ResponseBlock succeeded, ErrorBlock error);
  void modelArrayRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                 ModelClass modelClass, ResponseBlock succeeded, ErrorBlock error);
  // What model each dictionary of a read list becomes: a model class copies what it keeps from the
  // entry, a model taker (modelTaker<M>()) moves it out, as the entry is dropped right after.
  class ListModel {
   public:
    ListModel() = default;
    // Implicit, so that a reading is written with either kind as it is.
    ListModel(ModelClass modelClass) : modelClass_(modelClass) {}
    ListModel(ModelTaker taker) : taker_(taker) {}
    explicit operator bool() const { return modelClass_ || taker_.take; }
    std::shared_ptr<BaseModel> operator()(Json&& entry) const {
      return taker_.take ? taker_.take(std::move(entry)) : modelClass_(entry);
    }
    // Reads the model straight from the text, for a taker of a model that has a reader.
    ModelReader reader() const { return taker_.read; }

   private:
    ModelClass modelClass_ = nullptr;
    ModelTaker taker_;
  };
  // A list of the payload that the reply reader turns into models while it reads: where the list
  // lies under `data`, and what model each of its dictionaries becomes (other elements are
  // skipped).
  struct ListReading {
    std::vector<foundation::JsonPathStep> path;
    ListModel modelClass;
  };
  // As requestWithInfo, for a reply whose bulk is one list of its payload: the response carries
  // that list's models as its model list (on code 0, as every mapping), and its payload keeps the
  // rest, with the list left empty. A reply of thousands of entries then never holds its whole
  // tree at once, only the models and one entry's tree.
  void listRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod, ListReading list,
                           ResponseBlock succeeded, ErrorBlock error);

  // Uploads, as multipart forms (POST, 10 s). Media types: "image", "video", "voice"; any other
  // sends no file part.
  using MessageSucceededBlock = std::function<void(int64_t result, const std::string& message)>;
  using MessageErrorBlock = std::function<void(int64_t code, const std::string& message)>;
  // The station-message upload: `t`, `v` and `auth` are set in the caller's own dictionary; the
  // reply's `result` and `data.message` come back (2 and "数据解析异常" for a reply that is not JSON).
  void uploadFile(const std::string& bytes, const std::string& mediaType, Json& param,
                  const std::string& serverFileName, MessageSucceededBlock succeeded, MessageErrorBlock error);
  // The action-based upload: the envelope of the reply (a missing `code` reads as 0; a reply that is
  // not a JSON object is failure code 1); on code 0 `data` is a FileInfo whose url is the reply's
  // `avatar_url`, "#" and the server time. The method text is not used (always POST).
  void uploadFile(const std::string& bytes, const std::string& mediaType, const Json& param, const std::string& action,
                  const std::string& serverFileName, const std::string& httpMethod, ResponseBlock succeeded,
                  ErrorBlock error);
  // The same with one file part per buffer; on code 0 a dictionary `data` becomes a FileInfo.
  void uploadFiles(const std::vector<std::string>& files, const std::string& mediaType, const Json& param,
                   const std::string& action, const std::string& serverFileName, const std::string& httpMethod,
                   ResponseBlock succeeded, ErrorBlock error);
  // The forum picture upload to the base address as it stands, with no parameters.
  void bbsUploadImage(const std::string& bytes, ResponseBlock succeeded, ErrorBlock error);

  // The picture cache: a picture is fetched once and read from the "cache" folder afterwards. A
  // cache hit answers at once on the calling thread, a download on the main run loop. The answer
  // carries the cache file's path (absent when the picture could not be had); a picture is the
  // screen side's to make from it, since the data layer draws nothing.
  using ImageBlock = std::function<void(const std::string& name, const std::string& lastPathComponent,
                                        const std::optional<std::string>& picturePath)>;
  void downloadImg(const std::string& url, ImageBlock succeeded);
  // The menu picture cache holds PNG bytes, encoded and decoded by the screen side; empty bytes
  // keep nothing.
  void saveMenuImgToCache(const std::string& pngData, const std::string& url);
  std::optional<std::string> getMenuImgFromCache(const std::string& url);
  // Paths inside the caches directory's "cache" and "menu" folders; an empty name is the folder.
  static std::string getFilePath(const std::string& name);
  static std::string getMenuPath(const std::string& name);

  // How a picture address maps to its cache file: the address with doubled slashes folded (its
  // scheme kept), the file name (never "." or "..", never holding "/"), and the last path component.
  struct PictureAddress {
    std::string normalized;
    std::string fileName;
    std::string lastPathComponent;
  };
  PictureAddress pictureAddress(const std::string& url) const;

  // Asynchronous requests and uploads sent and not yet answered.
  size_t requestsInFlight() const { return requests_.size(); }

  // The device headers of every JSON request, read afresh on each call.
  void setHeaders(net::HttpRequest& request);

  // What every request is made with besides its parameters: the keys, the session, the site.
  RequestContext& context() const { return *context_; }

  // The server-corrected time in whole seconds since 1970.
  static int64_t getNowDate();
  // Whether a configuration's server time (whole seconds since 1970) can stand for now. Every
  // request is signed with the server-corrected time, so a missing, zero or absurd value kept as
  // the server's clock would sign every later request with a time far from now, across restarts.
  static bool isPlausibleServerTime(int64_t seconds);
  // Bounds of a plausible server time: 2001-09-09 and 2100-01-01.
  static constexpr int64_t kEarliestServerTime = 1000000000;
  static constexpr int64_t kLatestServerTime = 4102444800;
  // Lower-case hexadecimal MD5 of the text; none for an empty text.
  std::optional<std::string> stringFromMD5(const std::string& text) const;
  // Escapes a whole address (blanks, control and non-ASCII characters, " < > \ ^ ` { } |).
  std::string urlEncodeValue(const std::string& text) const;

  // What a JSON request is made of, before it is sent.
  struct SignedRequest {
    Json parameters;   // the caller's entries with `t`, `v`, `client` and `auth`
    std::string body;  // pretty-printed JSON of the parameters
    std::string signature;
    std::string url;
  };
  SignedRequest buildRequest(const Json& info, const std::string& action) const;

  // How a reply turns into an envelope. `code` is filled in by the code rule: `code`, else
  // `status`, else 0 when `result` reads as 1 and 1 otherwise. A body that is not a JSON object
  // gives a dictionary holding only `message` (ResponseModel::kUnreadableText), and so code 1. The
  // envelope of a failed call always carries a message a person can read.
  static Json replyDictionary(const std::string& bytes);
  enum class Mapping { None, Model, ModelArray };
  static ResponseModel responseFromReply(const std::string& bytes, Mapping mapping = Mapping::None,
                                         ModelClass modelClass = nullptr);
  static ResponseModel responseFromReply(const std::string& bytes, const ListReading& list);

  // A body or reply with the value of every secret key replaced by "******", found by key in the
  // text (no parse): a cut body, a non-JSON one and a secret holding an object or a list are masked
  // too. `keepTopLevelCode` keeps a reply's envelope code readable. The action names what more is
  // a secret in its body (the recipient's name in the address book's).
  static std::string maskSecrets(const std::string& text, bool keepTopLevelCode, std::string_view action = {});
  // The form a body takes in the log: masked, and past a few kilobytes cut, with its full size.
  static std::string loggedBody(const std::string& text, bool keepTopLevelCode, std::string_view action = {});
  // The form a reply takes in the log. The replies of the actions that hand out secrets (the
  // sign-in and registration, the profile, the FTP account) keep only their envelope, their data
  // masked as a whole: masking by key cannot see a secret whose key the reply lost (data sent as
  // a list of values). Such a reply that is no JSON object is named by its size only.
  static std::string loggedReply(const std::string& action, const std::string& reply);

 private:
  net::HttpRequest actionUploadRequest(const std::vector<std::string>& files, const std::string& mediaType,
                                       const Json& param, const std::string& action, const std::string& serverFileName);
  void readResponse(const char* entryLine, const Json& info, const std::string& action, const std::string& httpMethod,
                    std::function<ResponseModel(const std::string& bytes)> read, ResponseBlock succeeded,
                    ErrorBlock error);

  foundation::LazyService<RequestContext> context_;
  std::optional<std::string> hostName_;
  // The asynchronous requests this instance has sent and not yet heard back from. The service sees
  // each through even when the screen that asked has gone; an instance that is destroyed ends its
  // own, and their callbacks never run.
  net::RequestGroup requests_;
};
