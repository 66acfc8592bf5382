/*
 * Lays out 16-bit stereo PCM behind a fixed 44-byte header, either in memory at once or streamed
 * to disk. Header builds that block for writing and reading alike: ReadWav uses it as the pattern
 * a file has to match. WavWriter goes Open, Write, Close: Open puts down a header with a zero data
 * size, Write appends samples and counts frames, and Close seeks back to fill in the sizes.
 */
#include "platform/media/wav_writer.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/media/audio_renderer.h"

namespace tb {

namespace {

// Lowest byte first by shifting, so the result does not depend on the machine's byte order: v =
// 0x1234 with bytes = 2 gives 34 12.
void PutLe(unsigned char* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::array<unsigned char, 44> Header(uint32_t dataBytes) {
  std::array<unsigned char, 44> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file, so it is the other 36 header bytes
  // plus the samples: 4,000 data bytes give 4,036.
  PutLe(&h[4], 36 + dataBytes, 4);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  PutLe(&h[16], 16, 4);
  PutLe(&h[20], 1, 2);  // PCM
  PutLe(&h[22], kOutputChannels, 2);
  PutLe(&h[24], kOutputRate, 4);
  // Bytes per second: 44,100 frames of 2 channels at 2 bytes make 176,400.
  PutLe(&h[28], kOutputRate * kOutputChannels * 2, 4);
  PutLe(&h[32], kOutputChannels * 2, 2);
  PutLe(&h[34], 16, 2);
  std::memcpy(&h[36], "data", 4);
  PutLe(&h[40], dataBytes, 4);
  return h;
}

}  // namespace

std::string WavBytes(const int16_t* samples, int64_t frames) {
  const uint64_t bytes = static_cast<uint64_t>(std::max<int64_t>(frames, 0)) * kOutputChannels * 2;
  // The clamp keeps 36 + dataBytes from wrapping round in 32 bits.
  const auto h = Header(static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFull - 36)));
  std::string out(h.begin(), h.end());
  out.resize(h.size() + bytes);
  for (uint64_t i = 0; i < bytes / 2; ++i)
    PutLe(reinterpret_cast<unsigned char*>(&out[h.size() + 2 * i]), static_cast<uint16_t>(samples[i]), 2);
  return out;
}

bool ReadWav(const std::filesystem::path& file, std::vector<int16_t>& pcm, std::string& problem) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    problem = std::strerror(errno);
    return false;
  }
  std::string bytes;
  std::array<char, 65536> chunk;
  for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0;) bytes.append(chunk.data(), n);
  std::fclose(f);
  const auto want = Header(0);
  // Everything but the two sizes must match the header this game writes.
  bool same = bytes.size() >= want.size();
  for (size_t i = 0; same && i < want.size(); ++i)
    if ((i < 4 || i >= 8) && (i < 40) && bytes[i] != static_cast<char>(want[i])) same = false;
  if (!same) {
    problem = "not a song of this game";
    return false;
  }
  auto le32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
  };
  const uint64_t data = le32(40);
  // A file that was never closed still carries the zero data size from Open, so samples after it
  // make the lengths disagree. The modulo refuses half frames, as one stereo frame is 4 bytes.
  if (le32(4) != 36 + data || data != bytes.size() - want.size() || data % 4 != 0) {
    problem = "torn or corrupt";
    return false;
  }
  pcm.resize(static_cast<size_t>(data / 2));
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(bytes[44 + 2 * i]) |
                                                        (static_cast<unsigned char>(bytes[45 + 2 * i]) << 8)));
  return true;
}

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::filesystem::path& file) {
  // Finishes a file that is still open, so its sizes are written and its handle is not lost.
  Close();
  failed_ = false;
  frames_ = 0;
  file_ = std::fopen(file.c_str(), "wb");
  if (!file_) {
    error_ = std::strerror(errno);
    return false;
  }
  const auto h = Header(0);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
  return true;
}

void WavWriter::Write(const int16_t* samples, int64_t frames) {
  if (!file_ || frames <= 0) return;
  // The file is little-endian whatever the machine.
  std::array<unsigned char, 4096> buf;
  const int64_t count = frames * kOutputChannels;
  for (int64_t at = 0; at < count;) {
    // The buffer holds 2,048 samples, so 3,000 frames (6,000 samples) go out as 2,048, 2,048 and
    // 1,904.
    const int64_t n = std::min<int64_t>(count - at, static_cast<int64_t>(buf.size() / 2));
    for (int64_t i = 0; i < n; ++i) PutLe(&buf[static_cast<size_t>(2 * i)], static_cast<uint16_t>(samples[at + i]), 2);
    // A short write is only remembered here; Close reports it.
    if (std::fwrite(buf.data(), 2, static_cast<size_t>(n), file_) != static_cast<size_t>(n)) failed_ = true;
    at += n;
  }
  frames_ += frames;
}

bool WavWriter::Close() {
  // A repeated call, such as the destructor's after an explicit Close, ends here with the earlier
  // result.
  if (!file_) return !failed_;
  // A WAV file holds at most 4 GiB of samples: a longer run keeps its first 4 GiB readable.
  const uint64_t bytes = static_cast<uint64_t>(frames_) * kOutputChannels * 2;
  const auto h = Header(static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFull - 36)));
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
  // fclose flushes what is still buffered, so a full disk may show up only at this point.
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  if (failed_ && error_.empty()) error_ = "a write failed";
  return !failed_;
}

}  // namespace tb
