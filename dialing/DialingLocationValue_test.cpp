#include "dialing/DialingLocationValue.h"

#include <gtest/gtest.h>

#include "dialing/DialingTestWorld.h"
#include "platform/registry/RegistryHive.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

using namespace std::string_literals;

// UTF-16LE bytes of UTF-8 text that may hold NULs.
std::string Wide(const std::string& utf8) { return Utf8ToUtf16LeBytes(utf8); }

class DialingLocationValueTest : public ::testing::Test {
 protected:
  DialingLocationValueTest() : hive_(MakeMemoryRegistryHive()) {
    hive_->OpenKey(kDialingLocationsKey, true);
    location_.access = "9";
    location_.callWaiting = "*70,";
    pop_ = &world_.Pop({"US", "New York", "212", "5551234"});
  }

  std::optional<RegValue> Stored() { return hive_->QueryValue(kDialingLocationsKey, "0"); }

  dialing_testing::DialingWorld world_;
  std::unique_ptr<RegistryHive> hive_;
  DialLocation location_;
  const PopRecord* pop_;
  SavedDialingLocation saved_;
};

TEST_F(DialingLocationValueTest, WithoutStoredValueWritesWorkAndSavesNothing) {
  saved_.bytes = "stale";
  EXPECT_EQ(WriteDialingLocation(*hive_, location_, *pop_, saved_), 1);
  EXPECT_EQ(saved_.Size(), 0u);
  auto value = Stored();
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, RegType::MultiString);
  // Tone dialing: the last string is empty; then two more NULs.
  EXPECT_EQ(value->data, Wide("Work\0009g\0009g\0009g\000212\0*70,\0001\0\0\0\0"s));
  EXPECT_EQ(value->data.size(), 2u * 28u);
}

TEST_F(DialingLocationValueTest, KeepsTheStoredNameSavesTheValueAndRestoresItByteForByte) {
  // A value with trailing bytes the platform may keep: all of it comes back.
  const std::string original = Wide("Home\0Elsewhere\0\0"s) + "\x01\x02\x03"s;
  hive_->SetValue(kDialingLocationsKey, "0", RegValue{RegType::MultiString, original});
  location_.tonePulse = 1;
  location_.access = "";
  location_.callWaiting = "";

  EXPECT_EQ(WriteDialingLocation(*hive_, location_, *pop_, saved_), 1);
  EXPECT_EQ(saved_.bytes, original);
  EXPECT_EQ(Stored()->data, Wide("Home\0g\0g\0g\000212\0\0001\0001\0\0\0"s));

  EXPECT_TRUE(RestoreDialingLocation(*hive_, saved_));
  EXPECT_EQ(*Stored(), (RegValue{RegType::MultiString, original}));
  EXPECT_EQ(saved_.Size(), 0u);
  EXPECT_FALSE(RestoreDialingLocation(*hive_, saved_));  // nothing left to restore
}

TEST_F(DialingLocationValueTest, LocationNameIsCutAt127Characters) {
  std::string longName;
  for (int i = 0; i < 130; ++i) longName += "\xC3\xA9";  // é
  hive_->SetValue(kDialingLocationsKey, "0", RegValue::MultiString({longName}));
  ASSERT_EQ(WriteDialingLocation(*hive_, location_, *pop_, saved_), 1);
  auto strings = Stored()->AsMultiString();
  ASSERT_TRUE(strings);
  ASSERT_FALSE(strings->empty());
  EXPECT_EQ(CharCount((*strings)[0]), 127u);
}

TEST_F(DialingLocationValueTest, MissingKeyWritesNothing) {
  hive_->DeleteKey("ControlPanel\\Dial\\Locations");
  saved_.bytes = "kept";
  EXPECT_EQ(WriteDialingLocation(*hive_, location_, *pop_, saved_), 0);
  EXPECT_FALSE(hive_->OpenKey(kDialingLocationsKey, false));
  EXPECT_EQ(saved_.bytes, "kept");
}

TEST_F(DialingLocationValueTest, ValuesOver1024BytesAreNeverWritten) {
  // A new value that would not fit is not written; the saved value stays.
  const RegValue original = RegValue::MultiString({"Home"});
  hive_->SetValue(kDialingLocationsKey, "0", original);
  location_.access = std::string(200, '9');  // three copies: over 1024 bytes
  EXPECT_EQ(WriteDialingLocation(*hive_, location_, *pop_, saved_), 0);
  EXPECT_EQ(*Stored(), original);
  EXPECT_EQ(saved_.bytes, original.data);

  // A stored value that does not fit the saved buffer is left alone.
  const RegValue huge{RegType::MultiString, std::string(1026, 'a') + std::string(4, '\0')};
  hive_->SetValue(kDialingLocationsKey, "0", huge);
  location_.access = "9";
  EXPECT_EQ(WriteDialingLocation(*hive_, location_, *pop_, saved_), 0);
  EXPECT_EQ(*Stored(), huge);
  EXPECT_EQ(saved_.Size(), 0u);
}

}  // namespace
}  // namespace corvane
