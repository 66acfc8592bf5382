#pragma once
// Runs the tinyband binary as a child process and collects its exit status, output and trace.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_support.h"

namespace tb::testing {

// The small asset folder the runner tests play.
inline const std::string kFixture = std::string(TINYBAND_TEST_FIXTURES) + "/assets";

struct RunResult {
  int status = -1;
  std::string output;  // standard output and standard error together
};

inline RunResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::string cmd = "'" + program + "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " 2>&1";
  RunResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

inline RunResult RunTinyband(const std::vector<std::string>& args) { return RunProgram(TINYBAND_BINARY, args); }

inline std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

}  // namespace tb::testing
