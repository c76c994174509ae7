#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/store/Keychain.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

TEST(Keychain, ItemsByServiceAndAccountSurviveReopenInAPrivateFile) {
  testing_support::TempDir dir;
  std::string file = dir.file("Keychains/keychain.json");
  {
    store::Keychain keychain(file);
    EXPECT_FALSE(keychain.password("com.tolvekasp.session", "com.tolvekasp.velmora"));
    ASSERT_TRUE(keychain.setPassword("com.tolvekasp.session", "com.tolvekasp.velmora", "{\"auth\":\"a1\"}"));
    ASSERT_TRUE(keychain.setPassword("com.tolvekasp.session", "com.tolvekasp.velmora_storePlaintextUsername", "小明"));
    ASSERT_TRUE(keychain.setPassword("com.tolvekasp.session", "com.tolvekasp.velmora", "{\"auth\":\"a2\"}"));
  }
  store::Keychain keychain(file);
  EXPECT_EQ(keychain.password("com.tolvekasp.session", "com.tolvekasp.velmora"), "{\"auth\":\"a2\"}");
  EXPECT_EQ(keychain.password("com.tolvekasp.session", "com.tolvekasp.velmora_storePlaintextUsername"), "小明");
  EXPECT_FALSE(keychain.password("other.service", "com.tolvekasp.velmora"));
  ASSERT_TRUE(keychain.remove("com.tolvekasp.session", "com.tolvekasp.velmora"));
  EXPECT_FALSE(keychain.password("com.tolvekasp.session", "com.tolvekasp.velmora"));
  EXPECT_TRUE(keychain.password("com.tolvekasp.session", "com.tolvekasp.velmora_storePlaintextUsername"));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  // Nobody else reads the folder either: its file names say which services keep secrets.
  ASSERT_EQ(stat(dir.file("Keychains").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700);
}

// Lookups answer from memory, so each change must be the file's too: after every kind of change the
// open keychain and one opened afresh on its file (the next start) answer alike, and a change the
// disk refuses is kept by neither.
TEST(Keychain, EveryChangeALookupSeesIsTheFilesToo) {
  testing_support::TempDir dir;
  const std::string file = dir.file("Keychains/keychain.json");
  const std::vector<std::pair<std::string, std::string>> items = {{"com.tolvekasp.session", "com.tolvekasp.velmora"},
                                                                  {"com.tolvekasp.ftp", "password"}};
  store::Keychain keychain(file);
  auto sameAfterRestart = [&](const std::string& step) {
    store::Keychain restarted(file);
    for (const auto& [service, account] : items)
      EXPECT_EQ(keychain.password(service, account), restarted.password(service, account)) << step << " " << account;
  };
  struct Change {
    const char* what;
    std::function<bool()> make;
    std::optional<std::string> session;  // the session's value after it
  };
  const std::vector<Change> changes = {
      {"set", [&] { return keychain.setPassword(items[0].first, items[0].second, "{\"auth\":\"a1\"}"); },
       "{\"auth\":\"a1\"}"},
      {"another", [&] { return keychain.setPassword(items[1].first, items[1].second, "pw-1"); }, "{\"auth\":\"a1\"}"},
      {"replace", [&] { return keychain.setPassword(items[0].first, items[0].second, "a2"); }, "a2"},
      {"kept aside", [&] { return keychain.keepItemAside(items[0].first, items[0].second); }, std::nullopt},
      {"set again", [&] { return keychain.setPassword(items[0].first, items[0].second, "a3"); }, "a3"},
      {"remove", [&] { return keychain.remove(items[0].first, items[0].second); }, std::nullopt},
  };
  for (const auto& change : changes) {
    ASSERT_TRUE(change.make()) << change.what;
    EXPECT_EQ(keychain.password(items[0].first, items[0].second), change.session) << change.what;
    sameAfterRestart(change.what);
  }
  std::string aside;
  ASSERT_TRUE(foundation::paths::readFile(file + ".corrupt", aside));
  EXPECT_EQ(aside, "a2");

  ASSERT_TRUE(keychain.setPassword(items[0].first, items[0].second, "before"));
  {
    testing_support::ScopedFullDisk full;
    EXPECT_FALSE(keychain.setPassword(items[0].first, items[0].second, "refused"));
    EXPECT_FALSE(keychain.setPassword("new.service", "x", "refused"));
    EXPECT_FALSE(keychain.remove(items[1].first, items[1].second));
  }
  EXPECT_EQ(keychain.password(items[0].first, items[0].second), "before");
  EXPECT_FALSE(keychain.password("new.service", "x"));
  EXPECT_EQ(keychain.password(items[1].first, items[1].second), "pw-1");
  sameAfterRestart("refused");
}

// A damaged file is read once, as the keychain opens: set aside and said once, the keychain answers
// what was sound in it (nothing when it is no JSON object), and its first change makes a sound file.
TEST(Keychain, ADamagedFileIsSaidOnceAndItsSoundItemsStay) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::string> kept;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"garbage", "\x01 not a keychain", std::nullopt, "keychain file is damaged, starting empty"},
      {"wrong types", R"({"svc": {"a": "kept", "b": 5}, "other": [1]})", "kept",
       "keychain file holds items of the wrong type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    const std::string file = dir.file("keychain.json");
    ASSERT_TRUE(foundation::paths::writeFileAtomically(file, c.text));
    foundation::log::ScopedCapture log;
    store::Keychain keychain(file);
    EXPECT_TRUE(keychain.startedFromDamagedFile());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(keychain.password("svc", "a"), c.kept);
      EXPECT_FALSE(keychain.password("svc", "b"));
    }
    ASSERT_TRUE(keychain.setPassword("svc", "c", "new"));
    size_t said = 0;
    for (const auto& line : log.lines()) said += line.find("keychain") != std::string::npos;
    EXPECT_EQ(said, 1u);
    EXPECT_TRUE(log.contains(c.said));
    std::string aside;
    ASSERT_TRUE(foundation::paths::readFile(file + ".corrupt", aside));
    EXPECT_EQ(aside, c.text);
    store::Keychain restarted(file);
    EXPECT_FALSE(restarted.startedFromDamagedFile());
    EXPECT_EQ(restarted.password("svc", "a"), c.kept);
    EXPECT_EQ(restarted.password("svc", "c"), "new");
  }
}

