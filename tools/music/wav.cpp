// wav.cpp -- reads and writes 16-bit PCM WAV files, little-endian whatever the machine.
#include "wav.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Moves samples between files and Pcm. Both readers load the whole file into memory first;
// read_wav then walks its chunks, while read_raw has no header to go by and takes rate and
// channels from the caller. The writer streams its header and samples out byte by byte.
static bool read_file(const char *path, std::vector<unsigned char> &out)
{
  FILE *f = fopen(path, "rb");
  if (!f)
    return false;
  unsigned char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
    out.insert(out.end(), chunk, chunk + n);
  fclose(f);
  return true;
}

static uint32_t le32(const unsigned char *p)
{
  // The cast keeps a top byte of 128 or more from shifting into the sign bit of an int.
  return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint16_t le16(const unsigned char *p)
{
  return (uint16_t)(p[0] | p[1] << 8);
}

bool read_wav(const char *path, Pcm &out)
{
  std::vector<unsigned char> b;
  if (!read_file(path, b) || b.size() < 12 || memcmp(b.data(), "RIFF", 4) || memcmp(&b[8], "WAVE", 4))
    return false;
  size_t pos = 12;
  bool fmt = false;
  while (pos + 8 <= b.size()) {
    uint32_t len = le32(&b[pos + 4]);
    // Clamped to the bytes left, so a cut-off file still yields what it has. Length 0 means up to
    // the end: at pos 36 of 100 bytes, have is 56.
    size_t have = std::min<size_t>(len ? len : b.size(), b.size() - pos - 8);
    const unsigned char *body = &b[pos + 8];
    if (!memcmp(&b[pos], "fmt ", 4) && have >= 16) {
      if (le16(body) != 1 || le16(body + 14) != 16)
        return false;
      out.channels = le16(body + 2);
      out.rate = (int)le32(body + 4);
      fmt = true;
    } else if (!memcmp(&b[pos], "data", 4) && fmt) {
      out.samples.resize(have / 2);
      for (size_t i = 0; i < out.samples.size(); i++)
        out.samples[i] = (int16_t)le16(body + 2 * i);
      return out.channels > 0;
    }
    // Chunks are padded to even length: a 5-byte body advances pos by 14.
    pos += 8 + have + (have & 1);
  }
  return false;
}

bool read_raw(const char *path, int rate, int channels, Pcm &out)
{
  std::vector<unsigned char> b;
  if (!read_file(path, b))
    return false;
  out.rate = rate;
  out.channels = channels;
  // An odd last byte is dropped: 7 bytes give 3 samples.
  out.samples.resize(b.size() / 2);
  memcpy(out.samples.data(), b.data(), out.samples.size() * 2);
  return true;
}

static void put32(FILE *f, uint32_t v)
{
  unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                        (unsigned char)(v >> 24)};
  fwrite(b, 1, 4, f);
}

static void put16(FILE *f, uint16_t v)
{
  unsigned char b[2] = {(unsigned char)v, (unsigned char)(v >> 8)};
  fwrite(b, 1, 2, f);
}

bool write_wav(const char *path, const Pcm &pcm)
{
  FILE *f = fopen(path, "wb");
  if (!f)
    return false;
  const uint32_t bytes = (uint32_t)(pcm.samples.size() * 2);
  fwrite("RIFF", 1, 4, f);
  // 36 is "WAVE" (4), the fmt chunk (24) and the data header (8).
  put32(f, 36 + bytes);
  fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, (uint16_t)pcm.channels);
  put32(f, (uint32_t)pcm.rate);
  put32(f, (uint32_t)(pcm.rate * 2 * pcm.channels));
  put16(f, (uint16_t)(2 * pcm.channels));
  put16(f, 16);
  fwrite("data", 1, 4, f);
  put32(f, bytes);
  for (int16_t v : pcm.samples)
    put16(f, (uint16_t)v);
  bool ok = ferror(f) == 0;
  // Closing flushes buffered bytes, so its failure also counts as a failed write.
  return fclose(f) == 0 && ok;
}
