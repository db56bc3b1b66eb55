// main.cpp -- island_score: reads the score and writes the show's music as a WAV file.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "score.h"
#include "synth.h"
#include "wav.h"

// Runs as a straight line: the score text is parsed, arranged into timed notes, rendered to a
// stereo mix, turned into 16-bit samples and written. Any failure before the last step leaves the
// output path untouched. Wrong usage returns 2, a failed read, score or write returns 1.
int main(int argc, char **argv)
{
  if (argc != 3) {
    fprintf(stderr, "usage: island_score SCORE.txt OUT.wav\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "island_score: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();

  Score score;
  std::string err;
  std::vector<Note> notes;
  std::vector<Placed> placed;
  // The short circuit keeps arrange off a score that failed to parse.
  if (!parse_score(text.str(), score, err) || !arrange(score, notes, placed, err)) {
    fprintf(stderr, "island_score: %s: %s\n", argv[1], err.c_str());
    return 1;
  }
  for (const Placed &p : placed)
    printf("%-12s %7.2f .. %7.2f s\n", p.name.c_str(), p.start, p.end);

  MixOptions opt;
  opt.seconds = score.length;
  opt.fade_from = score.fade_from;
  opt.fade_to = score.fade_to;
  opt.seed = score.seed;
  opt.loudness_lufs = score.master_lufs;
  opt.ceiling_dbfs = score.master_ceiling;
  Stereo mix = render(notes, opt);
  const Pcm pcm = {SAMPLE_RATE, 2, to_pcm16(mix)};
  if (!write_wav(argv[2], pcm)) {
    fprintf(stderr, "island_score: cannot write %s\n", argv[2]);
    return 1;
  }
  // The size of one channel counts frames, so 96000 of them at 48000 Hz would print 2.00 s.
  printf("%zu notes, %.2f s\n", notes.size(), mix.left.size() / double(SAMPLE_RATE));
  return 0;
}
