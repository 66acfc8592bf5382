/*
 * Walks the source tree, matches each line of a file against a quoted-include pattern and looks up
 * the included folder in the set its own top folder may reach. Offenders are gathered in one list,
 * so a single run names them all.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tb::testing {
namespace {

namespace fs = std::filesystem;

// The game's folders point one way: modes -> app -> ads, analytics -> platform, and platform
// knows no game folder. The play-event components of analytics/ may read app's preference keys.
TEST(FolderDirection, NoSourceFileIncludesAFolderItMayNotReach) {
  const fs::path src = fs::path(TINYBAND_SOURCE_ASSETS).parent_path() / "src";
  // The sets are not followed transitively: modes may include app, yet not the ads or analytics
  // that app itself reaches.
  const std::map<std::string, std::set<std::string>> reaches = {
      {"platform", {"platform"}},
      {"ads", {"ads", "platform"}},
      {"analytics", {"analytics", "platform"}},
      {"app", {"app", "ads", "analytics", "platform"}},
      {"modes", {"modes", "app", "platform"}},
  };
  // Group 1 is the first folder, group 2 the rest: "platform/ui/button.h" gives platform and
  // ui/button.h. Angle-bracket includes and quoted names without a folder do not match.
  const std::regex include(R"(^\s*#\s*include\s*"([a-z_]+)/([^"]*)\")");
  std::vector<std::string> wrong;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), src);
    const std::string top = rel.begin()->string();
    auto allowed = reaches.find(top);
    // A file directly in src has its own name as top, so it finds no entry and is skipped.
    if (allowed == reaches.end()) continue;
    ++files;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string to = m[1].str();
      if (allowed->second.count(to)) continue;
      if (top == "analytics" && to == "app" && m[2].str() == "pref_keys.h") continue;
      wrong.push_back(rel.string() + " includes " + to + "/" + m[2].str());
    }
  }
  EXPECT_GT(files, 50) << "the source tree was found";
  EXPECT_THAT(wrong, ::testing::IsEmpty());
}

}  // namespace
}  // namespace tb::testing
