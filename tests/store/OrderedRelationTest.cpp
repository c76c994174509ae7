// The ordered to-many relation and the two save levels of the object store.
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ObjectStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using store::EntityDescription;
using store::FieldType;
using store::ObjectRef;
using store::ObjectStore;

namespace ordered_relation_test {

const EntityDescription kOwner{"Owner", {{"name", FieldType::Text}}};
const EntityDescription kMember{"Member",
                                {{"text", FieldType::Text},
                                 {"owner", FieldType::Integer64, store::kIndexed},
                                 {"owner_order", FieldType::Integer64}}};
const ObjectStore::OrderedRelation kRelation{"owner", "owner_order"};

std::vector<std::string> textsOf(const std::vector<ObjectRef>& members) {
  std::vector<std::string> out;
  for (const auto& m : members) out.push_back(m->text("text").value_or("?"));
  return out;
}

class OrderedRelationTest : public ::testing::Test {
 protected:
  void open() { ASSERT_TRUE(db.open(dir.file("relation.sqlite"), {kOwner, kMember})); }
  ObjectRef member(const std::string& text) {
    auto m = db.create(kMember);
    m->setText("text", text);
    return m;
  }
  std::vector<std::string> membersOf(const ObjectRef& owner) {
    auto found = db.orderedMembers(owner, kMember, kRelation);
    EXPECT_TRUE(found) << found.error();
    return found ? textsOf(*found) : std::vector<std::string>{};
  }

  foundation::ManualClock clock{1.7e9};
  foundation::RunLoop loop{clock};
  testing_support::TempDir dir;
  ObjectStore db;
};

TEST_F(OrderedRelationTest, MembersReadBackInOrderOfFirstJoiningAcrossReopening) {
  open();
  auto a = db.create(kOwner), b = db.create(kOwner);
  auto first = member("first"), second = member("second"), third = member("third");
  // Created first, joined last.
  ASSERT_TRUE(db.appendToRelation(a, second, kRelation));
  ASSERT_TRUE(db.appendToRelation(a, third, kRelation));
  ASSERT_TRUE(db.appendToRelation(a, first, kRelation));
  // Joining again keeps the place.
  ASSERT_TRUE(db.appendToRelation(a, second, kRelation));
  ASSERT_TRUE(db.appendToRelation(b, member("other"), kRelation));
  EXPECT_EQ(membersOf(a), (std::vector<std::string>{"second", "third", "first"}));
  ASSERT_TRUE(db.saveAndWait());

  const int64_t aId = a->objectId();
  a.reset(), b.reset(), first.reset(), second.reset(), third.reset();
  db.close();
  open();
  auto again = db.findByObjectId(kOwner, aId);
  ASSERT_TRUE(again && *again);
  EXPECT_EQ(membersOf(*again), (std::vector<std::string>{"second", "third", "first"}));
  // A member joined after the reopening goes last, and a member moved to another owner leaves.
  ASSERT_TRUE(db.appendToRelation(*again, member("fourth"), kRelation));
  auto members = db.orderedMembers(*again, kMember, kRelation);
  ASSERT_TRUE(members);
  auto other = db.create(kOwner);
  ASSERT_TRUE(db.appendToRelation(other, (*members)[0], kRelation));
  EXPECT_EQ(membersOf(*again), (std::vector<std::string>{"third", "first", "fourth"}));
  EXPECT_EQ(membersOf(other), (std::vector<std::string>{"second"}));
}

// A long relation read a page at a time from the newest end, as a chat screen does: pages of the
// last members before the oldest one shown, with unsaved members and unsaved moves merged in.
TEST_F(OrderedRelationTest, PagesFromTheNewestEndMergeUnsavedChanges) {
  const EntityDescription paged{"Member",
                                {{"text", FieldType::Text},
                                 {"owner", FieldType::Integer64, store::kIndexed, "owner_order"},
                                 {"owner_order", FieldType::Integer64}}};
  ASSERT_TRUE(db.open(dir.file("pages.sqlite"), {kOwner, paged}));
  auto owner = db.create(kOwner), other = db.create(kOwner);
  auto add = [&](const ObjectRef& to, const std::string& text) {
    auto m = db.create(paged);
    m->setText("text", text);
    EXPECT_TRUE(db.appendToRelation(to, m, kRelation));
    return m;
  };
  for (int i = 1; i <= 7; ++i) {
    add(owner, "m" + std::to_string(i));
    add(other, "o" + std::to_string(i));  // interleaved: places are shared by every owner
  }
  ASSERT_TRUE(db.saveAndWait());
  auto page = [&](const ObjectRef& before, size_t count) {
    auto found = db.orderedMembersBefore(owner, paged, kRelation, before, count);
    EXPECT_TRUE(found) << found.error();
    return found ? *found : std::vector<ObjectRef>{};
  };
  auto newest = page(nullptr, 3);
  EXPECT_EQ(textsOf(newest), (std::vector<std::string>{"m5", "m6", "m7"}));
  auto older = page(newest.front(), 3);
  EXPECT_EQ(textsOf(older), (std::vector<std::string>{"m2", "m3", "m4"}));
  EXPECT_EQ(textsOf(page(older.front(), 3)), (std::vector<std::string>{"m1"}));
  EXPECT_TRUE(page(page(older.front(), 3).front(), 3).empty());

  // Unsaved: a new member goes on the newest page; a changed one keeps its place and shows its
  // change; one moved to the other owner leaves this owner's pages.
  add(owner, "m8");
  newest[1]->setText("text", "m6 changed");
  ASSERT_TRUE(db.appendToRelation(other, older[1], kRelation));
  EXPECT_EQ(textsOf(page(nullptr, 3)), (std::vector<std::string>{"m6 changed", "m7", "m8"}));
  EXPECT_EQ(textsOf(page(newest.front(), 3)), (std::vector<std::string>{"m1", "m2", "m4"}));

  // The place to page from must be one of the owner's members.
  auto stranger = add(other, "o8");
  EXPECT_FALSE(db.orderedMembersBefore(owner, paged, kRelation, stranger, 3));
  EXPECT_TRUE(page(nullptr, 0).empty());
}

// Declaring the owner field indexed then by the place replaces a plain index on it.
TEST_F(OrderedRelationTest, AnIndexThenByAPlaceReplacesThePlainIndex) {
  open();
  db.close();
  const EntityDescription paged{"Member",
                                {{"text", FieldType::Text},
                                 {"owner", FieldType::Integer64, store::kIndexed, "owner_order"},
                                 {"owner_order", FieldType::Integer64}}};
  ASSERT_TRUE(db.open(dir.file("relation.sqlite"), {kOwner, paged}));
  db.close();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(dir.file("relation.sqlite").c_str(), &raw), SQLITE_OK);
  std::vector<std::string> indexes;
  char* error = nullptr;
  sqlite3_exec(
      raw, "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Member'",
      [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "");
        return 0;
      },
      &indexes, &error);
  EXPECT_FALSE(error) << error;
  sqlite3_free(error);
  sqlite3_close(raw);
  EXPECT_EQ(indexes, (std::vector<std::string>{
                         R"(CREATE INDEX "_ix_Member.owner,owner_order" ON "Member" ("owner", "owner_order"))"}));

  // An index may only be ordered by another field of the entity.
  const EntityDescription wrong{"Wrong", {{"owner", FieldType::Integer64, store::kIndexed, "missing"}}};
  EXPECT_FALSE(wrong.problem().empty());
  const EntityDescription unindexed{"Wrong", {{"owner", FieldType::Integer64, false, "owner"}}};
  EXPECT_FALSE(unindexed.problem().empty());
}

