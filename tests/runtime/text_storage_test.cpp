/*
 * Exercises a text storage that keeps the bytes of its texts in a fixed 256-byte area and hands
 * out handles to them. A fixture builds a fresh area, storage and reporter for each test, so
 * nothing carries over. The sizes are picked by arithmetic: a 50-byte text takes 53 bytes, and
 * such sums decide when a text fits, when compaction has to run first and when the storage is
 * full. The last two tests damage the area on purpose and expect the internal error to arrive as
 * an exception.
 */
#include "runtime/text_storage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/unwind.h"
#include "stray_writes.h"
#include "throwing_reporter.h"

namespace tarvelin {
namespace {

using test::StorageArea;
using test::ThrowingReporter;

class TextStorageTest : public ::testing::Test {
 protected:
  // Members are built in declaration order and destroyed in reverse, so the area and the reporter
  // exist before the storage is given them and outlive it.
  TextStorageTest() : area(256), storage(area.memory()) { storage.setReporter(&reporter); }
  ThrowingReporter reporter;
  StorageArea area;
  TextStorage storage;
};

TEST_F(TextStorageTest, TextsKeepTheirBytesAndCompare) {
  TextValue a = storage.make("10 PRINT");
  TextValue b = storage.make(std::string("10 PRINT"));
  TextValue c = storage.make("10 ");
  EXPECT_EQ(a.toString(), "10 PRINT");
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(c.equals("10 "));
  EXPECT_FALSE(c == a);
  EXPECT_TRUE(TextValue().empty());
  EXPECT_TRUE(storage.make("").empty());
  // Equal bytes are not shared: a and b count as two texts, c is the third.
  EXPECT_EQ(storage.liveTexts(), 3u);
}

struct ViewCase {
  std::size_t start;
  std::size_t length;
  const char* expected;
};

class TextViewTest : public TextStorageTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(TextViewTest, ReadsTheClippedPartAndMakesNothing) {
  const TextValue line = storage.make("120 PRINT X");
  const TextView view(line, GetParam().start, GetParam().length);
  EXPECT_TRUE(view.equals(GetParam().expected))
      << std::string(view.bytes().begin(), view.bytes().end());
  EXPECT_EQ(view.size(), std::string_view(GetParam().expected).size());
  EXPECT_EQ(storage.liveTexts(), 1u);
}

// The line has 11 bytes, so start 9 leaves two of them, while starts 11 and 200 leave none.
INSTANTIATE_TEST_SUITE_P(Parts, TextViewTest,
                         ::testing::Values(ViewCase{0, 4, "120 "}, ViewCase{4, 255, "PRINT X"},
                                           ViewCase{0, 0, ""}, ViewCase{11, 3, ""},
                                           ViewCase{9, 255, " X"}, ViewCase{200, 255, ""},
                                           ViewCase{0, 1000, "120 PRINT X"}));

TEST_F(TextStorageTest, ViewFollowsItsTextThroughCompactionAndReassignment) {
  TextValue line = storage.make(std::string(60, 'a'));
  TextValue dying = storage.make(std::string(60, 'x'));
  line = storage.make("30 GOTO 10");
  const TextView prefix(line, 0, 3);
  // The 13-byte block of the line now has 126 free bytes on one side and 117 on the other; the
  // next text needs 153.
  dying = TextValue();
  // Room for this text only comes from compaction, which moves the line's bytes down.
  const TextValue big = storage.make(std::string(150, 'y'));
  EXPECT_TRUE(prefix.equals("30 "));
  // The view reads whatever text its handle holds when it is read, clipped to it.
  line = storage.make("7");
  EXPECT_TRUE(prefix.equals("7"));
  line = TextValue();
  EXPECT_TRUE(prefix.bytes().empty());
  EXPECT_TRUE(TextView().bytes().empty());
}

TEST_F(TextStorageTest, CompactionMakesRoomAndKeepsLiveTexts) {
  // Interleave survivors with texts that die, so the free room lies between live blocks.
  std::vector<TextValue> survivors;
  for (int round = 0; round < 40; ++round) {
    TextValue dying = storage.make(std::string(20, 'x'));
    survivors.push_back(storage.make(std::to_string(round)));
    // Four handles stay after each round, so rounds 36 to 39 are left at the end. The loop makes
    // over 1,000 bytes of texts, which fit only if dead ones give their room back.
    if (survivors.size() > 4) survivors.erase(survivors.begin());
  }
  for (std::size_t i = 0; i < survivors.size(); ++i) {
    EXPECT_EQ(survivors[i].toString(), std::to_string(36 + i));
  }
}

TEST_F(TextStorageTest, FullStorageRaisesOutOfStringSpace) {
  std::vector<TextValue> held;
  try {
    for (;;) held.push_back(storage.make(std::string(50, 'y')));
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code, 14);
  }
  EXPECT_EQ(held.size(), 4u);  // 4 blocks of 53 bytes fill 256
  // The four blocks left 44 bytes, too few for a fifth; giving one back makes room for 53 again.
  held.pop_back();
  EXPECT_NO_THROW(held.push_back(storage.make(std::string(50, 'z'))));
}

TEST_F(TextStorageTest, ReleaseAllEmptiesTheStorageAndOldHandlesBecomeEmpty) {
  TextValue a = storage.make("abc");
  storage.releaseAll();
  EXPECT_EQ(storage.liveTexts(), 0u);
  EXPECT_EQ(storage.bytesInUse(), 0u);
  EXPECT_TRUE(a.empty());
  TextValue b = storage.make("def");
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.toString(), "def");
}

TEST_F(TextStorageTest, DamagedBackReferenceIsReportedAfterRelease) {
  {
    TextValue a = storage.make("abc");
    // The handle dies at the closing brace, outside the try, so its release must not throw; the
    // report is due from the next make.
    area.damageBackReference(a);
  }
  try {
    storage.make("next");
    FAIL() << "no report";
  } catch (const ThrowingReporter::Reported& r) {
    EXPECT_EQ(r.kind, InternalError::StringSpaceCorrupt);
  }
}

TEST_F(TextStorageTest, DamagedBlockIsReportedDuringCompaction) {
  TextValue keep = storage.make(std::string(100, 'k'));
  area.damageBlockLength(keep);
  TextValue filler = storage.make(std::string(100, 'f'));
  TextValue after = storage.make(std::string(10, 'g'));
  // This frees 103 bytes, with 37 more at the end of the area. Neither stretch holds the 123 bytes
  // needed next, but the 140 together do.
  filler = TextValue();  // its room lies between two live blocks
  try {
    TextValue big = storage.make(std::string(120, 'b'));  // needs compaction
    FAIL() << "no report";
  } catch (const ThrowingReporter::Reported& r) {
    EXPECT_EQ(r.kind, InternalError::StringSpaceCorruptDuringGc);
  }
}

}  // namespace
}  // namespace tarvelin
