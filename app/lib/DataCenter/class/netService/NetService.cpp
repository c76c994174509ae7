#include "lib/DataCenter/class/netService/NetService.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/FileInfo.h"
#include "lib/DataCenter/LocationService.h"
#include "lib/DataCenter/MD5AdditionTolve.h"
#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Image.h"

#include <cmath>
#include <cstdio>

namespace {

// Time-outs of the two sending paths, in seconds.
constexpr double kAsyncTimeout = 60;
constexpr double kBlockingTimeout = 30;

// Keys whose values never reach the log: the session token, the scrambled credentials and
// verification codes (a prize's SMS code among them), and the FTP password.
const char* const kSecretKeys[] = {"auth",    "password", "change",          "certify",
                                   "p_u_str", "code",     "fre_return_code", "ftp_password"};
constexpr const char* kMask = "******";

bool isSecretKey(const std::string& key) {
  for (const char* k : kSecretKeys)
    if (key == k) return true;
  return false;
}

// Replaces the values of secret keys; true when it replaced any.
bool maskValue(Json& value, bool topLevel, bool keepTopLevelCode) {
  bool masked = false;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (isSecretKey(it.key()) && !(topLevel && keepTopLevelCode && it.key() == "code") && !it.value().is_object() &&
          !it.value().is_array() && !it.value().is_null()) {
        it.value() = kMask;
        masked = true;
      } else {
        masked = maskValue(it.value(), false, keepTopLevelCode) || masked;
      }
    }
  } else if (value.is_array()) {
    for (auto& element : value) masked = maskValue(element, false, keepTopLevelCode) || masked;
  }
  return masked;
}

std::string format(const char* pattern, const std::string& value) {
  std::string out = pattern;
  auto at = out.find("%@");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// The text of a transport failure as the error callbacks hand it on. The client names every failure;
// should a text ever come back empty, the screens still get a sentence rather than a blank alert.
std::string transportFailureText(const net::HttpResult& result) {
  return foundation::trim(result.error).empty() ? std::string(NetService::kTransportFailureText) : result.error;
}

std::string unsupportedMethodText(const std::string& method) {
  return "Unsupported request method \"" + foundation::stripControlCharacters(method) +
         "\": only GET and POST are sent.";
}

std::shared_ptr<RequestSession>& installedSession() {
  static std::shared_ptr<RequestSession> session;
  return session;
}

// The session's login token; none without a session, as when nobody is signed in.
std::optional<std::string> sessionAuth() {
  const auto& session = installedSession();
  return session ? session->auth() : std::nullopt;
}

// The session token a request goes out with: the caller's own `auth`, else the session's.
std::optional<std::string> sentAuth(const Json& info) {
  if (info.is_object() && info.contains("auth"))
    return info["auth"].is_string() ? std::optional(info["auth"].get<std::string>()) : std::nullopt;
  return sessionAuth();
}

// "请先登录" to a request sent with the session's own token tells the session that the servers
// forgot it. A request sent with another token (the login's own `auth`, or a session since
// replaced) says nothing about the session held now.
void checkForgotten(const ResponseModel& response, const std::optional<std::string>& sent) {
  if (response.code() != RequestSession::kNotSignedIn || !sent) return;
  auto session = installedSession();
  if (!session || session->auth() != sent) return;
  session->forgottenByServer();
}

// A reply with one of the reserved codes tells the session, before the caller hears the reply.
void checkKickedOff(const ResponseModel& response) {
  if (!RequestSession::isEndedElsewhere(response.code())) return;
  // Held for the call: what it sets off may install another session.
  if (auto session = installedSession()) {
    session->endedElsewhere();
    return;
  }
  foundation::log::info("the reply says the session was signed in elsewhere; no session is installed to end");
}

}  // namespace

NetService::NetService() = default;
NetService::~NetService() = default;

void NetService::setSession(std::shared_ptr<RequestSession> session) {
  MAIN_THREAD_ONLY();
  installedSession() = std::move(session);
}

const std::shared_ptr<RequestSession>& NetService::session() { return installedSession(); }

bool NetService::isPlausibleServerTime(int64_t seconds) {
  return seconds >= kEarliestServerTime && seconds < kLatestServerTime;
}

