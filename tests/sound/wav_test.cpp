// wav_test.cpp -- the one WAV reader and writer: a round trip, lame's unfinished sizes, and files it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "wav.h"

static std::string temp_path()
{
  char name[] = "/tmp/island-wav-XXXXXX";
  int fd = mkstemp(name);
  if (fd >= 0)
    close(fd);
  return name;
}

static std::vector<unsigned char> file_bytes(const std::string &path)
{
  std::vector<unsigned char> b;
  FILE *f = fopen(path.c_str(), "rb");
  int c;
  while (f && (c = fgetc(f)) != EOF)
    b.push_back((unsigned char)c);
  if (f)
    fclose(f);
  return b;
}

static void put_bytes(const std::string &path, const std::vector<unsigned char> &b)
{
  FILE *f = fopen(path.c_str(), "wb");
  fwrite(b.data(), 1, b.size(), f);
  fclose(f);
}

static const Pcm SAMPLES = {22050, 2, {1, -2, 32767, -32768, 300, -301}};

// Byte offsets in the 44-byte header write_wav makes.
enum { FORMAT_AT = 20, CHANNELS_AT = 22, BITS_AT = 34, DATA_SIZE_AT = 40, HEADER = 44 };

TEST(Wav, WritesWhatItReadsBack)
{
  std::string path = temp_path();
  ASSERT_TRUE(write_wav(path.c_str(), SAMPLES));
  EXPECT_EQ(HEADER + SAMPLES.samples.size() * 2, file_bytes(path).size());
  Pcm back;
  ASSERT_TRUE(read_wav(path.c_str(), back));
  EXPECT_EQ(SAMPLES.rate, back.rate);
  EXPECT_EQ(SAMPLES.channels, back.channels);
  EXPECT_EQ(SAMPLES.samples, back.samples);
  unlink(path.c_str());
}

// lame --decode writes the data size as 0, or as more than there is, when it
// cannot seek back to finish the header: the samples that are there count.
TEST(Wav, TakesTheSamplesThereWhateverTheDataSizeSays)
{
  const unsigned char sizes[][4] = {{0, 0, 0, 0}, {0xff, 0xff, 0xff, 0x7f}};
  for (const auto &size : sizes) {
    std::string path = temp_path();
    ASSERT_TRUE(write_wav(path.c_str(), SAMPLES));
    std::vector<unsigned char> b = file_bytes(path);
    std::copy(size, size + 4, b.begin() + DATA_SIZE_AT);
    put_bytes(path, b);
    Pcm back;
    ASSERT_TRUE(read_wav(path.c_str(), back)) << int(size[0]);
    EXPECT_EQ(SAMPLES.samples, back.samples) << int(size[0]);
    unlink(path.c_str());
  }
}

TEST(Wav, RefusesWhatIsNotSixteenBitPcm)
{
  const struct {
    const char *what;
    int at;                // a byte to change, or -1 for a missing file
    unsigned char value;
  } cases[] = {
    {"not a RIFF file", 0, 'X'},
    {"floating-point samples", FORMAT_AT, 3},
    {"8-bit samples", BITS_AT, 8},
    {"no channels", CHANNELS_AT, 0},
    {"no data chunk", 36, 'x'},
    {"a missing file", -1, 0},
  };
  for (const auto &c : cases) {
    std::string path = temp_path();
    ASSERT_TRUE(write_wav(path.c_str(), SAMPLES));
    std::vector<unsigned char> b = file_bytes(path);
    if (c.at >= 0) {
      b[c.at] = c.value;
      put_bytes(path, b);
    } else {
      unlink(path.c_str());
    }
    Pcm back;
    EXPECT_FALSE(read_wav(path.c_str(), back)) << c.what;
    unlink(path.c_str());
  }
}

TEST(Wav, ReadsRawCapturesAsTheyAre)
{
  std::string path = temp_path();
  const int16_t raw[] = {5, -6, 7, -8};
  FILE *f = fopen(path.c_str(), "wb");
  fwrite(raw, sizeof raw[0], 4, f);
  fputc(0x11, f);  // an odd byte left over from a cut capture
  fclose(f);
  Pcm back;
  ASSERT_TRUE(read_raw(path.c_str(), 48000, 2, back));
  EXPECT_EQ(48000, back.rate);
  EXPECT_EQ(2, back.channels);
  EXPECT_EQ(std::vector<int16_t>(raw, raw + 4), back.samples);
  unlink(path.c_str());
  EXPECT_FALSE(read_raw(path.c_str(), 48000, 2, back));
}

TEST(Wav, SaysWhenItCannotWrite)
{
  EXPECT_FALSE(write_wav("/nonexistent-folder/out.wav", SAMPLES));
}
