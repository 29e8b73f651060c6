#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "runtime/text_storage.h"
#include "runtime/unwind.h"
#include "stray_writes.h"
#include "throwing_reporter.h"

namespace tarvelin {
namespace {

using test::StorageArea;
using test::ThrowingReporter;

// Bytes that differ from their neighbours, so a copy that drops, repeats or shifts a byte
// shows.
std::string pattern(std::size_t length, std::uint8_t seed) {
  std::string text(length, '\0');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(seed + i * 7 + i / 13);
  return text;
}

class TextStorageReuseTest : public ::testing::Test {
 protected:
  explicit TextStorageReuseTest(std::size_t capacity = 1024)
      : area(capacity), storage(area.memory()) {
    storage.setReporter(&reporter);
  }
  ThrowingReporter reporter;
  StorageArea area;
  TextStorage storage;
};

TEST_F(TextStorageReuseTest, EveryLengthIsCopiedExactly) {
  for (std::size_t length = 1; length <= kMaxTextLength; ++length) {
    const std::string source = pattern(length, static_cast<std::uint8_t>(length));
    const TextValue text = storage.make(source);
    ASSERT_EQ(text.toString(), source) << "length " << length;
    // A text made from part of another copies from inside the storage to its top.
    for (std::size_t start : {std::size_t{0}, std::size_t{1}, length / 2}) {
      const TextValue part = storage.make(TextView(text, start, length).bytes());
      ASSERT_EQ(part.toString(), source.substr(start)) << "length " << length << " from " << start;
    }
  }
}

// The order in which texts die decides how their room joins up; whatever the order,
// compaction must keep the survivors and count the room exactly.
struct ReleaseOrder {
  const char* name;
  std::vector<int> dying;  // indexes of the eight texts made, in the order they are released
  friend void PrintTo(const ReleaseOrder& c, std::ostream* os) { *os << c.name; }
};

class ReleaseOrderTest : public TextStorageReuseTest,
                         public ::testing::WithParamInterface<ReleaseOrder> {
 protected:
  ReleaseOrderTest() : TextStorageReuseTest(400) {}
};

TEST_P(ReleaseOrderTest, SurvivorsOutliveCompaction) {
  std::vector<TextValue> texts;
  for (int i = 0; i < 8; ++i) texts.push_back(storage.make(pattern(20 + i, 'a' + i)));
  for (int i : GetParam().dying) texts[i] = TextValue();

  std::size_t expectedBytes = 0;
  for (int i = 0; i < 8; ++i) {
    if (!texts[i].empty()) expectedBytes += 3 + texts[i].size();
  }
  EXPECT_EQ(storage.bytesInUse(), expectedBytes);
  EXPECT_EQ(storage.liveTexts(), 8 - GetParam().dying.size());

  // Two texts that fill the storage to the last byte, which takes all the dead room.
  TextValue big = storage.make(pattern(200, 'B'));
  const std::size_t rest = storage.capacity() - expectedBytes - 203 - 3;
  TextValue more = storage.make(pattern(rest, 'M'));
  EXPECT_EQ(more.toString(), pattern(rest, 'M'));
  for (int i = 0; i < 8; ++i) {
    if (!texts[i].empty()) {
      EXPECT_EQ(texts[i].toString(), pattern(20 + i, 'a' + i)) << i;
    }
  }
  EXPECT_EQ(big.toString(), pattern(200, 'B'));
  EXPECT_EQ(storage.bytesInUse(), storage.capacity());
  EXPECT_THROW(storage.make("!"), RuntimeError);
}

INSTANTIATE_TEST_SUITE_P(Orders, ReleaseOrderTest,
                         ::testing::Values(ReleaseOrder{"Forward", {0, 1, 2, 3, 4, 5}},
                                           ReleaseOrder{"Backward", {5, 4, 3, 2, 1, 0}},
                                           ReleaseOrder{"Alternate", {0, 2, 4, 6}},
                                           ReleaseOrder{"FromTheTopDown", {7, 6, 5, 3}},
                                           ReleaseOrder{"MiddleOutward", {3, 4, 2, 5, 1, 6}},
                                           ReleaseOrder{"TwoRunsThenTheGap", {1, 2, 5, 6, 3, 4}},
                                           ReleaseOrder{"RunThenTheTop", {5, 6, 7}}),
                         [](const ::testing::TestParamInfo<ReleaseOrder>& order) {
                           return std::string(order.param.name);
                         });

TEST_F(TextStorageReuseTest, ReleasingTheTopAfterARunGivesBackBoth) {
  TextValue kept = storage.make("kept");
  TextValue a = storage.make(pattern(30, 'a'));
  TextValue b = storage.make(pattern(40, 'b'));
  a = TextValue();
  b = TextValue();
  EXPECT_EQ(storage.bytesInUse(), 3u + 4u);
  // The room is taken again from where `a` began, next to the survivor.
  TextValue c = storage.make(pattern(60, 'c'));
  EXPECT_EQ(storage.bytesInUse(), 3u + 4u + 3u + 60u);
  EXPECT_EQ(kept.toString(), "kept");
  EXPECT_EQ(c.toString(), pattern(60, 'c'));
}

TEST_F(TextStorageReuseTest, HandlesFromBeforeARestartNeverTouchNewTexts) {
  TextValue old1 = storage.make("old one");
  TextValue old2 = storage.make("old two");
  storage.releaseAll();
  TextValue fresh1 = storage.make("fresh one");
  TextValue fresh2 = storage.make("fresh two");
  EXPECT_TRUE(old1.empty());
  EXPECT_TRUE(storage.copy(old2).empty());

  old1 = TextValue();
  { TextValue gone = std::move(old2); }
  EXPECT_EQ(storage.liveTexts(), 2u);
  EXPECT_EQ(fresh1.toString(), "fresh one");
  EXPECT_EQ(fresh2.toString(), "fresh two");

  // The descriptors the old handles gave back serve new texts, and compaction finds every
  // block owned as it should be.
  std::vector<TextValue> more;
  for (int i = 0; i < 40; ++i) {
    TextValue dying = storage.make(pattern(40, 'd'));
    more.push_back(storage.make(std::to_string(i)));
  }
  EXPECT_EQ(fresh1.toString(), "fresh one");
  EXPECT_EQ(more.back().toString(), "39");
  EXPECT_EQ(storage.liveTexts(), 42u);
}

TEST_F(TextStorageReuseTest, DamageBesideReleasedRoomIsStillFound) {
  TextValue before = storage.make(pattern(100, 'p'));
  TextValue damaged = storage.make(pattern(100, 'q'));
  TextValue after = storage.make(pattern(100, 'r'));
  before = TextValue();
  after = TextValue();
  area.damageBackReference(damaged);
  try {
    damaged = TextValue();
    storage.make("next");
    FAIL() << "no report";
  } catch (const ThrowingReporter::Reported& r) {
    EXPECT_EQ(r.kind, InternalError::StringSpaceCorrupt);
  }
}

TEST_F(TextStorageReuseTest, DamageAfterReleasedRoomIsFoundWhileCompacting) {
  std::vector<TextValue> dead;
  for (int i = 0; i < 5; ++i) dead.push_back(storage.make(pattern(100, 'x')));
  TextValue damaged = storage.make(pattern(50, 'k'));
  TextValue top = storage.make(pattern(10, 't'));
  dead.clear();  // one run of released room lies before the damaged block
  area.damageBlockLength(damaged);
  try {
    std::vector<TextValue> filling;
    for (int i = 0; i < 10; ++i) filling.push_back(storage.make(pattern(200, 'f')));
    FAIL() << "no report";
  } catch (const ThrowingReporter::Reported& r) {
    EXPECT_EQ(r.kind, InternalError::StringSpaceCorruptDuringGc);
  }
}

}  // namespace
}  // namespace tarvelin
