/*
 * Checks the local attribution store, which turns each ad revenue record into one JSON line, a
 * copy in memory and a trace entry. Most tests build a store directly on a test engine whose
 * options name a temporary data folder, log records made by Record, and read the file back with
 * FileLines. The rest cover what happens when the folder is absent or unwritable, or when earlier
 * files hold a bad id or a torn record.
 */
#include "platform/sdk/attribution_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/engine.h"
#include "test_support.h"

namespace tb {
namespace {

using testing::TempDir;

// Only the values that tests vary are arguments. The parameters are an ordered list of pairs, so
// ad_unit is at index 0 and ad_type at index 1, and tests rely on those positions.
AdRevenueRecord Record(double revenue, const std::string& unit, const std::string& type) {
  AdRevenueRecord r;
  r.monetizationNetwork = "SimBidder";
  r.mediationNetwork = "SimAdNetwork";
  r.revenue = revenue;
  r.currency = "USD";
  r.additionalParameters = {{"ad_unit", unit}, {"ad_type", type}};
  return r;
}

// Text after the last line break counts as a line too, so a leftover partial record would raise
// the count. A file that cannot be opened gives an empty list.
std::vector<std::string> FileLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(AttributionStore, AppendsOneLinePerRecordKeepingTheParameterOrder) {
  TempDir dir;
  EngineOptions options;
  options.dataDir = dir.path;
  testing::TestEngine t(options);
  AttributionStore store(t.engine);
  store.LogAdRevenue(Record(0.0021, "e2b9f4170c6d3a58", "INTER"));
  store.LogAdRevenue(Record(0.0002, "5d1e8c3a9f0b7e24", "BANNER"));

  const auto lines = FileLines(dir.path / AttributionStore::kFileName);
  ASSERT_EQ(lines.size(), 2u);
  const auto first = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(first["monetizationNetwork"], "SimBidder");
  EXPECT_EQ(first["mediationNetwork"], "SimAdNetwork");
  // 0.0021 has no exact binary form, so equality holds only if the file carries enough digits to
  // read back the same double.
  EXPECT_EQ(first["revenue"].get<double>(), 0.0021);
  EXPECT_EQ(first["currency"], "USD");
  EXPECT_EQ(first["additionalParameters"]["ad_unit"], "e2b9f4170c6d3a58");
  EXPECT_EQ(first["install"], store.InstallId());
  // Searches the raw text because parsing into nlohmann::json sorts the keys, which would put
  // ad_type before ad_unit whatever the file says.
  EXPECT_LT(lines[0].find("\"ad_unit\""), lines[0].find("\"ad_type\"")) << "parameters keep the order they were added";
  EXPECT_EQ(nlohmann::json::parse(lines[1])["additionalParameters"]["ad_type"], "BANNER");
  EXPECT_EQ(store.Records().size(), 2u);

  const auto traced = t.engine.Trace().Of("attribution");
  ASSERT_EQ(traced.size(), 2u);
  // The trace holds the parameters as an array of pairs, where the file has an object, so the
  // order is part of this comparison.
  EXPECT_EQ(traced[0]["attribution"]["additionalParameters"],
            nlohmann::json::parse(R"([["ad_unit", "e2b9f4170c6d3a58"], ["ad_type", "INTER"]])"));
}

TEST(AttributionStore, KeepsEarlierRecordsAndTheInstallIdAcrossRuns) {
  TempDir dir;
  EngineOptions options;
  options.dataDir = dir.path;
  std::string firstId;
  {
    // The first engine and store are gone before the second pair opens the folder, so the id and
    // the earlier record can only come from disk.
    testing::TestEngine t(options);
    AttributionStore store(t.engine);
    firstId = store.InstallId();
    store.LogAdRevenue(Record(0.5, "a", "MREC"));
  }
  testing::TestEngine t(options);
  AttributionStore store(t.engine);
  store.LogAdRevenue(Record(0.25, "b", "APPOPEN"));
  EXPECT_EQ(store.InstallId(), firstId);
  // The id is 32 lowercase hexadecimal digits without hyphens.
  EXPECT_EQ(firstId.size(), 32u);
  EXPECT_EQ(firstId.find_first_not_of("0123456789abcdef"), std::string::npos);
  const auto lines = FileLines(dir.path / AttributionStore::kFileName);
  // The second run must append: the 0.5 record stays first and 0.25 follows it.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["revenue"].get<double>(), 0.5);
  EXPECT_EQ(nlohmann::json::parse(lines[1])["revenue"].get<double>(), 0.25);
}

TEST(AttributionStore, ReplacesAMalformedInstallId) {
  TempDir dir;
  // This text is too short and contains characters that are not hexadecimal digits. The temporary
  // stream closes at once, so the store finds the complete file.
  std::ofstream(dir.path / AttributionStore::kInstallIdFileName) << "device-1234\n";
  EngineOptions options;
  options.dataDir = dir.path;
  testing::TestEngine t(options);
  AttributionStore store(t.engine);
  EXPECT_NE(store.InstallId(), "device-1234");
  EXPECT_EQ(store.InstallId().size(), 32u);
}

TEST(AttributionStore, LivesInMemoryWithoutADataFolder) {
  testing::TestEngine t;
  AttributionStore store(t.engine);
  store.LogAdRevenue(Record(1.0, "u", "REWARDED"));
  EXPECT_TRUE(store.File().empty());
  ASSERT_EQ(store.Records().size(), 1u);
  // Index 1 is ad_type, the second pair that Record adds.
  EXPECT_EQ(store.Records()[0].additionalParameters[1].second, "REWARDED");
  // Asks the engine for its own SDK, a different object from the local store above, and checks
  // only its type.
  EXPECT_NE(dynamic_cast<AttributionStore*>(&Attribution(t.engine)), nullptr)
      << "the local store is the default attribution SDK";
}

TEST(AttributionStore, AnUnwritableFolderIsLoggedAndTheRecordKept) {
  TempDir dir;
  // A file where the data folder should be: nothing can be created inside it.
  const auto blocked = dir.path / "blocked";
  std::ofstream(blocked) << "x";
  EngineOptions options;
  options.dataDir = blocked;
  testing::TestEngine t(options);
  AttributionStore store(t.engine);
  // The failed write must not throw, and the record must still be found in memory.
  store.LogAdRevenue(Record(0.1, "u", "INTER"));
  EXPECT_EQ(store.Records().size(), 1u);
  size_t errors = 0;
  // Each matching line adds one, as the condition converts to 0 or 1. The test asks for at least
  // one error and leaves the exact number open.
  for (const auto& l : t.engine.Log().Lines())
    errors += l.level == LogLevel::Error && l.text.find("attribution store: cannot") != std::string::npos;
  EXPECT_GE(errors, 1u);
}

TEST(AttributionStore, TracesEachRecordAsStoredOnlyOnceItIsOnDisk) {
  TempDir dir;
  // The lambda is called on the spot, so the options are complete before the engine is
  // constructed.
  testing::TestEngine t([&] {
    EngineOptions o;
    o.dataDir = dir.path;
    return o;
  }());
  // This store is a temporary that ends with the statement, so the trace and the file are examined
  // after it is gone.
  AttributionStore(t.engine).LogAdRevenue(Record(0.5, "e2b9f4170c6d3a58", "INTER"));
  const auto stored = t.engine.Trace().Of("stored");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["stored"], "attribution");
  EXPECT_EQ(FileLines(dir.path / AttributionStore::kFileName).size(), 1u);
  testing::TestEngine memory;
  AttributionStore inMemory(memory.engine);
  inMemory.LogAdRevenue(Record(0.5, "e2b9f4170c6d3a58", "INTER"));
  EXPECT_TRUE(memory.engine.Trace().Of("stored").empty()) << "nothing is stored without a data folder";
}
// A kill inside a write leaves part of a record at the end: it is cut off when the file is next
// opened, so that the next record does not glue onto it and every line reads.
TEST(AttributionStore, CutsARecordTornByAKillAndStartsTheNextOnItsOwnLine) {
  TempDir dir;
  const std::string whole = R"({"revenue":0.5})" "\n";
  // The second record stops in the middle of a key and has no line break, as after an interrupted
  // write. Binary mode keeps the bytes exactly as given.
  std::ofstream(dir.path / AttributionStore::kFileName, std::ios::binary) << whole << R"({"reven)";
  EngineOptions options;
  options.dataDir = dir.path;
  testing::TestEngine t(options);
  AttributionStore store(t.engine);
  store.LogAdRevenue(Record(0.25, "b", "APPOPEN"));
  const auto lines = FileLines(dir.path / AttributionStore::kFileName);
  // Had the torn piece stayed, the new record would either have joined it on one unreadable line
  // or made a third line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["revenue"].get<double>(), 0.5);
  EXPECT_EQ(nlohmann::json::parse(lines[1])["revenue"].get<double>(), 0.25);
  EXPECT_TRUE(testing::Logged(t.engine, "partial record"));
}

}  // namespace
}  // namespace tb
