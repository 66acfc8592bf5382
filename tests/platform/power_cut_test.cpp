// The durable-file layer over a file system that loses power: at a random call, every write not
// yet made durable is thrown away (unsynced data and unsynced renames and new names alike), as
// the crash tests of careful embedded databases do. After each cut every file parses and every
// record the layer reported stored is there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/durable_file.h"
#include "test_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;

struct PowerCut {};

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The machine's file system in one folder, with a shadow of what is durable: the contents of a
// file as of its last sync, and the folder's names as of the folder's last sync. Cut() puts the
// folder back to that shadow. From call number `cutAt` on, every call throws PowerCut.
class PowerCutFileSystem : public FileSystem {
 public:
  explicit PowerCutFileSystem(fs::path folder) : folder_(std::move(folder)) {}
  uint64_t cutAt = UINT64_MAX;
  uint64_t calls = 0;

  int Open(const fs::path& file, int flags, mode_t mode) override {
    Tick();
    const int fd = FileSystem::Open(file, flags, mode);
    if (fd < 0) return fd;
    if (flags & O_DIRECTORY) {
      dirs_.insert(fd);
      return fd;
    }
    const std::string name = file.filename().string();
    if (!names_.count(name)) names_[name] = next_++;
    inodeOf_[fd] = names_[name];
    return fd;
  }
  ssize_t Write(int fd, const char* data, size_t size) override {
    Tick();
    return FileSystem::Write(fd, data, size);
  }
  ssize_t ReadAt(int fd, char* data, size_t size, off_t offset) override {
    Tick();
    return FileSystem::ReadAt(fd, data, size, offset);
  }
  int SyncData(int fd) override { return Sync(fd); }
  int SyncAll(int fd) override { return Sync(fd); }
  int Truncate(int fd, off_t size) override {
    Tick();
    return FileSystem::Truncate(fd, size);
  }
  off_t Size(int fd) override {
    Tick();
    return FileSystem::Size(fd);
  }
  int Close(int fd) override {
    inodeOf_.erase(fd);
    dirs_.erase(fd);
    return FileSystem::Close(fd);
  }
  int Rename(const fs::path& from, const fs::path& to) override {
    Tick();
    const int r = FileSystem::Rename(from, to);
    if (r == 0) {
      names_[to.filename().string()] = names_[from.filename().string()];
      names_.erase(from.filename().string());
    }
    return r;
  }
  int Remove(const fs::path& file) override {
    Tick();
    const int r = FileSystem::Remove(file);
    if (r == 0) names_.erase(file.filename().string());
    return r;
  }

  // The power goes: open files are lost, and the folder holds what was durable.
  void Cut() {
    for (const auto& [fd, inode] : inodeOf_) FileSystem::Close(fd);
    for (int fd : dirs_) FileSystem::Close(fd);
    inodeOf_.clear();
    dirs_.clear();
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove(entry.path());
    for (const auto& [name, inode] : durableNames_) std::ofstream(folder_ / name, std::ios::binary) << durable_[inode];
    names_ = durableNames_;
    cutAt = UINT64_MAX;
  }

 private:
  void Tick() {
    if (++calls >= cutAt) throw PowerCut{};
  }
  int Sync(int fd) {
    Tick();
    if (dirs_.count(fd)) {
      durableNames_ = names_;
      return 0;
    }
    auto it = inodeOf_.find(fd);
    if (it == inodeOf_.end()) return FileSystem::SyncAll(fd);
    // Its contents as they are now, read under its present name.
    std::string text;
    for (const auto& [name, inode] : names_)
      if (inode == it->second) text = Contents(folder_ / name);
    durable_[it->second] = text;
    return 0;
  }

  fs::path folder_;
  int next_ = 1;
  std::map<std::string, int> names_, durableNames_;
  std::map<int, std::string> durable_;
  std::map<int, int> inodeOf_;
  std::set<int> dirs_;
};

TEST(PowerCut, TheTestFileSystemLosesWhatWasNotMadeDurable) {
  TempDir dir("cut");
  PowerCutFileSystem pfs(dir.path);
  auto write = [&](const char* name, const char* text) {
    const int fd = pfs.Open(dir / name, O_WRONLY | O_CREAT, 0644);
    ASSERT_TRUE(WriteAll(fd, text, pfs));
    pfs.Close(fd);
  };
  write("loose.txt", "never synced");
  pfs.Cut();
  EXPECT_FALSE(fs::exists(dir / "loose.txt")) << "a new name the folder never synced is lost";
  write("named.txt", "never synced");
  ASSERT_TRUE(ReplaceFile(dir / "kept.json", "{\"a\": 1}", pfs));
  pfs.Cut();
  EXPECT_EQ(Contents(dir / "named.txt"), "") << "a synced name keeps only synced data";
  EXPECT_EQ(Contents(dir / "kept.json"), "{\"a\": 1}");
}

TEST(PowerCut, AfterAThousandCutsEveryFileParsesAndEveryRecordReportedStoredIsThere) {
  std::mt19937 rng(1234);
  int storedRecords = 0, replaced = 0;
  TempDir dir("cut");
  TestEngine t;
  for (int cut = 0; cut < 1000; ++cut) {
    for (const auto& entry : fs::directory_iterator(dir.path)) fs::remove(entry.path());
    PowerCutFileSystem pfs(dir.path);
    const fs::path settings = dir / "prefs.json", records = dir / "records.jsonl";
    std::vector<std::string> stored;  // records whose Append returned true, in order
    std::string inFlight;             // the record being appended when the power went
    std::string lastReplaced, replacing;
    pfs.cutAt = 1 + rng() % 120;
    try {
      JsonLinesFile lines(pfs);
      ASSERT_TRUE(lines.Open(records, t.engine.Log(), "record file"));
      for (int i = 0;; ++i) {
        if (rng() % 3 == 0) {
          replacing = nlohmann::json{{"n", i}, {"pad", std::string(rng() % 600, 'p')}}.dump();
          if (ReplaceFile(settings, replacing, pfs)) lastReplaced = replacing;
          replacing.clear();
        } else {
          inFlight = nlohmann::json{{"n", i}}.dump();
          if (lines.Append(inFlight)) stored.push_back(inFlight);
          inFlight.clear();
        }
      }
    } catch (const PowerCut&) {
    }
    pfs.Cut();

    if (!lastReplaced.empty() || fs::exists(settings)) {
      const std::string text = Contents(settings);
      EXPECT_TRUE(text == lastReplaced || text == replacing) << "cut " << cut << ": the file is one whole version";
    }
    if (!lastReplaced.empty()) ++replaced;
    JsonLinesFile reopened(pfs);
    ASSERT_TRUE(reopened.Open(records, t.engine.Log(), "record file")) << "cut " << cut;
    reopened.Close();
    std::vector<std::string> kept;
    std::ifstream in(records);
    for (std::string line; std::getline(in, line);) {
      EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << "cut " << cut << ": " << line;
      kept.push_back(line);
    }
    ASSERT_GE(kept.size(), stored.size()) << "cut " << cut << ": a record reported stored is gone";
    for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(kept[i], stored[i]) << "cut " << cut;
    if (kept.size() > stored.size()) {
      EXPECT_EQ(kept.back(), inFlight) << "cut " << cut << ": only the record in flight";
    }
    EXPECT_LE(kept.size(), stored.size() + 1);
    storedRecords += static_cast<int>(stored.size());
  }
  EXPECT_GT(storedRecords, 1000) << "the cuts came while records were being written";
  EXPECT_GT(replaced, 100);
}

}  // namespace
}  // namespace tb::testing
