#include "lib/DataCenter/class/netService/NetService.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/FileInfo.h"
#include "lib/DataCenter/LocationService.h"
#include "lib/DataCenter/MD5AdditionTolve.h"
#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/JsonMask.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/LogMask.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

// How long a request may take, in seconds.
constexpr double kAsyncTimeout = 60;

constexpr std::string_view kMask = foundation::kLogMask;

// The log never shows more of a body than this; the rest is named by its size.
constexpr size_t kLoggedBodyLimit = 4096;

std::string format(const char* pattern, const std::string& value) {
  std::string out = pattern;
  auto at = out.find("%@");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// What the log says of a transport failure: the client's description; the client has logged the
// cause in its own words just before.
std::string failureLogText(const net::HttpResult& result) {
  return foundation::trim(result.error).empty() ? std::string(NetService::kTransportFailureText) : result.error;
}

// What the error callbacks hand on for a transport failure: a sentence a person can read.
std::string transportFailureText(const net::HttpResult& result) { return NetService::failureSentence(result); }

std::string unsupportedMethodText(const std::string& method) {
  return "Unsupported request method \"" + foundation::stripControlCharacters(method) +
         "\": only GET and POST are sent.";
}

}  // namespace

std::string NetService::failureSentence(const net::HttpResult& result) {
  switch (result.failure) {
    case net::Failure::HostNotFound:
    case net::Failure::NoConnection: return kNoConnectionText;
    case net::Failure::TimedOut: return kTimedOutText;
    case net::Failure::Status:
      return "服务器暂时无法处理请求（" + std::to_string(result.response.status) + "），请稍后再试";
    case net::Failure::TooManyRedirects: return kTooManyRedirectsText;
    case net::Failure::ConnectionLost: return kConnectionLostText;
    case net::Failure::Secure: return kSecureConnectionText;
    case net::Failure::File: return kFileText;
    case net::Failure::Cancelled: return kCancelledText;
    case net::Failure::BadAddress:
    case net::Failure::Other:
    case net::Failure::None: break;
  }
  return kTransportFailureText;
}

NetService::NetService(foundation::LazyService<RequestContext> context) : context_(std::move(context)) {}
NetService::~NetService() = default;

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
  out.parameters["v"] = stringFromMD5(std::to_string(t) + context_->encryptKey()).value_or("");
  out.parameters["client"] = "app";
  if (!out.parameters.contains("auth"))
    if (auto auth = context_->sessionAuth()) out.parameters["auth"] = *auth;
  out.body = foundation::toPrettyJson(out.parameters);
  out.signature = DataEncrypt::toStringWithFunKey(out.parameters, context_->funKey());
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
  const auto& session = context_->session();
  headers.emplace_back("tvsysid", session ? session->deviceToken() : std::string());
  headers.emplace_back("tvquest", "");
  headers.emplace_back("User-Agent", "IPhone TolveKasp");
  const auto coordinate = context_->location().getLocationCoordinate2D();
  char gps[96];
  std::snprintf(gps, sizeof gps, "%lf,%lf", coordinate.longitude, coordinate.latitude);
  headers.emplace_back("tvgps", gps);
  // Reading the site first is what brings isCounty up to date for the same request.
  auto& config = context_->config();
  headers.emplace_back("X-Site", config.site());
  if (config.isCounty()) headers.emplace_back("X-Type", "sudoku");
  // A value can come from a server (the county's site) or the device: never let it break the line.
  for (auto& [name, value] : headers) value = foundation::stripControlCharacters(value);
}

// Masks by key in the text itself, so it needs no parse and holds whatever the body looks like: a
// cut reply, a secret whose value is an object or a list, a body that is not JSON at all.
namespace {

// The password reset names its account by the mobile number, as "username".
bool namesAccountByMobile(std::string_view action, std::string_view key) {
  action = action.substr(0, action.find('?'));
  return key == "username" && (action == "forgetpassword" || action.starts_with("forgetpassword/"));
}

}  // namespace