void NetService::setHostName(std::optional<std::string> hostName) {
  MAIN_THREAD_ONLY();
  hostName_ = std::move(hostName);
}

std::optional<std::string> NetService::HostName() const { return hostName_; }

int64_t NetService::getNowDate() {
  const int64_t now = static_cast<int64_t>(std::trunc(foundation::now()));
  auto& defaults = foundation::UserDefaults::standard();
  const int64_t local = defaults.integerForKey("localNowTime");
  const int64_t server = defaults.integerForKey("serverNowTime");
  // A stored server time that cannot stand for now (a configuration without a usable one, kept by
  // an earlier start) gives no offset: the device clock is nearer the truth than 1970.
  if (!isPlausibleServerTime(server)) return now;
  // Stored values come from a server reply: an absurd one must not overflow into a wrong time.
  int64_t corrected = 0;
  if (__builtin_sub_overflow(now, local, &corrected) || __builtin_add_overflow(server, corrected, &corrected))
    return now;
  return corrected > 0 ? corrected : now;
}

std::optional<std::string> NetService::stringFromMD5(const std::string& text) const { return stringFromMD5Tolve(text); }

std::string NetService::urlEncodeValue(const std::string& text) const { return foundation::percentEscapeAddress(text); }

NetService::SignedRequest NetService::buildRequest(const Json& info, const std::string& action) const {
  SignedRequest out;
  out.parameters = info.is_object() ? info : Json::object();
  const int64_t t = getNowDate();
  out.parameters["t"] = t;
  out.parameters["v"] = stringFromMD5(std::to_string(t) + DataEncrypt::encryptKey()).value_or("");
  out.parameters["client"] = "app";
  if (!out.parameters.contains("auth"))
    if (auto auth = sessionAuth()) out.parameters["auth"] = *auth;
  out.body = foundation::toPrettyJson(out.parameters);
  out.signature = DataEncrypt::toStringWithFunKey(out.parameters);
  std::string address = HostName().value_or("") + action;
  address += address.find('?') == std::string::npos ? "?__=" : "&__=";
  address += out.signature;
  out.url = std::move(address);
  return out;
}

void NetService::setHeaders(net::HttpRequest& request) {
  auto& device = device::Device::current();
  auto& headers = request.headers;
  headers.emplace_back("tvmob", device.model());
  headers.emplace_back("tvos", "iPhone");
  headers.emplace_back("tvosver", device.systemVersion());
  headers.emplace_back("tvver", foundation::Bundle::main().shortVersion());
  const auto& session = installedSession();
  headers.emplace_back("tvsysid", session ? session->deviceToken() : std::string());
  headers.emplace_back("tvquest", "");
  headers.emplace_back("User-Agent", "IPhone TolveKasp");
  const auto coordinate = LocationService::sharedInstance().getLocationCoordinate2D();
  char gps[96];
  std::snprintf(gps, sizeof gps, "%lf,%lf", coordinate.longitude, coordinate.latitude);
  headers.emplace_back("tvgps", gps);
  // Reading the site first is what brings isCounty up to date for the same request.
  auto& config = ConfigService::sharedInstance();
  headers.emplace_back("X-Site", config.site());
  if (config.isCounty()) headers.emplace_back("X-Type", "sudoku");
  // A value can come from a server (the county's site) or the device: never let it break the line.
  for (auto& [name, value] : headers) value = foundation::stripControlCharacters(value);
}

std::string NetService::maskSecrets(const std::string& text, bool keepTopLevelCode) {
  bool mentionsSecret = false;
  for (const char* k : kSecretKeys)
    if (text.find(std::string("\"") + k + "\"") != std::string::npos) mentionsSecret = true;
  if (!mentionsSecret) return text;
  auto parsed = foundation::parseJson(text);
  if (!parsed) return text;
  if (!maskValue(*parsed, true, keepTopLevelCode)) return text;
  return foundation::toPrettyJson(*parsed);
}

