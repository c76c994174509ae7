/*
 * Runs the account service's calls against a live station and checks both ends: the request that
 * left, read from the station's log, and the user record that the client holds afterwards. A call
 * is given two completions that write into an `Answers` object, and the test waits on that object
 * before it looks at any result. The session lives in the single `UserService` instance, so a test
 * that counts requests or expects a signed-out user has to set that state up first. A refusal by
 * the station arrives through the success completion with a non-zero code; the error completion is
 * for calls that got no reply or sent no request.
 */
#include "AccountSupport.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/models/user/AddressModel.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Text.h"

using namespace account_test;

namespace {

// Adds nothing to `StationTest` but a suite name of its own. The second unnamed namespace further
// down is the same one as this, so its tests use this class too.
class AccountApiTest : public StationTest {};

// What the station sees of the login: the scrambled credentials under `auth`, a picture code only
// when one was typed.
TEST_F(AccountApiTest, LoginSendsScrambledCredentialsUnderAuthAndACodeOnlyWhenTyped) {
  // One login round: the picture code as typed, and whether the key `code` may appear in the
  // request at all. An empty code must leave the key out, not send it empty.
  struct Case {
    std::string code;
    bool codeSent;
  };
  for (const Case& c : {Case{"", false}, Case{"4821", true}}) {
    SCOPED_TRACE("code \"" + c.code + "\"");
    // Without this the second round would find two login requests, its own and the first round's,
    // and the count of one below would fail.
    station.clearRequestLog();
    // The first round ends signed in, so the second has to be put back to the same starting point.
    UserService::sharedInstance().removeUserInfo();
    auto a = std::make_shared<Answers>();
    UserService::sharedInstance().login(kSampleName, kSamplePassword, c.code, ok(a), fail(a));
    waitFor(a);
    auto sent = requestsFor("user", "login");
    // A fatal check, because `sent[0]` below would read past the end of an empty list.
    ASSERT_EQ(sent.size(), 1u);
    const Json& params = sent[0].params;
    // The name and password are joined by a tab and scrambled again here, so the comparison works
    // only while the scrambling gives the same text for the same input.
    EXPECT_EQ(foundation::jsonString(params, "auth"),
              DataEncrypt::String2EncryptLogin(kSampleName + "\t" + kSamplePassword, ConfigService::sharedInstance()));
    // Both sides of the check above use the same function and would agree even if it returned its
    // input unchanged; this one proves that the password does not travel in the clear.
    EXPECT_EQ(foundation::jsonString(params, "auth").find(kSamplePassword), std::string::npos);
    EXPECT_EQ(params.contains("code"), c.codeSent);
    if (c.codeSent) {
      EXPECT_EQ(params["code"], c.code);
    }
    EXPECT_EQ(params["client"], "app");
  }
}

// Register → login → profile against the station's in-memory users: the login stores and loads the
// user before the caller hears of it; the profile replaces the record and keeps the token.
TEST_F(AccountApiTest, RegisterThenLoginThenProfileEndToEnd) {
  auto& users = UserService::sharedInstance();
  // The space and the Chinese characters check that the password comes through scrambling and
  // transport byte for byte: the login further down succeeds only if it matches what registration
  // stored.
  const std::string mobile = "13912345678", password = "pa ss中文";

  auto code = std::make_shared<Answers>();
  users.getRegCode(mobile, false, "reg", ok(code), fail(code));
  waitFor(code);
  ASSERT_EQ(code->response.code(), 0);
  Json sentCode = requestsFor("user", "register/getcode").at(0).params;
  // With `t` and `v` taken out, the rest is compared as one whole object, so an extra or missing
  // parameter fails as surely as a wrong value.
  sentCode.erase("t");
  sentCode.erase("v");
  EXPECT_EQ(sentCode, (Json{{"mobile", mobile}, {"typeState", "reg"}, {"isContinue", false}, {"client", "app"}}));

  auto reg = std::make_shared<Answers>();
  users.userRegister(mobile, "123456", password, "", false, ok(reg), fail(reg));
  waitFor(reg);
  ASSERT_EQ(reg->response.code(), 0) << reg->response.message().value_or("");
  auto sentReg = requestsFor("user", "register")[0].params;
  EXPECT_FALSE(sentReg.contains("referrerMobile"));
  // The caller gives the password once and the service sends it twice: mobile, password, password,
  // joined by tabs.
  EXPECT_EQ(sentReg["auth"], DataEncrypt::String2EncryptLogin(mobile + "\t" + password + "\t" + password,
                                                              ConfigService::sharedInstance()));
  EXPECT_FALSE(users.isLogin()) << "registration signs nobody in";

  auto login = std::make_shared<Answers>();
  bool signedInBeforeCompletion = false;
  std::string tokenSeen;
  // Looks at the service from inside the completion, since a check after the wait could not tell
  // whether the user was stored before or after the caller was told. The locals are captured by
  // reference, which holds because the test waits for the answer before they go out of scope.
  users.login(
      mobile, password, "",
      [&, record = ok(login)](const ResponseModel& r) {
        signedInBeforeCompletion = UserService::sharedInstance().isLogin();
        tokenSeen = UserService::sharedInstance().auth().value_or("");
        // Comes last, so that both observations are made before the answer is recorded and the
        // wait can end.
        record(r);
      },
      fail(login));
  waitFor(login);
  ASSERT_EQ(login->response.code(), 0) << login->response.message().value_or("");
  EXPECT_TRUE(signedInBeforeCompletion);
  EXPECT_EQ(tokenSeen, foundation::jsonString(login->response.data(), "auth"));
  EXPECT_FALSE(tokenSeen.empty());
  ASSERT_TRUE(users.userInfo());
  EXPECT_EQ(users.userInfo()->mobile, mobile);

  // A key only the login reply had goes with the profile; the token stays.
  Json record = users.userInfoDic();
  // Plants a key that no profile reply carries. If the profile were merged into the record instead
  // of replacing it, the key would still be there afterwards.
  record["left_from_login"] = "x";
  users.saveUserInfo(record);
  auto profile = std::make_shared<Answers>();
  users.profile(ok(profile), fail(profile));
  waitFor(profile);
  ASSERT_EQ(profile->response.code(), 0) << profile->response.message().value_or("");
  // The user's id is part of the path, so it must be known from the login before the profile can
  // be asked for.
  auto sentProfile = requestsFor("user", "profile/index/" + *users.userInfo()->userid);
  ASSERT_EQ(sentProfile.size(), 1u);
  EXPECT_EQ(sentProfile[0].params["auth"], tokenSeen);
  Json stored = users.userInfoDic();
  EXPECT_FALSE(stored.contains("left_from_login"));
  EXPECT_EQ(stored["auth"], tokenSeen);
  EXPECT_EQ(stored["mobile"], mobile);
  EXPECT_EQ(users.auth(), tokenSeen);
}

TEST_F(AccountApiTest, ASavedSessionSurvivesARestartAndItsTokenGoesWithTheNextRequest) {
  loginAsSample();
  // Copied before the restart, to be compared with what the restarted service sends.
  const std::string token = *UserService::sharedInstance().auth();
  restart();
  // The host name is given again after the restart and before the first request, so that the
  // request goes to the test's station.
  UserService::sharedInstance().setHostName(userHost());
  EXPECT_TRUE(UserService::sharedInstance().isLogin());
  auto a = std::make_shared<Answers>();
  UserService::sharedInstance().getAllAddress(ok(a), fail(a));
  waitFor(a);
  ASSERT_EQ(a->response.code(), 0) << a->response.message().value_or("");
  auto sent = requestsFor("user", "address/ls");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["auth"], token);
  auto addresses = a->response.models<AddressModel>();
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0]->address, "文三路 90 号");
  EXPECT_TRUE(addresses[0]->is_default);
}

