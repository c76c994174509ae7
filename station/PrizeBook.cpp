/*
 * Keeps every user's exchange records and won items in memory and hands the whole book to a keeper
 * after each change. Each public call takes the mutex and reaches a user's lists through one
 * helper, which first fills the book, once, from the kept state or else from the samples. An award
 * adds to the won list, and a claim moves the item from there to the exchange list under a new id.
 * The callbacks run while the mutex is held, so they must not call back into the book.
 */
#include "station/PrizeBook.h"

#include "platform/foundation/Json.h"

#include <algorithm>
#include <ctime>

namespace station {

namespace {

constexpr int64_t kStationZoneOffset = 8 * 3600;  // the station's clock reads UTC+8

std::string prizeText(const Json& object, const char* key) { return foundation::jsonString(object, key); }

// Shifts the time by the offset and then formats it as UTC, so the result doesn't depend on the
// host's time zone: 0 gives "1970-01-01 08:00:00".
std::string stationDateTime(int64_t seconds) {
  const std::time_t local = static_cast<std::time_t>(seconds + kStationZoneOffset);
  std::tm parts{};
  gmtime_r(&local, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
  return buffer;
}

// What a prize record repeats of its store item.
Json itemFields(const Json& item) {
  Json record = Json::object();
  for (const char* key : {"fa_id", "fa_title", "fa_pic_small", "fa_way", "fa_exchange_end_time", "fc_id"})
    record[key] = prizeText(item, key);
  record["fa_exchange_days"] = "30";
  return record;
}

// Answers a pointer into `rows`, good only until that array changes; null when no row matches.
Json* findRecord(Json& rows, const char* key, const std::string& id) {
  for (auto& row : rows)
    if (prizeText(row, key) == id) return &row;
  return nullptr;
}

}  // namespace

void PrizeBook::load() {
  if (loaded_) return;
  // Set before reading, so a load that finds nothing isn't tried again.
  loaded_ = true;
  if (kept_)
    if (auto kept = kept_(); kept && kept->is_object() && kept->contains("users") && (*kept)["users"].is_object()) {
      for (const auto& [userid, lists] : (*kept)["users"].items()) {
        if (!lists.is_object()) continue;
        Records& records = users_[userid];
        records.exchanges = lists.value("exchanges", Json::array());
        records.won = lists.value("won", Json::array());
      }
      if (kept->contains("nextId") && (*kept)["nextId"].is_number_integer()) nextId_ = (*kept)["nextId"].get<int64_t>();
      // A kept book replaces the samples entirely, even when its user list is empty.
      return;
    }
  if (!loader_) return;
  const Json sample = loader_();
  if (!sample.is_object() || !sample.contains("users") || !sample["users"].is_object()) return;
  for (const auto& [userid, lists] : sample["users"].items()) {
    if (!lists.is_object()) continue;
    Records& records = users_[userid];
    if (lists.contains("exchangerecord") && lists["exchangerecord"].is_array())
      records.exchanges = lists["exchangerecord"];
    if (lists.contains("itemgetrecord") && lists["itemgetrecord"].is_array()) records.won = lists["itemgetrecord"];
  }
}

// Called with the mutex held and after the lists are complete. The next id goes along with the
// records, so that a restart doesn't hand out ids already used.
void PrizeBook::changed() {
  if (!keep_) return;
  Json users = Json::object();
  for (const auto& [userid, records] : users_) users[userid] = {{"exchanges", records.exchanges}, {"won", records.won}};
  keep_({{"users", users}, {"nextId", nextId_}});
}

// The caller must hold the mutex. A user not seen before gets an empty entry, even when only
// reading.
PrizeBook::Records& PrizeBook::recordsOf(const std::string& userid) {
  load();
  return users_[userid];
}

// The remainder is 0 to 899999, so a code runs from 100000 to 999999 and never has a leading zero.
std::string PrizeBook::newCode() { return std::to_string(100000 + codes_() % 900000); }

Json PrizeBook::page(const Json& rows, int64_t page, int64_t pageSize) {
  Json out = Json::array();
  const int64_t count = static_cast<int64_t>(rows.size());
  // Keeps the start index within the row count before anything is multiplied, so a huge page
  // number can't overflow. With 31 rows and 15 a page, page 3 gives the last row and page 4 stops
  // here, as 3 > 2.
  if (page < 1 || pageSize < 1 || page - 1 > count / pageSize) return out;
  for (int64_t i = (page - 1) * pageSize; i < page * pageSize && i < count; ++i)
    out.push_back(rows[static_cast<size_t>(i)]);
  return out;
}

std::string PrizeBook::addExchange(const std::string& userid, const Json& item, const std::string& source,
                                   bool withCode, int64_t now) {
  std::lock_guard lock(mutex_);
  Records& records = recordsOf(userid);
  Json record = itemFields(item);
  const std::string id = std::to_string(nextId_++);
  record["fre_id"] = id;
  // An empty code marks a prize to be delivered; renewing it later answers NoCode.
  record["fre_return_code"] = withCode ? newCode() : "";
  record["fre_ifget"] = "0";
  record["frig_ifget_info"] = withCode ? "未领取" : "待发货";
  record["frig_way_info"] = source;
  record["frig_end_info"] = prizeText(item, "fa_end_time");
  record["frig_end_mark"] = "0";
  record["request_time"] = stationDateTime(now);
  record["frig_time"] = now;
  record["fu_uid"] = userid;
  record["status"] = "1";
  // Inserting at the front keeps the list newest first, the order the pages rely on.
  records.exchanges.insert(records.exchanges.begin(), record);
  changed();
  return id;
}

std::string PrizeBook::addWonItem(const std::string& userid, const Json& item, const std::string& source,
                                  const std::string& validUntil, int64_t now) {
  std::lock_guard lock(mutex_);
  Records& records = recordsOf(userid);
  Json record = itemFields(item);
  const std::string id = std::to_string(nextId_++);
  record["frig_id"] = id;
  record["frig_way_info"] = source;
  record["frig_way"] = "game";
  record["frig_end_info"] = validUntil;
  record["frig_end_mark"] = "0";
  record["frig_ifget_info"] = "未领取";
  record["request_time"] = stationDateTime(now);
  record["frig_time"] = now;
  record["fu_uid"] = userid;
  record["status"] = "0";
  records.won.insert(records.won.begin(), record);
  changed();
  return id;
}

Json PrizeBook::exchangePage(const std::string& userid, int64_t number, int64_t pageSize) {
  std::lock_guard lock(mutex_);
  return page(recordsOf(userid).exchanges, number, pageSize);
}

Json PrizeBook::wonPage(const std::string& userid, int64_t number, int64_t pageSize) {
  std::lock_guard lock(mutex_);
  return page(recordsOf(userid).won, number, pageSize);
}

PrizeBook::Outcome PrizeBook::renewCode(const std::string& userid, const std::string& freId) {
  std::lock_guard lock(mutex_);
  Json* record = findRecord(recordsOf(userid).exchanges, "fre_id", freId);
  if (!record) return Outcome::Unknown;
  // The order decides the answer: a record both expired and collected is reported as expired.
  if (prizeText(*record, "frig_end_mark") == "1") return Outcome::Expired;
  if (prizeText(*record, "fre_ifget") == "1") return Outcome::Collected;
  if (prizeText(*record, "fre_return_code").empty()) return Outcome::NoCode;
  (*record)["fre_return_code"] = newCode();
  changed();
  return Outcome::Done;
}

PrizeBook::Claim PrizeBook::claim(const std::string& userid, const std::string& frigId, const ClaimCheck& checkDelivery,
                                  int64_t now) {
  std::lock_guard lock(mutex_);
  Records& records = recordsOf(userid);
  auto it = std::find_if(records.won.begin(), records.won.end(),
                         [&](const Json& row) { return prizeText(row, "frig_id") == frigId; });
  if (it == records.won.end()) return {Outcome::Unknown, ""};
  if (prizeText(*it, "frig_end_mark") == "1") return {Outcome::Expired, ""};
  // Asked before anything is touched, so a refused item stays in the won list and can be claimed
  // again.
  if (checkDelivery)
    if (auto refusal = checkDelivery(*it)) return {Outcome::Refused, *refusal};
  // Copied first, because erasing destroys the element and invalidates the iterator. The copy
  // keeps its `frig_id` next to the new `fre_id`.
  Json record = *it;
  records.won.erase(it);
  const bool pickUp = prizeText(record, "fa_way") == "定点兑换";
  record["fre_id"] = std::to_string(nextId_++);
  record["fre_return_code"] = pickUp ? newCode() : "";
  record["fre_ifget"] = "0";
  record["frig_ifget_info"] = pickUp ? "未领取" : "待发货";
  record["request_time"] = stationDateTime(now);
  record["frig_time"] = now;
  record["status"] = "1";
  records.exchanges.insert(records.exchanges.begin(), record);
  // Handed over once, after both lists have changed, so the keeper never gets a book with the
  // prize in both or in neither.
  changed();
  return {Outcome::Done, ""};
}

// None means an unknown record, while an empty string means a known record without a code.
std::optional<std::string> PrizeBook::codeOf(const std::string& userid, const std::string& freId) {
  std::lock_guard lock(mutex_);
  const Json* record = findRecord(recordsOf(userid).exchanges, "fre_id", freId);
  if (!record) return std::nullopt;
  return prizeText(*record, "fre_return_code");
}

}  // namespace station
