#pragma once
// Forgetting this device: everything the game keeps about its player in the data folder goes, so
// that the next start is a fresh install. The runner's --forget and a grown-ups' screen use it.
#include <filesystem>
#include <string>
#include <vector>

namespace tb {

class Engine;

// The data folder's entries that hold the player's data: the preferences, the analytics and
// attribution records and install ids (with their temporary and set-aside copies), and the
// songs/ and pictures/ folders. Device settings (ads.json) are not the player's and stay.
bool IsPlayerDataEntry(const std::string& name);

// Deletes the player's entries of `dir` (a link is deleted, never followed). Returns the names
// deleted; `problem` gets a message when something could not be deleted.
std::vector<std::string> ForgetDataFolder(const std::filesystem::path& dir, std::string* problem = nullptr);

// In a running game: the preferences read as never written, the analytics and attribution SDKs
// forget their records and install ids, and the data folder's player entries are deleted.
// Returns false (with a logged error) when something could not be deleted.
bool ForgetDevice(Engine& engine);

}  // namespace tb