std::string NetService::maskSecrets(const std::string& text, bool keepTopLevelCode, std::string_view action) {
  return foundation::maskJsonSecrets(
      text,
      [keepTopLevelCode, action](std::string_view key, size_t depth) {
        return (foundation::isLogSecretIn(action, key) || namesAccountByMobile(action, key)) &&
               !(keepTopLevelCode && depth == 1 && key == "code");
      },
      kMask);
}

std::string NetService::loggedBody(const std::string& text, bool keepTopLevelCode, std::string_view action) {
  if (text.size() <= kLoggedBodyLimit) return maskSecrets(text, keepTopLevelCode, action);
  // Cut on a character's first byte, so the log line stays valid UTF-8; the cut part is masked as
  // a cut body.
  size_t cut = kLoggedBodyLimit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return maskSecrets(text.substr(0, cut), keepTopLevelCode, action) + "…（共" + std::to_string(text.size()) + "字节）";
}

namespace {

// The actions whose replies hand out the session or a password: the sign-in (and its code), the
// registration, the password reset (which signs the reader in), the profile and the FTP account.
// The address as the log shows it: the code picture of a sign-in is asked for by the reader's
// name (a mobile number, as a rule) in the path, which stays out of the log as the session does.
std::string loggedAddress(const std::string& url, std::string_view action) {
  std::string masked = foundation::maskAddressSecrets(url);
  constexpr std::string_view kByName = "login/getcode/";
  if (action.substr(0, kByName.size()) != kByName) return masked;
  const size_t path = masked.find(kByName);
  if (path == std::string::npos) return masked;
  const size_t from = path + kByName.size();
  const size_t to = masked.find_first_of("?#", from);
  return masked.replace(from, (to == std::string::npos ? masked.size() : to) - from, "******");
}

bool handsOutSecrets(std::string_view action) {
  action = action.substr(0, action.find('?'));
  for (std::string_view whole : {"login", "register", "forgetpassword"})
    if (action == whole) return true;
  for (std::string_view prefix : {"login/", "register/", "forgetpassword/", "profile/", "api/common/ftpaccount"})
    if (action.substr(0, prefix.size()) == prefix) return true;
  return false;
}

}  // namespace

std::string NetService::loggedReply(const std::string& action, const std::string& reply) {
  if (!handsOutSecrets(action)) return loggedBody(reply, true, action);
  auto parsed = foundation::parseJson(reply);
  if (!parsed || !parsed->is_object())
    return "（回复不是对象，共" + std::to_string(reply.size()) + "字节，内容不记入日志）";
  Json envelope = std::move(*parsed);
  if (envelope.contains("data")) envelope["data"] = std::string(kMask);
  return loggedBody(foundation::toCompactJson(envelope), true);
}

void NetService::commonRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                       SucceededBlock succeeded, ErrorBlock error) {
  MAIN_THREAD_ONLY();
  if (httpMethod != "GET" && httpMethod != "POST") {
    // Every call answers: an unknown method is refused rather than left without a reply.
    foundation::log::error(format("----访问失败：%@----", unsupportedMethodText(httpMethod)));
    foundation::RunLoop::main().post([tie = foundation::ServiceHost::tie(), error = std::move(error)] {
      if (error && tie.holds()) error(kTransportFailureText);
    });
    return;
  }
  SignedRequest built = buildRequest(info, action);
  net::HttpRequest request;
  request.url = built.url;
  request.method = httpMethod;
  request.timeout = kAsyncTimeout;
  if (httpMethod == "GET") {
    foundation::log::info(format("----GET 请求地址：%@-----", loggedAddress(built.url, action)));
  } else {
    foundation::log::info(format("----POST 请求地址：%@-----", loggedAddress(built.url, action)));
    foundation::log::info(format("----POST 请求入参：%@-----", loggedBody(built.body, false, action)));
    request.body = built.body;
  }
  setHeaders(request);
  request.headers.emplace_back("Content-Type", "text/html");
  requests_.send(net::HttpClient::shared(), std::move(request),
                 [action, succeeded = std::move(succeeded), error = std::move(error)](const net::HttpResult& result) {
                   if (!result.ok) {
                     foundation::log::error(format("----访问失败：%@----", failureLogText(result)));
                     if (error) error(transportFailureText(result));
                     return;
                   }
                   foundation::log::info(format("----请求响应：%@-----", loggedReply(action, result.response.body)));
                   if (succeeded) succeeded(result.response.body);
                 });
}