void NetService::commonRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                       SucceededBlock succeeded, ErrorBlock error) {
  MAIN_THREAD_ONLY();
  if (httpMethod != "GET" && httpMethod != "POST") {
    // Every call answers: an unknown method is refused rather than left without a reply.
    const std::string text = unsupportedMethodText(httpMethod);
    foundation::log::error(format("----访问失败：%@----", text));
    foundation::RunLoop::main().post([error = std::move(error), text] {
      if (error) error(text);
    });
    return;
  }
  SignedRequest built = buildRequest(info, action);
  net::HttpRequest request;
  request.url = built.url;
  request.method = httpMethod;
  request.timeout = kAsyncTimeout;
  if (httpMethod == "GET") {
    foundation::log::info(format("----GET 请求地址：%@-----", built.url));
  } else {
    foundation::log::info(format("----POST 请求地址：%@-----", built.url));
    foundation::log::info(format("----POST 请求入参：%@-----", maskSecrets(built.body, false)));
    request.body = built.body;
  }
  setHeaders(request);
  request.headers.emplace_back("Content-Type", "text/html");
  requests_.send(net::HttpClient::shared(), std::move(request),
                 [succeeded = std::move(succeeded), error = std::move(error)](const net::HttpResult& result) {
                   if (!result.ok) {
                     foundation::log::error(format("----访问失败：%@----", transportFailureText(result)));
                     if (error) error(transportFailureText(result));
                     return;
                   }
                   foundation::log::info(format("----请求响应：%@-----", maskSecrets(result.response.body, true)));
                   if (succeeded) succeeded(result.response.body);
                 });
}

void NetService::syncCommonRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                           SucceededBlock succeeded, ErrorBlock error) {
  std::string method = httpMethod;
  for (auto& c : method)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (method != "POST" && method != "GET") {
    const std::string text = unsupportedMethodText(httpMethod);
    foundation::log::error(format("----访问失败：%@----", text));
    if (error) error(text);
    return;
  }
  SignedRequest built = buildRequest(info, action);
  net::HttpRequest request;
  request.url = built.url;
  request.method = method;
  request.timeout = kBlockingTimeout;
  if (method == "POST") {
    setHeaders(request);
    request.headers.emplace_back("Content-Length", std::to_string(built.body.size()));
    request.headers.emplace_back("Content-Type", "text/html");
    request.body = built.body;
  } else {
    foundation::log::info(format("----GET 请求地址：%@-----", built.url));
    setHeaders(request);
    request.headers.emplace_back("Content-Type", "text/html");
  }
  net::HttpResult result = net::HttpClient::shared().sendBlocking(std::move(request));
  foundation::log::info(format("---- 请求响应：%@-----", maskSecrets(result.response.body, true)));
  if (!result.ok) {
    foundation::log::error(format("----访问失败：%@----", transportFailureText(result)));
    if (error) error(transportFailureText(result));
    return;
  }
  if (succeeded) succeeded(result.response.body);
}

Json NetService::replyDictionary(const std::string& bytes) {
  Json dictionary = Json::object();
  std::string parseError;
  bool readable = false;
  auto parsed = foundation::parseJson(bytes, &parseError);
  if (!parsed) {
    foundation::log::error(format("----响应转为NSDictionary失败：%@----", parseError));
  } else if (!parsed->is_object()) {
    foundation::log::error(format("----响应转为NSDictionary失败：%@----",
                                  std::string("the reply is a JSON ") + parsed->type_name() + ", not an object"));
  } else {
    dictionary = std::move(*parsed);
    readable = true;
  }
  // The server said nothing a person could read: the screens show this instead of an empty alert.
  if (!readable) dictionary["message"] = ResponseModel::kUnreadableText;
  // A null code or status says nothing, so it is read as missing rather than as success.
  auto present = [&](const char* key) {
    auto it = dictionary.find(key);
    return it != dictionary.end() && !it->is_null();
  };
  if (!present("code")) {
    if (present("status")) {
      dictionary["code"] = dictionary["status"];
    } else {
      dictionary["code"] = foundation::jsonInt(dictionary, "result") == 1 ? 0 : 1;
    }
  }
  return dictionary;
}