TEST_F(OrderedRelationTest, ARelationNeedsTwoIntegerFields) {
  open();
  auto owner = db.create(kOwner);
  EXPECT_FALSE(db.appendToRelation(owner, member("x"), {"text", "owner_order"}));
  EXPECT_FALSE(db.appendToRelation(owner, member("x"), {"owner", "missing"}));
  EXPECT_FALSE(db.appendToRelation(nullptr, member("x"), kRelation));
}

TEST_F(OrderedRelationTest, AContextSaveReachesTheFileOnlyWithTheNextStoreSave) {
  open();
  db.create(kOwner)->setText("name", "context only");
  ASSERT_TRUE(db.saveContext());
  EXPECT_TRUE(db.hasChanges());
  db.close();
  open();
  EXPECT_TRUE(db.findAll(kOwner)->empty());

  db.create(kOwner)->setText("name", "context then store");
  bool answered = false;
  db.saveContextAsync([&](bool ok, const std::string&) { answered = ok; });
  EXPECT_FALSE(answered);  // the caller's own work finishes first
  loop.drain();
  EXPECT_TRUE(answered);
  ASSERT_TRUE(db.saveAndWait());
  db.close();
  open();
  auto owners = db.findAll(kOwner);
  ASSERT_EQ(owners->size(), 1u);
  EXPECT_EQ((*owners)[0]->text("name"), "context then store");
}

TEST_F(OrderedRelationTest, FindByObjectIdSeesUnsavedAndNotDeletedObjects) {
  open();
  auto owner = db.create(kOwner);
  EXPECT_EQ(*db.findByObjectId(kOwner, owner->objectId()), owner);
  EXPECT_EQ(*db.findByObjectId(kOwner, owner->objectId() + 100), nullptr);
  db.remove(owner);
  EXPECT_EQ(*db.findByObjectId(kOwner, owner->objectId()), nullptr);
}

}  // namespace ordered_relation_test
