/*
 * Holds the preferences in a map and writes them out as one whole JSON file. dirty_ connects the
 * two: SetInt raises it, Flush lowers it when it hands a snapshot to the writer, and a failed
 * write raises it again. An empty file_ means memory only, and then Flush queues nothing and
 * Forget deletes nothing.
 */
#include "platform/prefs.h"

#include <chrono>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/durable_file.h"
#include "platform/engine.h"
#include "platform/json_text.h"

namespace tb {

void PreferenceStore::OpenInMemory() {
  file_.clear();
  values_.clear();
  dirty_ = false;
}

void PreferenceStore::Open(const std::filesystem::path& dataDir) {
  file_ = dataDir / PreferenceStore::kFileName;
  values_.clear();
  dirty_ = false;
  std::error_code ec;
  // Having no file yet is no error: the store starts empty and nothing is written until a value is
  // set.
  if (!std::filesystem::exists(file_, ec)) return;
  std::string problem;
  {
    const std::optional<std::string> text = ReadFile(file_, 1 << 24, engine_.Files());
    if (!text) {
      problem = "cannot be read";
    } else {
      try {
        const auto j = ParseJsonText(*text);
        if (!j.is_object()) throw std::runtime_error("not an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
          const auto n = Int32Of(it.value());
          // One bad value rejects the whole file, so play never starts from a part of the
          // preferences.
          if (!n) throw std::runtime_error("\"" + it.key() + "\" is not a 32-bit integer");
          values_[it.key()] = *n;
        }
      } catch (const JsonTextError& e) {
        problem = std::string("is corrupt (expected ") + e.what() + ")";
      } catch (const std::exception& e) {
        problem = std::string("is corrupt (") + e.what() + ")";
      }
    }
  }
  if (problem.empty()) return;
  // Drops the keys stored before the bad one: in {"a": 1, "b": "x"}, a is already in the map when
  // b throws.
  values_.clear();
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  // Every copy set aside is kept: a second one in the same second gets a number of its own.
  const std::string base = file_.string() + ".corrupt-" + std::to_string(stamp);
  std::filesystem::path aside = base;
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
  // file_ keeps the original path, so the next flush with changes writes a new file there.
  std::filesystem::rename(file_, aside, ec);
  if (ec) {
    engine_.Log().Error("the preference file " + file_.string() + " " + problem + " and cannot be moved aside (" +
                        ec.message() + "); play starts with empty preferences");
    return;
  }
  engine_.Log().Error("the preference file " + file_.string() + " " + problem + "; it was moved to " +
                      aside.filename().string() + " and play starts with empty preferences");
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
  // The map's std::less<> comparator lets a string_view be looked up without building a string.
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), value);
  else
    it->second = value;
  // Raised even when the value is the same as before, so that too leads to a write.
  dirty_ = true;
  Tracer& trace = engine_.Trace();
  if (trace.Active()) trace.Write({{"pref", std::string(key)}, {"value", value}});
}

void PreferenceStore::Forget() {
  // A flush still queued would bring the file back.
  engine_.Writer().Drain();
  values_.clear();
  dirty_ = false;
  if (file_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(file_, ec);
}

bool PreferenceStore::Flush() {
  if (!dirty_) return true;
  if (file_.empty()) {
    dirty_ = false;
    return true;
  }
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [k, v] : values_) j[k] = v;
  // Lowered before queueing, because the callback may raise it again and must have the last word.
  // A SetInt made while the write waits raises it as well, and its value goes out with the next
  // flush.
  dirty_ = false;
  auto write = ReplaceFileWork(engine_.Files(), file_, j.dump(2) + "\n", "the preferences could not be written to ");
  // The callback holds `this`, so the store has to outlive its queued writes.
  auto written = [this](const WriteOutcome& outcome) {
    failures_.Report(engine_.Log(), outcome, "the preferences are written to " + file_.string() + " again");
    // Tried again at the next frame's flush.
    if (!outcome.ok) dirty_ = true;
  };
  // A newer copy of the file takes the place of one still waiting last in the queue.
  engine_.Writer().Queue(std::move(write), std::move(written), this);
  // Without a writer thread the outcome has already reached failures_ by now.
  return engine_.Writer().Threaded() || !failures_.Failing();
}

}  // namespace tb