// A reinstall finds the keychain record of the earlier installation: it is dropped, not used.
TEST_F(AccountApiTest, FirstStartWithALeftoverRecordSignsOutAndSetsIsInstall) {
  loginAsSample();
  UserService::sharedInstance().savePlaintextUsername(kSampleName);
  // Removing the flag while the user record stays stored reproduces a reinstall: the defaults are
  // gone, the keychain is not.
  foundation::UserDefaults::standard().removeObjectForKey("isInstall");
  // Writes the removal out before the restart, so that the next start does not find the old flag.
  foundation::UserDefaults::standard().synchronize();
  restart();
  UserService::sharedInstance().setHostName(userHost());
  EXPECT_FALSE(UserService::sharedInstance().isLogin());
  EXPECT_TRUE(UserService::sharedInstance().userInfoDic().empty());
  // The flag is back after this start, so the next start does not count as a first one and keeps
  // its session.
  EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey("isInstall"));
  // The remembered login name is kept apart from the user record and outlives the sign-out.
  EXPECT_EQ(UserService::sharedInstance().getPlaintextUsername(), kSampleName);
  // The next request goes out without a token.
  station.clearRequestLog();
  auto a = std::make_shared<Answers>();
  UserService::sharedInstance().getAllAddress(ok(a), fail(a));
  waitFor(a);
  // The station refuses the request without a token, and the refusal arrives as a response with a
  // code, not through the error completion.
  EXPECT_EQ(a->response.code(), 20001);
  ASSERT_EQ(station.requestLog().size(), 1u);
  EXPECT_FALSE(station.requestLog()[0].params.contains("auth"));
}

