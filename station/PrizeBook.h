#pragma once

#include "platform/foundation/Json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace station {

// The users' prizes, by user id: the exchange records (what the store's exchanges and the claims
// leave, each with its six-digit pick-up code) and the won items that wait to be claimed (what the
// games award). Both lists are kept newest first. The sample records are read on first use.
// Safe to use from any handler thread.
class PrizeBook {
 public:
  // The sample records: {"users": {"<userid>": {"exchangerecord": [...], "itemgetrecord": [...]}}}.
  using SampleLoader = std::function<Json()>;
  void setSampleLoader(SampleLoader loader) { loader_ = std::move(loader); }
  // Where the book is kept across restarts: `kept` answers what an earlier run kept (read instead of
  // the samples when there is some), `keep` takes the whole book after every change.
  void setKeeper(std::function<std::optional<Json>()> kept, std::function<void(const Json&)> keep) {
    kept_ = std::move(kept);
    keep_ = std::move(keep);
  }

  // A new exchange record for a store item (`item` as the store lists it); answers its `fre_id`.
  std::string addExchange(const std::string& userid, const Json& item, const std::string& source, bool withCode,
                          int64_t now);
  // A new won item for a store item; answers its `frig_id`.
  std::string addWonItem(const std::string& userid, const Json& item, const std::string& source,
                         const std::string& validUntil, int64_t now);

  // A page of a user's records (page from 1).
  Json exchangePage(const std::string& userid, int64_t page, int64_t pageSize);
  Json wonPage(const std::string& userid, int64_t page, int64_t pageSize);

  enum class Outcome { Done, Unknown, Expired, Collected, NoCode, Refused };
  // A new code for one of the user's exchange records.
  Outcome renewCode(const std::string& userid, const std::string& freId);
  // Takes a won item out of the list and leaves its exchange record (with a code for a prize
  // collected at a pick-up point). `checkDelivery` sees the won item first and may refuse.
  using ClaimCheck = std::function<std::optional<std::string>(const Json& wonItem)>;
  struct Claim {
    Outcome outcome = Outcome::Unknown;
    std::string refusal;  // from the check
  };
  Claim claim(const std::string& userid, const std::string& frigId, const ClaimCheck& checkDelivery, int64_t now);

  // The code of an exchange record (none when the record is unknown); tests read it.
  std::optional<std::string> codeOf(const std::string& userid, const std::string& freId);

 private:
  struct Records {
    Json exchanges = Json::array();
    Json won = Json::array();
  };
  void load();
  // Hands the whole book to the keeper.
  void changed();
  Records& recordsOf(const std::string& userid);
  std::string newCode();
  static Json page(const Json& rows, int64_t page, int64_t pageSize);

  std::mutex mutex_;
  bool loaded_ = false;
  SampleLoader loader_;
  std::function<std::optional<Json>()> kept_;
  std::function<void(const Json&)> keep_;
  std::map<std::string, Records> users_;
  int64_t nextId_ = 50001;
  std::mt19937 codes_{std::random_device{}()};
};

}  // namespace station