ResponseModel NetService::responseFromReply(const std::string& bytes, Mapping mapping, ModelClass modelClass) {
  ResponseModel response;
  response.initWithDictionary(replyDictionary(bytes));
  response.fillFailureMessage();
  if (response.code() == 0 && modelClass) {
    const Json& data = response.data();
    if (mapping == Mapping::Model && data.is_object()) {
      response.setModel(modelClass(data));
    } else if (mapping == Mapping::ModelArray && data.is_array()) {
      std::vector<std::shared_ptr<BaseModel>> models;
      models.reserve(data.size());
      for (const auto& element : data) models.push_back(modelClass(element));
      response.setModelArray(std::move(models));
    }
  }
  return response;
}

void NetService::readResponse(bool blocking, const char* entryLine, const Json& info, const std::string& action,
                              const std::string& httpMethod, Mapping mapping, ModelClass modelClass,
                              ResponseBlock succeeded, ErrorBlock error) {
  foundation::log::info(entryLine);
  auto onReply = [mapping, modelClass, sent = sentAuth(info),
                  succeeded = std::move(succeeded)](const std::string& bytes) {
    ResponseModel response = responseFromReply(bytes, mapping, modelClass);
    checkKickedOff(response);
    checkForgotten(response, sent);
    if (succeeded) succeeded(response);
  };
  if (blocking)
    syncCommonRequestWithInfo(info, action, httpMethod, std::move(onReply), std::move(error));
  else
    commonRequestWithInfo(info, action, httpMethod, std::move(onReply), std::move(error));
}

namespace {
constexpr const char* kBaseLine = "---- 使用请求非结构化数据方式：baseRequestWithInfo----";
constexpr const char* kRequestLine = "---- 使用请求非结构化数据方式：requestWithInfo----";
constexpr const char* kModelLine = "---- 使用请求模型对象数据方式：modelRequestWithInfo----";
constexpr const char* kModelArrayLine = "---- 使用请求“模型对象”数组数据方式：modelArrayRequestWithInfo----";
}  // namespace

void NetService::baseRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                     DictionaryBlock succeeded, ErrorBlock error) {
  foundation::log::info(kBaseLine);
  commonRequestWithInfo(
      info, action, httpMethod,
      [succeeded = std::move(succeeded)](const std::string& bytes) {
        if (succeeded) succeeded(replyDictionary(bytes));
      },
      std::move(error));
}

void NetService::syncBaseRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                         DictionaryBlock succeeded, ErrorBlock error) {
  foundation::log::info(kBaseLine);
  syncCommonRequestWithInfo(
      info, action, httpMethod,
      [succeeded = std::move(succeeded)](const std::string& bytes) {
        if (succeeded) succeeded(replyDictionary(bytes));
      },
      std::move(error));
}

void NetService::requestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                 ResponseBlock succeeded, ErrorBlock error) {
  readResponse(false, kRequestLine, info, action, httpMethod, Mapping::None, nullptr, std::move(succeeded),
               std::move(error));
}

void NetService::modelRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                      ModelClass modelClass, ResponseBlock succeeded, ErrorBlock error) {
  readResponse(false, kModelLine, info, action, httpMethod, Mapping::Model, modelClass, std::move(succeeded),
               std::move(error));
}

void NetService::modelArrayRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                           ModelClass modelClass, ResponseBlock succeeded, ErrorBlock error) {
  readResponse(false, kModelArrayLine, info, action, httpMethod, Mapping::ModelArray, modelClass, std::move(succeeded),
               std::move(error));
}

void NetService::syncRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                     ResponseBlock succeeded, ErrorBlock error) {
  readResponse(true, kRequestLine, info, action, httpMethod, Mapping::None, nullptr, std::move(succeeded),
               std::move(error));
}

void NetService::syncModelRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                          ModelClass modelClass, ResponseBlock succeeded, ErrorBlock error) {
  readResponse(true, kModelLine, info, action, httpMethod, Mapping::Model, modelClass, std::move(succeeded),
               std::move(error));
}

void NetService::syncModelArrayRequestWithInfo(const Json& info, const std::string& action,
                                               const std::string& httpMethod, ModelClass modelClass,
                                               ResponseBlock succeeded, ErrorBlock error) {
  readResponse(true, kModelArrayLine, info, action, httpMethod, Mapping::ModelArray, modelClass, std::move(succeeded),
               std::move(error));
}

// ---- Uploads -------------------------------------------------------------------------------------

