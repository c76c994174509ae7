#include "platform/store/Keychain.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