// The picture-code name is one path segment however it was typed.
TEST_F(AccountApiTest, LoginCodeNameIsEscapedAsOnePathSegment) {
  auto a = std::make_shared<Answers>();
  // Holds the characters that would break a path: a bare `/` would start another segment, `?` the
  // query and `#` the fragment. They become %2F, %3F and %23, the space %20, and 鱼 its three UTF-8
  // bytes, %E9%B1%BC.
  UserService::sharedInstance().getLoginCode("a/b?c#d 鱼", ok(a), fail(a));
  waitFor(a);
  ASSERT_EQ(a->response.code(), 0) << a->response.message().value_or("");
  auto log = station.requestLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(foundation::startsWith(log[0].target, "/user/v2/api/login/getcode/a%2Fb%3Fc%23d%20%E9%B1%BC?__="))
      << log[0].target;
  EXPECT_FALSE(foundation::jsonString(a->response.data(), "imageCode").empty());
}

TEST_F(AccountApiTest, ProfileAndCertificationLoadTheStoredUserFirstAndRefuseWithoutOne) {
  loginAsSample();
  // Stored, not loaded: as after a restart before anything read the session.
  const Json record = UserService::sharedInstance().userInfoDic();
  // From here until the certification call the test reads nothing of the session, so the call
  // itself has to load the stored user.
  restart();
  UserService::sharedInstance().setHostName(userHost());
  auto a = std::make_shared<Answers>();
  UserService::sharedInstance().certifyMobile("13800138001", false, "123456", "change", ok(a), fail(a));
  waitFor(a);
  ASSERT_EQ(a->response.code(), 0) << a->response.message().value_or("");
  auto sent = requestsFor("user", "certify/mobile");
  ASSERT_EQ(sent.size(), 1u);
  // The password in the scrambled text is not an argument of the call; it comes from the stored
  // record. Had the record not been loaded, this text would differ.
  EXPECT_EQ(sent[0].params["certify"],
            DataEncrypt::String2EncryptLogin("13800138001\t" + foundation::jsonString(record, "password"),
                                             ConfigService::sharedInstance()));
  // The new number has to reach both the stored record and the loaded model; updating one alone
  // would leave them disagreeing until the next load.
  EXPECT_EQ(UserService::sharedInstance().userInfoDic()["mobile"], "13800138001");
  EXPECT_EQ(UserService::sharedInstance().userInfo()->mobile, "13800138001");

  // Signed out: no request, one error answer.
  UserService::sharedInstance().removeUserInfo();
  station.clearRequestLog();
  // All three calls need a stored user, so the arguments do not matter: each must end in the error
  // completion before anything is sent.
  for (int which = 0; which < 3; ++which) {
    auto e = std::make_shared<Answers>();
    if (which == 0) UserService::sharedInstance().profile(ok(e), fail(e));
    if (which == 1) UserService::sharedInstance().certifyMobile("1", false, "1", "check", ok(e), fail(e));
    if (which == 2) UserService::sharedInstance().certifyEmail("a@b.c", false, "1", ok(e), fail(e));
    waitFor(e);
    EXPECT_FALSE(e->gotResponse);
    EXPECT_FALSE(e->error.empty());
  }
  // The log was cleared before the loop, so this covers the three calls together.
  EXPECT_TRUE(station.requestLog().empty());
}