namespace {

struct MediaPart {
  const char* fileName;
  const char* contentType;
  const char* defaultField;
};

std::optional<MediaPart> mediaPart(const std::string& mediaType) {
  if (mediaType == "image") return MediaPart{"image.jpg", "image/jpg", "image"};
  if (mediaType == "video") return MediaPart{"video.mp4", "video/x-msvideo", "video"};
  if (mediaType == "voice") return MediaPart{"audio.amr", "audio/basic", "audio"};
  return std::nullopt;
}

net::MultipartBody multipartFields(const Json& parameters) {
  net::MultipartBody body;
  if (parameters.is_object())
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
      if (!it.value().is_null()) body.fields[it.key()] = foundation::jsonText(it.value());
  return body;
}

// `t`, `v`, `client` and `auth` as a JSON request carries them, without the signature.
void addCommonUploadParameters(Json& parameters, bool withClient) {
  if (!parameters.is_object()) parameters = Json::object();
  const int64_t t = NetService::getNowDate();
  parameters["t"] = t;
  parameters["v"] = stringFromMD5Tolve(std::to_string(t) + DataEncrypt::encryptKey()).value_or("");
  if (withClient) parameters["client"] = "app";
  if (!parameters.contains("auth"))
    if (auto auth = sessionAuth()) parameters["auth"] = *auth;
}

// The parsed reply of an action-based or forum upload; none when it is not a JSON object.
std::optional<Json> parseUploadReply(const std::string& bytes) {
  auto parsed = foundation::parseJson(bytes);
  if (!parsed || !parsed->is_object()) {
    foundation::log::error(format("----上传图片响应转为NSDictionary失败：%@----",
                                  parsed ? std::string("the reply is a JSON ") + parsed->type_name() + ", not an object"
                                         : std::string("the reply is not JSON")));
    return std::nullopt;
  }
  foundation::log::info(format("---- 上传图片成功 响应数据：%@----", NetService::maskSecrets(bytes, true)));
  return parsed;
}

}  // namespace

// The request of the action-based uploads: the common upload parameters as text fields, then one
// file part per picture under the server's field name.
net::HttpRequest NetService::actionUploadRequest(const std::vector<std::string>& files, const std::string& mediaType,
                                                 const Json& param, const std::string& action,
                                                 const std::string& serverFileName) {
  Json parameters = param.is_object() ? param : Json::object();
  addCommonUploadParameters(parameters, true);
  net::HttpRequest request;
  request.url = HostName().value_or("") + action;
  request.method = "POST";
  request.multipart = multipartFields(parameters);
  if (auto part = mediaPart(mediaType))
    for (const auto& bytes : files)
      request.multipart->files.push_back(
          {serverFileName.empty() ? part->defaultField : serverFileName, part->fileName, part->contentType, bytes});
  setHeaders(request);
  return request;
}

void NetService::uploadFile(const std::string& bytes, const std::string& mediaType, Json& param,
                            const std::string& serverFileName, MessageSucceededBlock succeeded,
                            MessageErrorBlock error) {
  addCommonUploadParameters(param, false);
  std::string path;
  if (mediaType == "voice")
    path = "/message/postvoice";
  else if (mediaType == "image")
    path = "/message/postpicture";
  if (path.empty()) {
    // Only voice and pictures have a message address; the caller still hears back once.
    const std::string text = "Unsupported message media type \"" + foundation::stripControlCharacters(mediaType) + "\"";
    foundation::log::error(format("----上传图片失败：%@----", text));
    foundation::RunLoop::main().post([error = std::move(error), text] {
      if (error) error(-1, text);
    });
    return;
  }
  net::HttpRequest request;
  request.url = HostName().value_or("") + path;
  request.method = "POST";
  request.multipart = multipartFields(param);
  if (auto part = mediaPart(mediaType))
    request.multipart->files.push_back({serverFileName, part->fileName, part->contentType, bytes});
  setHeaders(request);
  // The message host takes no site headers.
  std::erase_if(request.headers, [](const auto& h) { return h.first == "X-Site" || h.first == "X-Type"; });
  requests_.send(net::HttpClient::shared(), std::move(request),
                 [succeeded = std::move(succeeded), error = std::move(error)](const net::HttpResult& result) {
                   if (!result.ok) {
                     foundation::log::error(format("----上传图片失败：%@----", transportFailureText(result)));
                     if (error) error(-1, transportFailureText(result));
                     return;
                   }
                   auto parsed = foundation::parseJson(result.response.body);
                   if (!parsed || !parsed->is_object()) {
                     if (succeeded) succeeded(2, "数据解析异常");
                     return;
                   }
                   std::string message;
                   if (auto data = parsed->find("data"); data != parsed->end() && data->is_object())
                     message = foundation::jsonString(*data, "message");
                   if (succeeded) succeeded(foundation::jsonInt(*parsed, "result"), message);
                 });
}

