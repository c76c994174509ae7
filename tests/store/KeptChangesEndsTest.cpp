// Kept changes at the ends of a run that the quit does not see: changes kept while the run goes on
// (the application went to the background) and then saved, an end between that save and the kept
// file's removal, and a start that could not open its store between two that could.
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/store/ObjectStore.h"
#include "platform/store/UnsavedChanges.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace kept_changes_ends {
namespace {

using store::EntityDescription;
using store::FieldType;
using store::ObjectStore;

const EntityDescription kConversation{"DSConversation", {{"title", FieldType::Text}, {"lastText", FieldType::Text}}};

std::vector<std::string> titles(ObjectStore& store) {
  std::vector<std::string> out;
  for (const auto& row : store.findAll(kConversation).valueOr({}))
    out.push_back(row->text("title").value_or("") + "/" + row->text("lastText").value_or(""));
  return out;
}

std::string readText(const std::string& path) {
  std::string text;
  foundation::paths::readFile(path, text);
  return text;
}

// Changes kept while the run goes on, then more typed, then a save that works: the kept file goes
// with it. Where the run ends between the save and the file's removal (the file put back here), the
// next start does not take the kept rows a second time, nor as new rows beside the saved ones.
TEST(KeptChangesEnds, ChangesKeptInTheRunGoWithTheSaveThatWritesThem) {
  testing_support::TempDir dir;
  const std::string path = dir.file("run.sqlite");
  foundation::log::ScopedCapture quiet;
  std::string keptFile;
  {
    ObjectStore store;
    ASSERT_TRUE(store.open(path, {kConversation}));
    store.setSaveFaultForTesting("database or disk is full");
    auto first = store.create(kConversation);
    first->setText("title", "Q1");
    first->setText("lastText", "一");
    store.create(kConversation)->setText("title", "Q2");
    EXPECT_FALSE(store.saveAndWait());
    EXPECT_TRUE(store.failedForWantOfSpace());
    ASSERT_TRUE(store.keepUnsavedChanges());
    keptFile = readText(store.keptChangesPath());
    ASSERT_FALSE(keptFile.empty());
    // The run goes on: a kept row grows, and the disk has room again.
    first->setText("lastText", "一二");
    store.setSaveFaultForTesting(std::nullopt);
    ASSERT_TRUE(store.saveAndWait());
    EXPECT_FALSE(std::filesystem::exists(store.keptChangesPath()));
    store.close();
  }
  // The end between the save and the removal: the file is back, as the kill left it.
  ASSERT_TRUE(foundation::paths::writeFileAtomically(path + "-unsaved", keptFile));
  const std::vector<std::string> expected{"Q1/一二", "Q2/"};
  ObjectStore store;
  ASSERT_TRUE(store.open(path, {kConversation}));
  EXPECT_EQ(titles(store), expected);
  EXPECT_FALSE(std::filesystem::exists(store.keptChangesPath()));
  store.close();
}

// A save that wrote the kept rows and an end before their file went; then a start whose store
// cannot be opened (a folder in its place), which takes the rows back in memory, changes one, and
// keeps them again; then a start that opens the store: each row once, with that change.
TEST(KeptChangesEnds, TakingBackStaysOnceAcrossAStartThatCouldNotOpenTheStore) {
  testing_support::TempDir dir;
  const std::string path = dir.file("chat.sqlite");
  foundation::log::ScopedCapture quiet;
  {
    ObjectStore store;
    ASSERT_TRUE(store.open(path, {kConversation}));
    store.setSaveFaultForTesting("database or disk is full");
    auto q1 = store.create(kConversation);
    q1->setText("title", "Q1");
    EXPECT_FALSE(store.saveAndWait());
    ASSERT_TRUE(store.keepUnsavedChanges());
    store.close();
  }
  const std::string keptFile = readText(path + "-unsaved");
  {
    // Taken back and saved; the kill comes before the kept file goes (put back here).
    ObjectStore store;
    ASSERT_TRUE(store.open(path, {kConversation}));
    EXPECT_EQ(titles(store), std::vector<std::string>{"Q1/"});
    ASSERT_TRUE(store.saveAndWait());
    store.close();
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path + "-unsaved", keptFile));
  }
  // The store cannot be opened: its file is aside, a folder in its place.
  for (const char* suffix : {"", "-wal", "-shm"})
    if (std::filesystem::exists(path + suffix))
      std::filesystem::rename(path + suffix, dir.file(std::string("aside") + suffix));
  std::filesystem::create_directories(path);
  {
    ObjectStore store;
    EXPECT_FALSE(store.open(path, {kConversation}));
    // A folder where the file should be is no want of space.
    EXPECT_FALSE(store.failedForWantOfSpace());
    auto rows = store.findAll(kConversation).valueOr({});
    ASSERT_EQ(rows.size(), 1u);
    rows[0]->setText("lastText", "在打不开的一次里写的");
    EXPECT_FALSE(store.saveAndWait());
    EXPECT_FALSE(store.failedForWantOfSpace());
    ASSERT_TRUE(store.keepUnsavedChanges());
    store.close();
  }
  std::filesystem::remove(path);
  for (const char* suffix : {"", "-wal", "-shm"})
    if (std::filesystem::exists(dir.file(std::string("aside") + suffix)))
      std::filesystem::rename(dir.file(std::string("aside") + suffix), path + suffix);
  for (int run = 0; run < 2; ++run) {
    ObjectStore store;
    ASSERT_TRUE(store.open(path, {kConversation}));
    EXPECT_EQ(titles(store), std::vector<std::string>{"Q1/在打不开的一次里写的"}) << run;
    ASSERT_TRUE(store.saveAndWait());
    store.close();
  }
}