// A write of the keychain ended by a kill at any moment leaves no copy of the session beside it
// that outlives the next start: what an earlier version left (a temporary file of a random name)
// is removed as the keychain is read, and a sign-out then leaves the session in no file.
TEST(Keychain, AKilledWriteLeavesNoCopyOfTheSessionOnceTheNextStartHasRun) {
  testing_support::TempDir dir;
  const std::string file = dir.file("Keychains/keychain.json");
  const std::string token = "session-token-that-must-not-stay";
  ASSERT_TRUE(foundation::paths::createDirectories(dir.file("Keychains")));
  // As an earlier version's write left it when killed.
  ASSERT_TRUE(foundation::paths::writeFileAtomically(file + ".tmp123456", "{\"s\":{\"a\":\"" + token + "\"}}"));
  // Writes killed at many moments: each child writes the session over and over until killed.
  const std::string padding(1 << 20, 'x');
  for (int kill = 0; kill < 12; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;)
        (void)foundation::paths::writeFileAtomically(file,
                                                     "{\"s\":{\"a\":\"" + token + "\",\"p\":\"" + padding + "\"}}");
    }
    ::usleep(static_cast<useconds_t>(2000 + kill * 1500));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  auto filesHolding = [&](const std::string& text) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("Keychains"))) {
      std::string bytes;
      if (foundation::paths::readFile(entry.path().string(), bytes) && bytes.find(text) != std::string::npos)
        found.push_back(entry.path().filename().string());
    }
    return found;
  };
  // Written without a name until whole, a write killed leaves a named copy only in the moment
  // between naming it and its rename: at most the planted one and a rare such moment are there.
  EXPECT_LE(filesHolding(token).size(), 3u);
  {
    foundation::log::ScopedCapture quiet;
    store::Keychain keychain(file);
    // The keychain itself, where a write got through before its kill; nothing else.
    for (const auto& name : filesHolding(token)) EXPECT_EQ(name, "keychain.json");
    ASSERT_TRUE(keychain.remove("s", "a"));
  }
  EXPECT_TRUE(filesHolding(token).empty());
}