namespace {
// Sends an action-based upload and reads its envelope: a transport failure reaches the error
// callback; a reply that cannot be read is failure code 1 (nothing says the file was stored); on
// code 0 `fillModel` makes the result model from the reply.
void sendActionUpload(net::RequestGroup& requests, net::HttpRequest request, std::optional<std::string> sent,
                      std::function<void(const Json& reply, ResponseModel&)> fillModel,
                      NetService::ResponseBlock succeeded, NetService::ErrorBlock error) {
  requests.send(net::HttpClient::shared(), std::move(request),
                [sent = std::move(sent), fillModel = std::move(fillModel), succeeded = std::move(succeeded),
                 error = std::move(error)](const net::HttpResult& result) {
                  if (!result.ok) {
                    foundation::log::error(format("----上传图片失败：%@----", transportFailureText(result)));
                    if (error) error(transportFailureText(result));
                    return;
                  }
                  ResponseModel response;
                  if (auto reply = parseUploadReply(result.response.body); !reply) {
                    response.setCode(1);
                    response.setMessage(ResponseModel::kUnreadableText);
                  } else {
                    response.initWithDictionary(*reply);
                    if (response.code() == 0) fillModel(*reply, response);
                  }
                  response.fillFailureMessage();
                  checkKickedOff(response);
                  checkForgotten(response, sent);
                  if (succeeded) succeeded(response);
                });
}
}  // namespace

void NetService::uploadFile(const std::string& bytes, const std::string& mediaType, const Json& param,
                            const std::string& action, const std::string& serverFileName, const std::string&,
                            ResponseBlock succeeded, ErrorBlock error) {
  sendActionUpload(
      requests_, actionUploadRequest({bytes}, mediaType, param, action, serverFileName), sentAuth(param),
      [](const Json& reply, ResponseModel& response) {
        auto info = std::make_shared<FileInfo>();
        if (auto url = reply.find("avatar_url"); url != reply.end() && url->is_string())
          info->setUrl(url->get<std::string>() + "#" + std::to_string(getNowDate()));
        response.setData(info->dictionary());
        response.setModel(info);
      },
      std::move(succeeded), std::move(error));
}

void NetService::uploadFiles(const std::vector<std::string>& files, const std::string& mediaType, const Json& param,
                             const std::string& action, const std::string& serverFileName, const std::string&,
                             ResponseBlock succeeded, ErrorBlock error) {
  sendActionUpload(
      requests_, actionUploadRequest(files, mediaType, param, action, serverFileName), sentAuth(param),
      [](const Json&, ResponseModel& response) {
        if (response.data().is_object()) response.setModel(BaseModel::make<FileInfo>(response.data()));
      },
      std::move(succeeded), std::move(error));
}

void NetService::bbsUploadImage(const std::string& bytes, ResponseBlock succeeded, ErrorBlock error) {
  net::HttpRequest request;
  request.url = HostName().value_or("");
  request.method = "POST";
  request.multipart = net::MultipartBody{};
  request.multipart->files.push_back({"userfile", "tmpBBSImage.jpg", "image/jpg", bytes});
  setHeaders(request);
  requests_.send(net::HttpClient::shared(), std::move(request),
                 [succeeded = std::move(succeeded), error = std::move(error)](const net::HttpResult& result) {
                   if (!result.ok) {
                     foundation::log::error(format("----上传图片失败：%@----", transportFailureText(result)));
                     if (error) error(transportFailureText(result));
                     return;
                   }
                   (void)parseUploadReply(result.response.body);  // the log line; the code rule reads it again
                   ResponseModel response = responseFromReply(result.response.body);
                   checkKickedOff(response);
                   if (succeeded) succeeded(response);
                 });
}