TEST_F(AccountApiTest, ChangeActionsUpdateOnlyTheirFieldsOfTheRecord) {
  loginAsSample();
  auto& users = UserService::sharedInstance();
  auto a = std::make_shared<Answers>();
  users.changeUsername("xiaoyu2026", kSamplePassword, ok(a), fail(a));
  waitFor(a);
  ASSERT_EQ(a->response.code(), 0) << a->response.message().value_or("");
  Json stored = users.userInfoDic();
  EXPECT_EQ(stored["username"], "xiaoyu2026");
  EXPECT_EQ(stored["username_change_times"], 0);
  // JSON numbers compare by value, so 0.0 would pass the check above; this one also requires an
  // integer.
  EXPECT_TRUE(stored["username_change_times"].is_number_integer());
  EXPECT_EQ(users.userInfo()->username, "xiaoyu2026");

  auto p = std::make_shared<Answers>();
  users.changePassword("new-pass", kSamplePassword, ok(p), fail(p));
  waitFor(p);
  ASSERT_EQ(p->response.code(), 0) << p->response.message().value_or("");
  // Three parts joined by tabs: the old password, then the new one twice, although the caller gave
  // it once.
  EXPECT_EQ(
      requestsFor("user", "profile/changePassword")[0].params["password"],
      DataEncrypt::String2EncryptLogin(kSamplePassword + "\tnew-pass\tnew-pass", ConfigService::sharedInstance()));

  auto e = std::make_shared<Answers>();
  // An empty nickname means "leave it as it is": the key is not sent, and the nickname in the
  // record keeps its value.
  users.profileEdit("", "江小鱼儿", ok(e), fail(e));
  waitFor(e);
  ASSERT_EQ(e->response.code(), 0);
  auto sent = requestsFor("user", "profile/edit")[0].params;
  EXPECT_FALSE(sent.contains("nickname"));
  EXPECT_EQ(users.userInfoDic()["realname"], "江小鱼儿");
  EXPECT_EQ(users.userInfoDic()["nickname"], "江小鱼");
  EXPECT_EQ(users.userInfoDic()["auth"], users.auth());

  // A refused change leaves the record alone and still reaches the success completion.
  const Json before = users.userInfoDic();
  auto r = std::make_shared<Answers>();
  // Gives the password set a few steps earlier, which is the current one by now.
  users.changeUsername("again", "new-pass", ok(r), fail(r));
  waitFor(r);
  EXPECT_EQ(r->response.code(), 20601);
  EXPECT_EQ(users.userInfoDic(), before);
}

