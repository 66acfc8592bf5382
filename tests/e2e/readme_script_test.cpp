// The script shown in README.md runs as it stands: a reader who copies it gets a stage with a
// character on it, not an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runner_support.h"

namespace tb::testing {
namespace {

// The fenced block must follow the words "A script", so a JSON block earlier in the README is
// passed over. A missing marker gives an empty string, which the test reports as no script.
std::string ReadmeScript() {
  std::ifstream in(std::filesystem::path(TINYBAND_SOURCE_ASSETS).parent_path() / "README.md");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  const size_t intro = text.find("A script");
  if (intro == std::string::npos) return {};
  const size_t open = text.find("```json\n", intro);
  if (open == std::string::npos) return {};
  // Eight characters are skipped, three backticks, "json" and the newline, so the text starts at
  // the script's first character.
  const size_t begin = open + 8;
  const size_t close = text.find("```", begin);
  if (close == std::string::npos) return {};
  return text.substr(begin, close - begin);
}

TEST(ReadmeScript, RunsToItsQuitWithTheDrummerOnTheFirstSlot) {
  const std::string script = ReadmeScript();
  ASSERT_FALSE(script.empty()) << "README.md shows no script";
  TempDir dir("readme");
  WriteFile(dir / "script.json", script);
  const RunResult r = RunTinyband({"--headless", "--script", (dir / "script.json").string(), "--trace",
                                   (dir / "trace.jsonl").string(), "--screenshot-dir", dir.path.string()});
  ASSERT_EQ(r.status, 0) << r.output;

  // Without this flag a trace with no inspect line would skip both expectations in the loop and
  // still pass.
  bool inspected = false;
  for (const auto& line : ReadTrace(dir / "trace.jsonl")) {
    if (!line.contains("inspect")) continue;
    inspected = true;
    EXPECT_EQ(line["object"], "Canvas/Stage/Slot1/Pad");
    // Searching the dumped fields finds the drum's path whichever field holds it.
    EXPECT_NE(line["fields"].dump().find("Canvas/Tray/Drum"), std::string::npos) << line.dump();
  }
  EXPECT_TRUE(inspected);
#ifdef TINYBAND_HAS_SDL
  EXPECT_TRUE(std::filesystem::exists(dir / "stage.png"));
#endif
}

}  // namespace
}  // namespace tb::testing