namespace {

// The envelope of a parsed reply (none when it was not JSON, for the reason given): see
// NetService::replyDictionary.
Json envelopeOf(foundation::Result<Json> parsed) {
  const std::string& parseError = parsed.error();
  Json dictionary = Json::object();
  bool readable = false;
  if (!parsed) {
    // The parser quotes what it last read, which may be a secret of the reply: the place is enough.
    foundation::log::error(
        format("----响应转为NSDictionary失败：%@----", parseError.substr(0, parseError.find("; last read"))));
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

}  // namespace

Json NetService::replyDictionary(const std::string& bytes) { return envelopeOf(foundation::parseJson(bytes)); }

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

namespace {

// Reads the value ahead into `out` as parseJsonHandingOut reads it with the list at `path`, but
// makes each object of that list a model straight from the text (`read`), with no tree of it.
// False where the reading stopped, and also at a key given twice on the way (the tree's reading
// would hand out a list under each): the text is then read again the tree's way.
bool readListed(foundation::JsonReader& reader, Json& out, const std::vector<foundation::JsonPathStep>& path,
                size_t depth, bool onPath, ModelReader read, std::vector<std::shared_ptr<BaseModel>>& models) {
  using Kind = foundation::JsonReader::Kind;
  const Kind kind = reader.peek();
  if (onPath && depth == path.size() && kind == Kind::Array) {
    reader.enterArray();
    out = Json::array();
    while (reader.nextElement()) {
      if (reader.peek() != Kind::Object) {
        reader.skipValue();
        continue;
      }
      auto model = read(reader);
      if (!model) return false;
      models.push_back(std::move(model));
    }
    return !reader.failed();
  }
  const bool stepAhead = onPath && depth < path.size();
  if (kind == Kind::Object) {
    reader.enterObject();
    out = Json::object();
    std::string_view key;
    while (reader.nextMember(key)) {
      const bool next =
          stepAhead && std::holds_alternative<std::string>(path[depth]) && std::get<std::string>(path[depth]) == key;
      auto [slot, added] = out.get_ref<Json::object_t&>().try_emplace(std::string(key));
      if (!added) reader.fail();
      if (!readListed(reader, slot->second, path, depth + 1, next, read, models)) return false;
    }
    return !reader.failed();
  }
  if (kind == Kind::Array) {
    reader.enterArray();
    out = Json::array();
    for (size_t index = 0; reader.nextElement(); ++index) {
      const bool next =
          stepAhead && std::holds_alternative<size_t>(path[depth]) && std::get<size_t>(path[depth]) == index;
      out.push_back(nullptr);
      if (!readListed(reader, out.back(), path, depth + 1, next, read, models)) return false;
    }
    return !reader.failed();
  }
  return reader.readValue(out);
}

}  // namespace

ResponseModel NetService::responseFromReply(const std::string& bytes, const ListReading& list) {
  std::vector<foundation::JsonPathStep> path{"data"};
  path.insert(path.end(), list.path.begin(), list.path.end());
  std::vector<std::shared_ptr<BaseModel>> models;
  std::optional<Json> readStraight;
  // Models that have a reader are read straight from the text, in one pass and with no tree of the
  // list. Whatever that reading stops at (text that is not JSON or nests too deep, a value that
  // does not fit its field, a key given twice) is rare and read again the tree's way, which names
  // the fault, writes the failure lines and gives the models as it always has.
  if (const ModelReader read = list.modelClass.reader()) {
    foundation::JsonReader reader(bytes);
    Json value;
    if (readListed(reader, value, path, 0, true, read, models) && reader.finish())
      readStraight = std::move(value);
    else
      models = {};
  }
  foundation::Result<Json> parsed = readStraight ? foundation::Result<Json>(std::move(*readStraight))
                                                 : foundation::parseJsonHandingOut(bytes, path, [&](Json&& element) {
                                                     if (element.is_object() && list.modelClass)
                                                       models.push_back(list.modelClass(std::move(element)));
                                                   });
  ResponseModel response;
  response.initWithDictionary(envelopeOf(std::move(parsed)));
  response.fillFailureMessage();
  if (response.code() == 0 && list.modelClass) response.setModelArray(std::move(models));
  return response;
}

void NetService::readResponse(const char* entryLine, const Json& info, const std::string& action,
                              const std::string& httpMethod,
                              std::function<ResponseModel(const std::string& bytes)> read, ResponseBlock succeeded,
                              ErrorBlock error) {
  foundation::log::info(entryLine);
  auto onReply = [read = std::move(read), sent = context_->sentAuth(info), context = context_,
                  succeeded = std::move(succeeded)](const std::string& bytes) {
    ResponseModel response = read(bytes);
    context->tellSession(response, sent);
    if (succeeded) succeeded(response);
  };
  commonRequestWithInfo(info, action, httpMethod, std::move(onReply), std::move(error));
}

namespace {
constexpr const char* kBaseLine = "---- 使用请求非结构化数据方式：baseRequestWithInfo----";
constexpr const char* kRequestLine = "---- 使用请求非结构化数据方式：requestWithInfo----";
constexpr const char* kModelLine = "---- 使用请求模型对象数据方式：modelRequestWithInfo----";
constexpr const char* kModelArrayLine = "---- 使用请求“模型对象”数组数据方式：modelArrayRequestWithInfo----";

// A reader of the whole reply by one of the mappings.
std::function<ResponseModel(const std::string&)> mappedReader(NetService::Mapping mapping, ModelClass modelClass) {
  return [mapping, modelClass](const std::string& bytes) {
    return NetService::responseFromReply(bytes, mapping, modelClass);
  };
}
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

void NetService::requestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                 ResponseBlock succeeded, ErrorBlock error) {
  readResponse(kRequestLine, info, action, httpMethod, mappedReader(Mapping::None, nullptr), std::move(succeeded),
               std::move(error));
}

void NetService::listRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                     ListReading list, ResponseBlock succeeded, ErrorBlock error) {
  readResponse(
      kRequestLine, info, action, httpMethod,
      [list = std::move(list)](const std::string& bytes) { return responseFromReply(bytes, list); },
      std::move(succeeded), std::move(error));
}

void NetService::modelRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                      ModelClass modelClass, ResponseBlock succeeded, ErrorBlock error) {
  readResponse(kModelLine, info, action, httpMethod, mappedReader(Mapping::Model, modelClass), std::move(succeeded),
               std::move(error));
}