// A reply that arrives after the user signed out must not write into the emptied record: that
// would leave a signed-in user without a token at the next read of the session.
TEST_F(AccountApiTest, ALateAccountReplyAfterSignOutLeavesTheSessionSignedOut) {
  // A call to make while signed in; its reply is then left to arrive after the sign-out. The name
  // labels the round when a check fails.
  struct Case {
    const char* name;
    std::function<void(UserService&, UserService::ResponseBlock, UserService::ErrorBlock)> send;
  };
  const Case cases[] = {
      {"profileEdit", [](UserService& u, auto ok, auto fail) { u.profileEdit("", "迟到的名字", ok, fail); }},
      {"profile", [](UserService& u, auto ok, auto fail) { u.profile(ok, fail); }},
      {"certifyEmailCode", [](UserService& u, auto ok, auto fail) { u.certifyEmailCode("a@b.cn", false, ok, fail); }},
      {"changePassword",
       [](UserService& u, auto ok, auto fail) { u.changePassword(kSamplePassword, kSamplePassword, ok, fail); }},
  };
  auto& users = UserService::sharedInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round ends signed out, so the next has to sign in again for its request to carry a
    // token.
    loginAsSample();
    auto a = std::make_shared<Answers>();
    c.send(users, ok(a), fail(a));
    users.removeUserInfo();  // the user signs out while the request is on its way
    // Waiting comes after the sign-out on purpose: the other way round, the reply would find a
    // signed-in user and the round would prove nothing.
    waitFor(a);
    ASSERT_TRUE(a->gotResponse) << a->error;
    // The station must have accepted the request. A refused one carries no new data to write, and
    // the empty record below would then say nothing about late replies.
    EXPECT_EQ(a->response.code(), 0) << a->response.message().value_or("");
    EXPECT_TRUE(users.userInfoDic().empty()) << users.userInfoDic().dump();
    EXPECT_FALSE(users.auth());
    EXPECT_FALSE(users.isLogin());
  }
}

TEST_F(AccountApiTest, TransportFailureReachesTheErrorCompletionAndChangesNothing) {
  loginAsSample();
  const Json before = UserService::sharedInstance().userInfoDic();
  // Stopped after the login, so that there is a session to lose and no server to answer the next
  // call.
  station.stop();
  auto a = std::make_shared<Answers>();
  UserService::sharedInstance().profile(ok(a), fail(a));
  waitFor(a);
  EXPECT_FALSE(a->gotResponse);
  EXPECT_FALSE(a->error.empty());
  // A failed connection is no reason to sign out: the record, token included, stays as it was.
  EXPECT_EQ(UserService::sharedInstance().userInfoDic(), before);
}

}  // namespace

namespace {

TEST_F(AccountApiTest, AddressesTravelWithBooleanFlagsAndComeBackAsModels) {
  loginAsSample();
  auto& users = UserService::sharedInstance();
  auto add = std::make_shared<Answers>();
  users.addAddress("江瑜", "330102", "延安路 1 号", "310002", "13800138000", true, ok(add), fail(add));
  waitFor(add);
  ASSERT_EQ(add->response.code(), 0) << add->response.message().value_or("");
  auto sent = requestsFor("user", "address/add");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].params["is_default"].is_boolean());
  EXPECT_EQ(sent[0].params["is_default"], true);
  auto added = add->response.model<AddressModel>();
  // Fatal, because the id of this model is what the deletions below use.
  ASSERT_TRUE(added);
  EXPECT_TRUE(added->is_default);

  auto first = std::make_shared<Answers>();
  // Moves the default from the address just added to the one the sample user already had.
  users.setDefaultAddress("501", ok(first), fail(first));
  waitFor(first);
  ASSERT_EQ(first->response.code(), 0);

  auto all = std::make_shared<Answers>();
  users.getAllAddress(ok(all), fail(all));
  waitFor(all);
  auto list = all->response.models<AddressModel>();
  // The sample user's one address and the one added here.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0]->is_default);
  // The new address was added as the default; a user has one default, so choosing the other has to
  // clear this flag.
  EXPECT_FALSE(list[1]->is_default);

  auto removed = std::make_shared<Answers>();
  users.deleteAddress(*added->id, ok(removed), fail(removed));
  waitFor(removed);
  EXPECT_EQ(removed->response.code(), 0);
  auto missing = std::make_shared<Answers>();
  // The same id a second time: the station no longer knows the address and must refuse instead of
  // reporting success again.
  users.deleteAddress(*added->id, ok(missing), fail(missing));
  waitFor(missing);
  EXPECT_NE(missing->response.code(), 0);
}

