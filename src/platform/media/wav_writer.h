#pragma once
// Reads and writes the mix as a 44,100 Hz, 16-bit, stereo, little-endian PCM WAV file, streamed: the sizes
// in the header are written when the file is closed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tb {

// The whole file for `frames` interleaved stereo frames, for writing in one piece.
std::string WavBytes(const int16_t* samples, int64_t frames);

// Reads a file in exactly that format into `pcm`; false with the reason in `problem` for any
// other file (foreign, torn or corrupt).
bool ReadWav(const std::filesystem::path& file, std::vector<int16_t>& pcm, std::string& problem);

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates (or truncates) the file; false with the reason in `Error()`.
  bool Open(const std::filesystem::path& file);
  // Interleaved stereo frames.
  void Write(const int16_t* samples, int64_t frames);
  // Writes the header's sizes and closes; false when any write failed.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  int64_t Frames() const { return frames_; }
  const std::string& Error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  int64_t frames_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace tb
