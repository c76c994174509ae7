// The ordered to-many relation and the two save levels of the object store.
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ObjectStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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