// An edit carries every field of the form, the default flag as a boolean, and answers with the
// address as it now stands; an address the user does not have is refused.
TEST_F(AccountApiTest, AnAddressEditSendsTheWholeFormAndComesBackAsTheEditedModel) {
  loginAsSample();
  auto& users = UserService::sharedInstance();
  auto add = std::make_shared<Answers>();
  users.addAddress("江瑜", "330102", "延安路 1 号", "310002", "13800138000", true, ok(add), fail(add));
  waitFor(add);
  auto added = add->response.model<AddressModel>();
  ASSERT_TRUE(added && added->id);

  auto edit = std::make_shared<Answers>();
  // Every value differs from the one the address was added with, the flag included, so a field
  // that is forgotten or sent stale shows up in the checks below.
  users.editAddress(*added->id, "江小瑜", "330106", "文三路 2 号", "310012", false, ok(edit), fail(edit));
  waitFor(edit);
  ASSERT_EQ(edit->response.code(), 0) << edit->response.message().value_or("");
  auto sent = requestsFor("user", "address/edit");
  // Counted before the edit of the unknown address below, which sends a second request to the same
  // action.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].params["id"], *added->id);
  EXPECT_EQ(sent[0].params["name"], "江小瑜");
  EXPECT_EQ(sent[0].params["districtid"], "330106");
  EXPECT_EQ(sent[0].params["address"], "文三路 2 号");
  EXPECT_EQ(sent[0].params["postcode"], "310012");
  EXPECT_TRUE(sent[0].params["is_default"].is_boolean());
  auto edited = edit->response.model<AddressModel>();
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->name.value_or(""), "江小瑜");
  EXPECT_EQ(edited->address.value_or(""), "文三路 2 号");

  auto unknown = std::make_shared<Answers>();
  users.editAddress("no-such-address", "江小瑜", "330106", "文三路 2 号", "310012", false, ok(unknown), fail(unknown));
  waitFor(unknown);
  // Separates a refusal by the station from a request that failed on the way; without a response
  // the code below would mean nothing.
  ASSERT_TRUE(unknown->gotResponse) << unknown->error;
  EXPECT_NE(unknown->response.code(), 0);
}

// The registration licence is read with a GET and its text comes back in `content`; deleting the
// avatar is a POST under the user's session that gives the default picture back.
TEST_F(AccountApiTest, TheLicenceIsAGetAndTheAvatarDeleteAPostUnderTheSession) {
  auto& users = UserService::sharedInstance();
  auto licence = std::make_shared<Answers>();
  users.getRegisterLicense(ok(licence), fail(licence));
  waitFor(licence);
  ASSERT_EQ(licence->response.code(), 0) << licence->error;
  ASSERT_EQ(requestsFor("user", "register/license").size(), 1u);
  EXPECT_EQ(requestsFor("user", "register/license")[0].method, "GET");
  EXPECT_TRUE(licence->response.data().contains("content")) << licence->response.data().dump();

  // The licence was asked for before this point; deleting the avatar needs the session that starts
  // here.
  loginAsSample();
  auto removed = std::make_shared<Answers>();
  users.deleteAvatar(ok(removed), fail(removed));
  waitFor(removed);
  ASSERT_EQ(removed->response.code(), 0) << removed->response.message().value_or("");
  auto sent = requestsFor("user", "avatar/delete");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(removed->response.message().value_or(""), "头像已删除");
}

TEST_F(AccountApiTest, RegistrationCarriesTheReferrerOnlyWhenGiven) {
  auto a = std::make_shared<Answers>();
  // The fourth argument is the referrer. The end-to-end test above covers the other side, where an
  // empty one leaves the key out of the request.
  UserService::sharedInstance().userRegister("13700000001", "123456", "pw", "13800138000", false, ok(a), fail(a));
  waitFor(a);
  ASSERT_EQ(a->response.code(), 0) << a->response.message().value_or("");
  EXPECT_EQ(requestsFor("user", "register")[0].params["referrerMobile"], "13800138000");
  // The same mobile number again is refused, and the caller still hears of it through success.
  auto again = std::make_shared<Answers>();
  UserService::sharedInstance().userRegister("13700000001", "123456", "pw", "", false, ok(again), fail(again));
  waitFor(again);
  // The refusal must come as a response, so a caller that looks only at its error completion would
  // miss it.
  ASSERT_TRUE(again->gotResponse);
  EXPECT_EQ(again->response.code(), 20304);
}

}  // namespace