// ---- Picture cache -------------------------------------------------------------------------------

std::string NetService::getFilePath(const std::string& name) {
  return name.empty() ? foundation::paths::join(foundation::paths::caches(), "cache")
                      : foundation::paths::join(foundation::paths::join(foundation::paths::caches(), "cache"), name);
}

std::string NetService::getMenuPath(const std::string& name) {
  return name.empty() ? foundation::paths::join(foundation::paths::caches(), "menu")
                      : foundation::paths::join(foundation::paths::join(foundation::paths::caches(), "menu"), name);
}

NetService::PictureAddress NetService::pictureAddress(const std::string& url) const {
  PictureAddress out;
  auto parts = foundation::parseUrl(url);
  if (parts && !parts->host.empty()) {
    // The address's own scheme is kept, so an "https" picture stays reachable.
    const std::string origin = parts->scheme + "://" + parts->host;
    std::string rest = foundation::replaceAllCaseInsensitive(url, origin, "");
    std::string folded;
    folded.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '/' && i + 1 < rest.size() && rest[i + 1] == '/') {
        folded += '/';
        ++i;
      } else {
        folded += rest[i];
      }
    }
    out.normalized = origin + folded;
  } else {
    out.normalized = url;
  }
  std::string name = urlEncodeValue(out.normalized);
  name = foundation::replaceAllCaseInsensitive(name, "https://", "");
  name = foundation::replaceAllCaseInsensitive(name, "http://", "");
  name = foundation::replaceAll(name, "/", "");
  name = foundation::replaceAll(name, std::string_view("\0", 1), "");
  // A name the folder cannot hold ("", ".", "..", longer than a file name may be) is replaced by
  // the digest of the address, so the picture still lands inside the cache folder.
  if (name.empty() || name == "." || name == ".." || name.size() > 200)
    name = "img_" + stringFromMD5(out.normalized).value_or("empty");
  out.fileName = std::move(name);
  auto slash = out.normalized.rfind('/');
  out.lastPathComponent = slash == std::string::npos ? out.normalized : out.normalized.substr(slash + 1);
  return out;
}

void NetService::downloadImg(const std::string& url, ImageBlock succeeded) {
  foundation::log::info(format("---- 下载图片开始 地址：%@----", url));
  PictureAddress address = pictureAddress(url);
  const std::string cachePath = getFilePath(address.fileName);
  if (foundation::paths::exists(cachePath)) {
    auto image = ui::Image::withContentsOfFile(cachePath);
    if (succeeded) succeeded(address.fileName, address.lastPathComponent, image);
    foundation::log::info("---- 下载图片成功 保存的路径：" + address.fileName + " " + address.lastPathComponent +
                          "----");
    return;
  }
  foundation::paths::createDirectories(getFilePath(""));
  net::HttpRequest request;
  request.url = address.normalized;
  request.method = "GET";
  request.downloadPath = cachePath;
  requests_.send(net::HttpClient::shared(), std::move(request),
                 [address, cachePath, succeeded = std::move(succeeded)](const net::HttpResult& result) {
                   std::shared_ptr<ui::Image> image;
                   if (!result.ok) {
                     foundation::log::error(format("----下载图片失败：%@----", result.error));
                   } else {
                     foundation::log::info(format("---- 下载图片成功 文件存放路径：%@----", cachePath));
                     image = ui::Image::withContentsOfFile(cachePath);
                   }
                   if (succeeded) succeeded(address.fileName, address.lastPathComponent, image);
                 });
}

void NetService::saveMenuImgToCache(const std::shared_ptr<ui::Image>& image, const std::string& url) {
  if (!image) return;
  const std::string path = getMenuPath(pictureAddress(url).fileName);
  foundation::paths::createDirectories(getMenuPath(""));
  if (!foundation::paths::writeFileAtomically(path, image->pngData())) foundation::paths::removePath(path);
}

std::shared_ptr<ui::Image> NetService::getMenuImgFromCache(const std::string& url) {
  const std::string path = getMenuPath(pictureAddress(url).fileName);
  if (!foundation::paths::exists(path)) return nullptr;
  return ui::Image::withContentsOfFile(path);
}
