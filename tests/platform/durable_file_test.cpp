/*
 * Checks two ways of writing files that must survive a failure: JsonLinesFile appends one record
 * per line, and ReplaceFile puts a whole new text in place of the old one. Both accept a
 * FileSystem, and the tests pass one that shortens, interrupts or refuses calls. Results are read
 * back from disk, so a test sees what a later run would find.
 */
#include "platform/durable_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/engine.h"
#include "test_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;

void Put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(JsonLinesFile, CutsATornLastRecordOnOpenSoThatTheNextStartsOnItsOwnLine) {
  const std::string longTorn = std::string(5000, 'x');
  struct Case {
    const char* what;
    std::string before;
    std::string kept;
  };
  const Case cases[] = {
      {"an empty file", "", ""},
      {"whole records", "{\"a\":1}\n{\"b\":2}\n", "{\"a\":1}\n{\"b\":2}\n"},
      {"a torn last record", "{\"a\":1}\n{\"b\":", "{\"a\":1}\n"},
      {"a torn record longer than one read", "{\"a\":1}\n" + longTorn, "{\"a\":1}\n"},
      {"nothing but a torn record", "{\"a\"", ""},
  };
  for (const Case& c : cases) {
    TempDir dir("lines");
    TestEngine t;
    const fs::path file = dir / "records.jsonl";
    Put(file, c.before);
    {
      // The inner scope ends the writer's life before the file is read back.
      JsonLinesFile lines;
      ASSERT_TRUE(lines.Open(file, t.engine.Log(), "record file")) << c.what;
      ASSERT_TRUE(lines.Append("{\"z\":26}")) << c.what;
    }
    EXPECT_EQ(ReadAll(file), c.kept + "{\"z\":26}\n") << c.what;
    // Only the cases with a torn record lose text, and only those may log the warning.
    const bool cut = c.kept != c.before;
    EXPECT_EQ(Logged(t.engine, "ended in a partial record"), cut) << c.what;
  }
}

TEST(JsonLinesFile, MakesANewFileAndItsFolder) {
  TempDir dir("lines");
  TestEngine t;
  const fs::path file = dir / "deeper/records.jsonl";
  JsonLinesFile lines;
  ASSERT_TRUE(lines.Open(file, t.engine.Log(), "record file"));
  EXPECT_EQ(lines.File(), file);
  ASSERT_TRUE(lines.Append("{}"));
  lines.Close();
  EXPECT_TRUE(lines.File().empty());
  EXPECT_FALSE(lines.Append("{}")) << "a closed file takes no record";
  EXPECT_EQ(ReadAll(file), "{}\n");
}

// Writes at most `chunk` bytes a call, is interrupted now and then, and runs out of space after
// `room` bytes; it remembers the size at the last data sync.
class FlakyFileSystem : public FileSystem {
 public:
  ssize_t Write(int fd, const char* data, size_t size) override {
    // Every third call is interrupted before it writes or uses up any room, so a caller has to
    // repeat it with the same bytes.
    if (++calls % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    const size_t n = std::min({size, chunk, room});
    room -= n;
    return FileSystem::Write(fd, data, n);
  }
  int SyncData(int fd) override {
    // The size is taken as the sync starts, so bytes written after the last sync make it differ
    // from the file's final size.
    dataSyncedAt = Size(fd);
    return FileSystem::SyncData(fd);
  }
  int Rename(const fs::path& from, const fs::path& to) override {
    if (failRename) {
      errno = EXDEV;
      return -1;
    }
    return FileSystem::Rename(from, to);
  }
  size_t chunk = 3;
  size_t room = SIZE_MAX;
  bool failRename = false;
  int calls = 0;
  // Stays -1 until the first data sync.
  off_t dataSyncedAt = -1;
};

TEST(JsonLinesFile, ARecordThatDoesNotFitIsTakenBackAndEveryReturnedRecordIsSynced) {
  TempDir dir("lines");
  TestEngine t;
  FlakyFileSystem flaky;
  const fs::path file = dir / "records.jsonl";
  JsonLinesFile lines(flaky);
  ASSERT_TRUE(lines.Open(file, t.engine.Log(), "record file"));
  // The record and its newline are 12 bytes, so at 3 bytes a call they need at least four
  // successful writes.
  ASSERT_TRUE(lines.Append("{\"first\":1}")) << "short and interrupted writes go on";
  EXPECT_EQ(flaky.dataSyncedAt, static_cast<off_t>(ReadAll(file).size())) << "synced before returning";

  // The second record needs 13 bytes with its newline. Five of them reach the file before the
  // space runs out, and these must be removed again without losing errno.
  flaky.room = 5;
  EXPECT_FALSE(lines.Append("{\"second\":2}"));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(ReadAll(file), "{\"first\":1}\n") << "no half record stays behind";

  flaky.room = SIZE_MAX;
  // The file still takes records after a failed one, and this one starts right after the first
  // record's newline.
  ASSERT_TRUE(lines.Append("{\"third\":3}"));
  EXPECT_EQ(ReadAll(file), "{\"first\":1}\n{\"third\":3}\n");
}

TEST(ReplaceFile, WritesTheWholeFileOrLeavesTheOldOne) {
  TempDir dir("replace");
  FlakyFileSystem flaky;
  const fs::path file = dir / "prefs.json";
  Put(file, "old");
  ASSERT_TRUE(ReplaceFile(file, "a longer new text", flaky)) << "short and interrupted writes go on";
  EXPECT_EQ(ReadAll(file), "a longer new text");

  // Here the new text can be written in full and only the last step, the rename, fails. With room
  // for 2 bytes further down, the writing itself fails.
  flaky.failRename = true;
  EXPECT_FALSE(ReplaceFile(file, "lost", flaky));
  EXPECT_EQ(errno, EXDEV) << "the cause survives the clean-up";
  flaky.failRename = false;
  flaky.room = 2;
  EXPECT_FALSE(ReplaceFile(file, "too long", flaky));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(ReadAll(file), "a longer new text");
  EXPECT_FALSE(fs::exists(file.string() + ".tmp")) << "no temp file is left behind";
  EXPECT_EQ(ReadFile(file), "a longer new text");
  // The second argument limits how many bytes are read, and a missing file gives nullopt and not
  // an empty text.
  EXPECT_EQ(ReadFile(file, 3), "a l");
  EXPECT_EQ(ReadFile(dir / "absent"), std::nullopt);
}

}  // namespace
}  // namespace tb::testing