// A conversation and its message kept; a run that did not see them wrote another conversation
// under the kept one's id. A run takes the conversation back (under a new id) and saves it, and ends
// before the kept file goes, the message still waiting: at the next start the message is in its own
// conversation, not in the one written since.
TEST(KeptChangesEnds, AMessageStillWaitingFollowsItsConversationSavedUnderANewIdBeforeAnEnd) {
  testing_support::TempDir dir;
  const std::string path = dir.file("moved.sqlite");
  foundation::log::ScopedCapture quiet;
  const EntityDescription message{
      "DSChatMessage",
      {{"text", FieldType::Text}, {"conversation", FieldType::Integer64, false, "", "DSConversation"}}};
  {
    ObjectStore store;
    ASSERT_TRUE(store.open(path, {kConversation, message}));
    store.setSaveFaultForTesting("database or disk is full");
    auto q1 = store.create(kConversation);
    q1->setText("title", "Q1");
    auto r1 = store.create(message);
    r1->setText("text", "R01");
    r1->setInteger("conversation", q1->objectId());
    EXPECT_FALSE(store.saveAndWait());
    ASSERT_TRUE(store.keepUnsavedChanges());
    store.close();
  }
  const std::string keptFile = readText(path + "-unsaved");
  {
    // A run that does not see the kept changes.
    std::filesystem::remove(path + "-unsaved");
    ObjectStore store;
    ASSERT_TRUE(store.open(path, {kConversation}));
    store.create(kConversation)->setText("title", "T2");
    ASSERT_TRUE(store.saveAndWait());
    store.close();
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path + "-unsaved", keptFile));
  }
  {
    // Only the conversations used: taken back, saved; the kill comes before the kept file goes.
    ObjectStore store;
    ASSERT_TRUE(store.open(path, {kConversation}));
    EXPECT_EQ(titles(store), (std::vector<std::string>{"T2/", "Q1/"}));
    ASSERT_TRUE(store.saveAndWait());
    store.close();
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path + "-unsaved", keptFile));
  }
  ObjectStore store;
  ASSERT_TRUE(store.open(path, {kConversation, message}));
  EXPECT_EQ(titles(store), (std::vector<std::string>{"T2/", "Q1/"}));
  auto q1 = store.findFirstByField(kConversation, "title", store::Value(std::string("Q1"))).valueOr(nullptr);
  ASSERT_TRUE(q1);
  auto messages = store.findAll(message).valueOr({});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]->integer("conversation"), q1->objectId());
  ASSERT_TRUE(store.saveAndWait());
  EXPECT_FALSE(std::filesystem::exists(store.keptChangesPath()));
}

}  // namespace
}  // namespace kept_changes_ends