void NetService::modelArrayRequestWithInfo(const Json& info, const std::string& action, const std::string& httpMethod,
                                           ModelClass modelClass, ResponseBlock succeeded, ErrorBlock error) {
  readResponse(kModelArrayLine, info, action, httpMethod, mappedReader(Mapping::ModelArray, modelClass),
               std::move(succeeded), std::move(error));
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
void addCommonUploadParameters(const RequestContext& context, Json& parameters, bool withClient) {
  if (!parameters.is_object()) parameters = Json::object();
  const int64_t t = NetService::getNowDate();
  parameters["t"] = t;
  parameters["v"] = stringFromMD5Tolve(std::to_string(t) + context.encryptKey()).value_or("");
  if (withClient) parameters["client"] = "app";
  if (!parameters.contains("auth"))
    if (auto auth = context.sessionAuth()) parameters["auth"] = *auth;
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
  foundation::log::info(format("---- 上传图片成功 响应数据：%@----", NetService::loggedBody(bytes, true)));
  return std::move(*parsed);
}

}  // namespace

// The request of the action-based uploads: the common upload parameters as text fields, then one
// file part per picture under the server's field name.
net::HttpRequest NetService::actionUploadRequest(const std::vector<std::string>& files, const std::string& mediaType,
                                                 const Json& param, const std::string& action,
                                                 const std::string& serverFileName) {
  Json parameters = param.is_object() ? param : Json::object();
  addCommonUploadParameters(*context_, parameters, true);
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
  addCommonUploadParameters(*context_, param, false);
  std::string path;
  if (mediaType == "voice")
    path = "/message/postvoice";
  else if (mediaType == "image")
    path = "/message/postpicture";
  if (path.empty()) {
    // Only voice and pictures have a message address; the caller still hears back once.
    foundation::log::error(
        format("----上传图片失败：%@----",
               "Unsupported message media type \"" + foundation::stripControlCharacters(mediaType) + "\""));
    foundation::RunLoop::main().post([error = std::move(error)] {
      if (error) error(-1, kTransportFailureText);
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
                     foundation::log::error(format("----上传图片失败：%@----", failureLogText(result)));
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
void sendActionUpload(foundation::LazyService<RequestContext> context, net::RequestGroup& requests,
                      net::HttpRequest request, std::optional<std::string> sent,
                      std::function<void(const Json& reply, ResponseModel&)> fillModel,
                      NetService::ResponseBlock succeeded, NetService::ErrorBlock error) {
  requests.send(net::HttpClient::shared(), std::move(request),
                [context = std::move(context), sent = std::move(sent), fillModel = std::move(fillModel),
                 succeeded = std::move(succeeded), error = std::move(error)](const net::HttpResult& result) {
                  if (!result.ok) {
                    foundation::log::error(format("----上传图片失败：%@----", failureLogText(result)));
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
                  context->tellSession(response, sent);
                  if (succeeded) succeeded(response);
                });
}
}  // namespace

void NetService::uploadFile(const std::string& bytes, const std::string& mediaType, const Json& param,
                            const std::string& action, const std::string& serverFileName, const std::string&,
                            ResponseBlock succeeded, ErrorBlock error) {
  sendActionUpload(
      context_, requests_, actionUploadRequest({bytes}, mediaType, param, action, serverFileName),
      context_->sentAuth(param),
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
      context_, requests_, actionUploadRequest(files, mediaType, param, action, serverFileName),
      context_->sentAuth(param),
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
  requests_.send(
      net::HttpClient::shared(), std::move(request),
      [context = context_, succeeded = std::move(succeeded), error = std::move(error)](const net::HttpResult& result) {
        if (!result.ok) {
          foundation::log::error(format("----上传图片失败：%@----", failureLogText(result)));
          if (error) error(transportFailureText(result));
          return;
        }
        foundation::log::info(format("---- 上传图片成功 响应数据：%@----", loggedBody(result.response.body, true)));
        ResponseModel response = responseFromReply(result.response.body);
        context->tellSessionIfEndedElsewhere(response);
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
  foundation::log::info(format("---- 下载图片开始 地址：%@----", foundation::maskAddressSecrets(url)));
  PictureAddress address = pictureAddress(url);
  const std::string cachePath = getFilePath(address.fileName);
  if (foundation::paths::exists(cachePath)) {
    if (succeeded) succeeded(address.fileName, address.lastPathComponent, cachePath);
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
                   std::optional<std::string> picturePath;
                   if (!result.ok) {
                     foundation::log::error(format("----下载图片失败：%@----", result.error));
                   } else {
                     foundation::log::info(format("---- 下载图片成功 文件存放路径：%@----", cachePath));
                     picturePath = cachePath;
                   }
                   if (succeeded) succeeded(address.fileName, address.lastPathComponent, picturePath);
                 });
}

void NetService::saveMenuImgToCache(const std::string& pngData, const std::string& url) {
  if (pngData.empty()) return;
  const std::string path = getMenuPath(pictureAddress(url).fileName);
  foundation::paths::createDirectories(getMenuPath(""));
  if (!foundation::paths::writeFileAtomically(path, pngData)) foundation::paths::removePath(path);
}

std::optional<std::string> NetService::getMenuImgFromCache(const std::string& url) {
  const std::string path = getMenuPath(pictureAddress(url).fileName);
  std::string bytes;
  if (!foundation::paths::exists(path) || !foundation::paths::readFile(path, bytes)) return std::nullopt;
  return bytes;
}
