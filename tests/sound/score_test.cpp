// score_test.cpp -- the score reader, the arranger's clock and the synthesiser's note edges.
#include "score.h"
#include "synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

TEST(ScoreNames, NotesAndChords)
{
  const struct {
    const char *name;
    int midi;
  } notes[] = {{"c4", 60}, {"a4", 69}, {"f#5", 78}, {"bb3", 58}, {"cb4", 59}, {"b#3", 60},
               {"e2", 40}, {"h4", -1}, {"c", -1},   {"c4x", -1}, {"#4", -1}};
  for (auto &n : notes)
    EXPECT_EQ(n.midi, note_number(n.name)) << n.name;

  const struct {
    const char *symbol;
    bool ok;
    int root, bass;
    std::vector<int> tones;
  } chords[] = {
      {"F", true, 5, -1, {0, 4, 7}},
      {"Dm7", true, 2, -1, {0, 3, 7, 10}},
      {"Bbmaj7", true, 10, -1, {0, 4, 7, 11}},
      {"C7sus", true, 0, -1, {0, 5, 7, 10}},
      {"F#m", true, 6, -1, {0, 3, 7}},
      {"D7/F#", true, 2, 6, {0, 4, 7, 10}},
      {"f", false, 0, 0, {}},
      {"Fzz", false, 0, 0, {}},
      {"H7", false, 0, 0, {}},
      {"C/x", false, 0, 0, {}},
  };
  for (auto &c : chords) {
    Chord got;
    ASSERT_EQ(c.ok, parse_chord(c.symbol, got)) << c.symbol;
    if (!c.ok)
      continue;
    EXPECT_EQ(c.root, got.root) << c.symbol;
    EXPECT_EQ(c.bass, got.bass) << c.symbol;
    EXPECT_EQ(c.tones, got.tones) << c.symbol;
  }
}

static const char *const GOOD_SCORE = R"(tempo 120
drum d kick x...............
drum e crash x...............
bass b 1-----------5---
phrase p beats 2
  chords | C |
  lead   | g4:.5 a4:.5 c5:1 |
phrase q
  chords | F | Dm7 C7 |
  lead   | c5:1.5 d5:.5 e5:2 | - r:1 f#5:1 |
section one at 0
  phrases p
section two at 1
  phrases q
  transpose 2
  bass b
  drums d
  enter e
  double whistle -12
)";

// Reads a score and lays it out: an empty string, or what went wrong.
static std::string read_and_arrange(const std::string &text, Score &s, std::vector<Note> &notes, std::vector<Placed> &placed)
{
  std::string err;
  if (!parse_score(text, s, err))
    return "reading: " + err;
  if (!arrange(s, notes, placed, err))
    return "arranging: " + err;
  return "";
}

// A strum on the beat goes down the strings (lowest first); a soft one
// between the beats comes back up (highest first), lighter.
TEST(ScoreReader, StrumsDownOnTheBeatAndUpBetween)
{
  Score s;
  std::vector<Note> notes;
  std::vector<Placed> placed;
  const std::string text = "tempo 120\narp a S.s.s...........\nphrase p\n  chords | C |\n  lead | r:4 |\n"
                           "section one at 0\n  phrases p\n  arp a uke\n";
  ASSERT_EQ("", read_and_arrange(text, s, notes, placed));
  std::vector<std::vector<const Note *>> strums(3);  // sixteenths 0, 2 and 4
  for (const Note &n : notes)
    if (n.voice == V_UKE) {
      const int step = (int)std::lround(n.start / 0.125);
      ASSERT_TRUE(step == 0 || step == 2 || step == 4) << n.start;
      strums[step / 2].push_back(&n);
    }
  const struct {
    const char *what;
    bool rising;
  } want[] = {{"the accent on beat one", true}, {"the soft strum between beats", false},
              {"the soft strum on beat two", true}};
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(want[k].what);
    ASSERT_GE(strums[k].size(), 3u);
    for (size_t j = 1; j < strums[k].size(); j++) {
      EXPECT_GT(strums[k][j]->start, strums[k][j - 1]->start);
      EXPECT_EQ(want[k].rising, strums[k][j]->pitch > strums[k][j - 1]->pitch);
    }
  }
  EXPECT_LT(strums[1][0]->velocity, strums[2][0]->velocity);
  EXPECT_LT(strums[2][0]->velocity, strums[0][0]->velocity);
}

// A strum sits under the tune's octave (below c5) and above the pad, on three
// strings at most; a seventh chord leaves its root to the bass.
TEST(ScoreReader, StrumsSitUnderTheTuneOnThreeStrings)
{
  const struct {
    const char *chord;
    int root;  // pitch class
    bool seventh;
  } cases[] = {{"C", 0, false}, {"Cmaj7", 0, true}, {"Gm7", 7, true}, {"Bb7", 10, true}, {"F#m", 6, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.chord);
    Score s;
    std::vector<Note> notes;
    std::vector<Placed> placed;
    const std::string text = std::string("tempo 120\narp a S...............\nphrase p\n  chords | ") + c.chord +
                             " |\n  lead | r:4 |\nsection one at 0\n  phrases p\n  arp a uke\n";
    ASSERT_EQ("", read_and_arrange(text, s, notes, placed));
    int strings = 0;
    bool root = false;
    for (const Note &n : notes)
      if (n.voice == V_UKE) {
        strings++;
        EXPECT_LT(n.pitch, 72) << "a strum in the tune's octave";
        EXPECT_GE(n.pitch, 57) << "a strum down in the pad";
        root = root || ((int)n.pitch % 12) == c.root;
      }
    EXPECT_EQ(3, strings);
    EXPECT_EQ(!c.seventh, root);
  }
}

// Mistakes a hand-written score makes; each must stop the tool with the line.
TEST(ScoreReader, RefusesMistakesWithTheirLine)
{
  const struct {
    const char *what, *from, *to, *says;
  } cases[] = {
      {"a bar one beat short", "e5:2 |", "e5:1 |", "line 10: lead bar 1 of phrase q has 3 beats"},
      {"an unknown chord", "Dm7 C7", "Dm7 Cq", "line 9: unknown chord 'Cq'"},
      {"three chords in a bar", "Dm7 C7", "Dm7 C7 F", "line 9: a bar holds 1, 2 or 4"},
      {"a melody with a bar too few", "| - r:1 f#5:1 |", "", "phrase q: lead has 1 bars, chords have 2"},
      {"a section in the wrong place", "section two at 1", "section two at 3",
       "section two starts at 1 s, not 3 s"},
      {"an unknown phrase", "phrases q", "phrases qq", "line 13: section two: no phrase qq"},
      {"a short drum pattern", "x...............", "x..............", "line 2: drum steps are 16"},
      {"an unknown note", "g4:.5 a4", "g4:.5 z4", "line 7: unknown note 'z4'"},
      {"a width past the widest", "  transpose 2", "  transpose 2\n  wide 1.5", "line 16: wide takes a number from 0 to 1"},
      {"a width that is no number", "  transpose 2", "  transpose 2\n  wide far", "line 16: wide takes a number"},
      {"a sub octave below nothing", "  transpose 2", "  transpose 2\n  sub -1", "line 16: sub takes a number, 0 or more"},
      {"a low-pass that is no number", "  transpose 2", "  transpose 2\n  lowpass dark", "line 16: lowpass takes a number"},
      {"cuts without a level", "tempo 120", "tempo 120\ncuts 3 4 347", "line 2: cuts takes the first cut"},
      {"cuts that end before they begin", "tempo 120", "tempo 120\ncuts 9 4 3 1", "line 2: cuts takes the first cut"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = GOOD_SCORE;
    size_t at = text.find(c.from);
    ASSERT_NE(std::string::npos, at);
    text.replace(at, std::string(c.from).size(), c.to);
    Score s;
    std::vector<Note> notes;
    std::vector<Placed> placed;
    std::string err;
    bool ok = parse_score(text, s, err) && arrange(s, notes, placed, err);
    EXPECT_FALSE(ok);
    EXPECT_NE(std::string::npos, err.find(c.says)) << err;
  }
}

TEST(ScoreReader, LaysNotesOnTheClock)
{
  Score s;
  std::vector<Note> notes;
  std::vector<Placed> placed;
  ASSERT_EQ("", read_and_arrange(GOOD_SCORE, s, notes, placed));
  ASSERT_EQ(2u, placed.size());
  EXPECT_DOUBLE_EQ(1.0, placed[0].end);
  EXPECT_DOUBLE_EQ(5.0, placed[1].end);

  auto lead = [&](double at) -> const Note * {
    for (const Note &n : notes)
      if (n.voice == V_BELL && std::fabs(n.start - at) < 1e-9)
        return &n;
    return nullptr;
  };
  // the pickup: g4 a4 c5 in the first second
  ASSERT_TRUE(lead(0.25));
  EXPECT_EQ(69, lead(0.25)->pitch);
  // the second section a tone up; e5 tied over the bar line lasts 2 + 2 beats
  // (a bare "-" keeps the length before it)
  ASSERT_TRUE(lead(1.0) && lead(2.0) && lead(4.5));
  EXPECT_EQ(74, lead(1.0)->pitch);
  EXPECT_DOUBLE_EQ(0.75, lead(1.0)->length);
  EXPECT_EQ(78, lead(2.0)->pitch);
  EXPECT_DOUBLE_EQ(2.0, lead(2.0)->length);
  EXPECT_EQ(80, lead(4.5)->pitch);
  EXPECT_EQ(nullptr, lead(3.5));

  // Bass "1-----------5---" over | G | Em7 D7 | (transposed): a held root and
  // its fifth; in the second bar the held root follows the chord to D.
  std::vector<const Note *> bass;
  for (const Note &n : notes)
    if (n.voice == V_BASS)
      bass.push_back(&n);
  ASSERT_EQ(5u, bass.size());
  const struct {
    double start, length;
    int pitch;
  } want[] = {{1.0, 1.5 - 0.02, 43},
              {2.5, 0.5 - 0.02, 50},
              {3.0, 1.0 - 0.02, 40},
              {4.0, 0.5 - 0.02, 38},
              {4.5, 0.5 - 0.02, 45}};
  for (size_t i = 0; i < bass.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(want[i].start, bass[i]->start, 1e-9);
    EXPECT_NEAR(want[i].length, bass[i]->length, 1e-9);
    EXPECT_EQ(want[i].pitch, bass[i]->pitch);
  }
  // The first bar of a section enters on its own drums: a crash, no kick.
  int kicks = 0, crashes = 0;
  for (const Note &n : notes) {
    kicks += n.voice == V_KICK;
    crashes += n.voice == V_CRASH && n.start == 1.0;
  }
  EXPECT_EQ(1, kicks);
  EXPECT_EQ(1, crashes);

  // The doubled lead: the same line an octave down, softer, in the other voice.
  const Note *low = nullptr;
  for (const Note &n : notes)
    if (n.voice == V_WHISTLE && n.start == 1.0)
      low = &n;
  ASSERT_TRUE(low);
  EXPECT_EQ(lead(1.0)->pitch - 12, low->pitch);
  EXPECT_LT(low->velocity, lead(1.0)->velocity);
}

// Every voice starts from silence and dies back to it: no click at either edge.
TEST(Synth, EveryVoiceBeginsAndEndsInSilence)
{
  for (int v = 0; v < V_COUNT; v++) {
    SCOPED_TRACE(v);
    Note n{0, 0.3, v < V_KICK ? 72.0 : 0.0, 1.0, (Voice)v};
    std::vector<float> buf(note_frames(n));
    render_note(n, buf, 12345);
    double peak = 0;
    for (float x : buf) {
      ASSERT_TRUE(std::isfinite(x));
      peak = std::max(peak, (double)std::fabs(x));
    }
    ASSERT_GT(peak, 0.01);
    EXPECT_LT(std::fabs(buf.front()), 0.01 * peak);
    for (size_t i = buf.size() - 44; i < buf.size(); i++)
      ASSERT_LT(std::fabs(buf[i]), 0.01 * peak) << "frame " << i << " of " << buf.size();
  }
}

TEST(Synth, MixIsRepeatableAndLevelledToItsPeak)
{
  std::vector<Note> notes = {{0.1, 0.5, 60, 0.8, V_BELL},
                             {0.1, 1.0, 36, 0.8, V_BASS},
                             {0.6, 0.2, 0, 0.8, V_SHAKER},
                             {0.2, 1.2, 64, 0.7, V_PAD}};
  MixOptions opt;
  opt.seconds = 3;
  opt.fade_from = 1.8;
  opt.fade_to = 2.5;
  std::vector<int16_t> a = to_pcm16(render(notes, opt)), b = to_pcm16(render(notes, opt));
  ASSERT_EQ(a, b);
  ASSERT_GE(a.size(), 2u * 3 * SAMPLE_RATE);
  int peak = 0;
  for (int16_t x : a)
    peak = std::max(peak, std::abs((int)x));
  EXPECT_NEAR(-3.0, 20 * std::log10(peak / 32767.0), 0.01);
  for (size_t i = 2 * (size_t)(2.5 * SAMPLE_RATE); i < a.size(); i++)
    ASSERT_EQ(0, a[i]) << "sound after the fade at frame " << i / 2;
}


// The mono mix's level at one frequency over [from, to) seconds, in dB (a
// Goertzel filter): how loud one voice's note is with others sounding.
static double tone_level_db(const Stereo &mix, double hz, double from, double to)
{
  size_t a = (size_t)(from * SAMPLE_RATE), e = (size_t)(to * SAMPLE_RATE);
  const double c = 2 * std::cos(2 * M_PI * hz / SAMPLE_RATE);
  double s1 = 0, s2 = 0;
  for (size_t i = a; i < e; i++) {
    double s0 = mix.left[i] + mix.right[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return 10 * std::log10(s1 * s1 + s2 * s2 - c * s1 * s2);
}

// The pad steps back while the lead sounds and comes forward in its rests.
TEST(Synth, PadStepsBackUnderTheLead)
{
  const double pad_hz = 440 * std::pow(2.0, (50 - 69) / 12.0);
  std::vector<Note> notes = {{0.0, 4.0, 50, 0.8, V_PAD}, {2.0, 1.0, 84, 0.8, V_BELL}};
  MixOptions opt;
  opt.seconds = 5;
  const Stereo mix = render(notes, opt);
  auto pad_level = [&](double from, double to) { return tone_level_db(mix, pad_hz, from, to); };
  const double before = pad_level(1.2, 1.8), under = pad_level(2.3, 2.9);
  EXPECT_GT(before - under, 3) << "the pad does not step back under the lead";
  EXPECT_LT(before - under, 8) << "the pad all but vanishes under the lead";
}

// The bass steps back under each kick and is back within a few tenths of a
// second: the same bass with and without a kick, its level just after the
// kick against its level 0.5 s later.
TEST(Synth, BassStepsBackUnderTheKick)
{
  const double bass_hz = 440;  // well clear of the kick's boom, knock and click
  auto bass_drop = [&](bool with_kick) {
    std::vector<Note> notes = {{0.0, 4.0, 69, 1.0, V_BASS}};
    if (with_kick)
      notes.push_back({2.0, 0.1, 0, 0.5, V_KICK});
    MixOptions opt;
    opt.seconds = 5;
    const Stereo mix = render(notes, opt);
    auto level = [&](double from, double to) { return tone_level_db(mix, bass_hz, from, to); };
    return level(2.5, 2.525) - level(2.005, 2.03);
  };
  const double duck = bass_drop(true) - bass_drop(false);
  EXPECT_GT(duck, 3) << "the bass does not step back under the kick";
  EXPECT_LT(duck, 5) << "the bass all but vanishes under the kick";
}

// Below 150 Hz the two sides carry nearly the same sound, even from a voice set far
// to one side; higher up a voice set to one side stays there.
TEST(Synth, LowsInTheMiddleHighsSpread)
{
  // a low mallet bar far left, a high uke string far right
  std::vector<Note> notes = {{0.0, 3.0, 40, 0.9, V_MALLET}, {0.0, 3.0, 88, 0.9, V_UKE}};
  MixOptions opt;
  opt.seconds = 4;
  opt.loudness_lufs = -16;
  opt.ceiling_dbfs = -1;
  const Stereo mix = render(notes, opt);
  std::vector<float> mid(mix.left.size()), side(mix.left.size());
  for (size_t i = 0; i < mid.size(); i++) {
    mid[i] = mix.left[i] + mix.right[i];
    side[i] = mix.left[i] - mix.right[i];
  }
  auto at = [](const std::vector<float> &b, double hz) {
    const double c = 2 * std::cos(2 * M_PI * hz / SAMPLE_RATE);
    double s1 = 0, s2 = 0;
    for (size_t i = (size_t)(0.5 * SAMPLE_RATE); i < (size_t)(2.5 * SAMPLE_RATE); i++) {
      double s0 = b[i] + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    return 10 * std::log10(s1 * s1 + s2 * s2 - c * s1 * s2 + 1e-30);
  };
  const double low_hz = 440 * std::pow(2.0, (40 - 69) / 12.0), high_hz = 440 * std::pow(2.0, (88 - 69) / 12.0);
  EXPECT_LT(at(side, low_hz) - at(mid, low_hz), -18) << "the low bar leans to one side";
  EXPECT_GT(at(side, high_hz) - at(mid, high_hz), -12) << "the high string sits in the middle";
}

// A section marked wide carries its width on every note it lays down, and
// only that section's notes.
TEST(ScoreReader, WideSectionMarksItsOwnNotes)
{
  std::string text = GOOD_SCORE;
  text.replace(text.find("  transpose 2"), 13, "  transpose 2\n  wide 0.5\n  pad on");
  Score s;
  std::vector<Note> notes;
  std::vector<Placed> placed;
  ASSERT_EQ("", read_and_arrange(text, s, notes, placed));
  int wide = 0, pads = 0;
  for (const Note &n : notes) {
    EXPECT_DOUBLE_EQ(n.start >= 1.0 ? 0.5 : 0.0, n.wide) << "note at " << n.start << " s";
    wide += n.wide > 0;
    pads += n.voice == V_PAD;
  }
  EXPECT_GT(wide, 5);
  EXPECT_GT(pads, 2);
}

// A section's sub octave reaches only its bass, its low-pass only its tune's
// voices, its cut around 900 Hz only its strums and mallets, its cut around
// 225 Hz only its pad, its cut around 3 kHz its tune and strums, and its cut
// around 50 Hz its bass and kick.
TEST(ScoreReader, SectionToneReachesItsOwnVoices)
{
  std::string text = GOOD_SCORE;
  text.replace(text.find("  transpose 2"), 13,
               "  transpose 2\n  sub 0.3\n  lowpass 3000\n  middip 2\n  bodycut 4\n  presdip 3\n  lowdip 2.5\n"
               "  pad on\n  arp a uke\n  counter mallet");
  text.replace(text.find("section one"), 11, "arp a S.......s.......\nsection one");
  Score s;
  std::vector<Note> notes;
  std::vector<Placed> placed;
  ASSERT_EQ("", read_and_arrange(text, s, notes, placed));
  int subs = 0, dark = 0, dipped = 0, thinned = 0, eased = 0, low = 0;
  for (const Note &n : notes) {
    const bool two = n.start >= 1.0;
    EXPECT_DOUBLE_EQ(two && n.voice == V_BASS ? 0.3 : 0.0, n.sub) << "note at " << n.start << " s";
    const bool tune = n.voice == V_BELL || n.voice == V_MALLET || n.voice == V_WHISTLE;
    EXPECT_DOUBLE_EQ(two && tune ? 3000 : 0.0, n.lowpass) << "note at " << n.start << " s";
    EXPECT_DOUBLE_EQ(two && (n.voice == V_UKE || n.voice == V_MALLET) ? 2 : 0.0, n.middip);
    EXPECT_DOUBLE_EQ(two && n.voice == V_PAD ? 4 : 0.0, n.bodycut);
    EXPECT_DOUBLE_EQ(two && (tune || n.voice == V_UKE) ? 3 : 0.0, n.presdip);
    EXPECT_DOUBLE_EQ(two && (n.voice == V_BASS || n.voice == V_KICK) ? 2.5 : 0.0, n.lowdip);
    subs += n.sub > 0;
    dark += n.lowpass > 0;
    dipped += n.middip > 0;
    thinned += n.bodycut > 0;
    eased += n.presdip > 0;
    low += n.lowdip > 0;
  }
  EXPECT_GT(subs, 0);
  EXPECT_GT(dark, 0);
  EXPECT_GT(dipped, 0);
  EXPECT_GT(thinned, 0);
  EXPECT_GT(eased, 0);
  EXPECT_GT(low, 0);
}

// A section's lead gain lifts its lead line by that many decibels and leaves
// the doubling voice and the counter line where they were.
TEST(ScoreReader, LeadGainLiftsOnlyTheLead)
{
  auto arranged = [](const std::string &extra) {
    std::string text = GOOD_SCORE;
    text.replace(text.find("  transpose 2"), 13, "  transpose 2\n  double mallet 12\n  counter whistle" + extra);
    Score s;
    std::vector<Note> notes;
    std::vector<Placed> placed;
    EXPECT_EQ("", read_and_arrange(text, s, notes, placed));
    return notes;
  };
  const std::vector<Note> plain = arranged(""), lifted = arranged("\n  leadgain 6");
  ASSERT_EQ(plain.size(), lifted.size());
  int leads = 0, others = 0;
  for (size_t i = 0; i < plain.size(); i++) {
    const bool lead = plain[i].start >= 1.0 && plain[i].voice == V_BELL;
    EXPECT_NEAR(plain[i].velocity * (lead ? std::pow(10.0, 6 / 20.0) : 1.0), lifted[i].velocity, 1e-12)
        << "note " << i << " at " << plain[i].start << " s";
    leads += lead;
    others += !lead && plain[i].start >= 1.0 && (plain[i].voice == V_MALLET || plain[i].voice == V_WHISTLE);
  }
  EXPECT_GT(leads, 0);
  EXPECT_GT(others, 0);
  std::string text = GOOD_SCORE;
  text.replace(text.find("  transpose 2"), 13, "  transpose 2\n  leadgain loud");
  Score s;
  std::string err;
  EXPECT_FALSE(parse_score(text, s, err));
  EXPECT_NE(std::string::npos, err.find("leadgain takes decibels")) << err;
}

// Every second camera cut is led in by a fill over the beat before it, scaled
// by its section's level; the fills take turns (a swell under a rising conga
// run, a swell under a rising shaker, a two-stroke conga pickup), each ends on
// the cut's bar line, and a cut that a written swell already leads into gets
// no second one.
TEST(ScoreReader, EverySecondCutIsLedInByAFillInTurn)
{
  const char *text = R"(tempo 120
drum sw swell x...............
phrase p
  chords | C |
  lead   | c5:4 |
phrase w
  chords | C |
  lead   | c5:4 |
  drums  | sw |
cuts 2 2 14 0.5
section one at 0
  phrases p p
  level 0.8
section two at 4
  phrases p p w p p p
)";
  Score s;
  std::vector<Note> notes;
  std::vector<Placed> placed;
  ASSERT_EQ("", read_and_arrange(text, s, notes, placed));
  // the cuts at 4, 8 and 12 s get nothing; the written swell from 8 s leads
  // into 10 s, so the fill after the shaker's (into 6 s) is the pickup into 14 s
  const struct {
    double cut;
    int swells, congas, shakers;
    double level;
  } want[] = {{2, 1, 4, 0, 0.4}, {4, 0, 0, 0, 0},   {6, 1, 0, 4, 0.5}, {8, 0, 0, 0, 0},
              {10, 1, 0, 0, 1},  {12, 0, 0, 0, 0}, {14, 0, 2, 0, 0.5}};
  for (auto &w : want) {
    SCOPED_TRACE(w.cut);
    int swells = 0, congas = 0, shakers = 0;
    double last_conga = 0, last_shaker = 0, end = 0;
    for (const Note &n : notes) {
      if (n.voice == V_SWELL && std::fabs(n.start + n.length - w.cut) < 1e-9) {
        swells++;
        if (w.congas + w.shakers > 0) {
          EXPECT_DOUBLE_EQ(w.level, n.velocity) << "the cut's swell is not at its section's level";
        }
      }
      if (n.start < w.cut - 0.5 - 1e-9 || n.start >= w.cut)
        continue;
      if (n.voice == V_CONGA_HI || n.voice == V_CONGA_LO) {
        congas++;
        EXPECT_GT(n.velocity, last_conga) << "the run does not rise";
        EXPECT_LE(n.velocity, w.level) << "a stroke is louder than its fill";
        last_conga = n.velocity;
        end = std::max(end, n.start + n.length);
      }
      if (n.voice == V_SHAKER) {
        shakers++;
        EXPECT_GT(n.velocity, last_shaker) << "the shaker does not rise";
        last_shaker = n.velocity;
        end = std::max(end, n.start + n.length);
      }
    }
    EXPECT_EQ(w.swells, swells);
    EXPECT_EQ(w.congas, congas);
    EXPECT_EQ(w.shakers, shakers);
    if (w.congas + w.shakers > 0) {
      EXPECT_NEAR(w.cut, end, 1e-9) << "the fill does not end on the cut's bar line";
    }
  }
}

// In a wide section the same pad chord and strum spread to the sides: far
// more side against middle than where the section is narrow.
static double side_over_mid_db(const std::vector<double> &pads, double wide)
{
  std::vector<Note> notes;
  for (double p : pads) {
    notes.push_back(Note{0.0, 3.0, p, 0.8, V_PAD, wide});
    if (p >= 55)
      notes.push_back(Note{0.5, 1.0, p + 12, 0.8, V_UKE, wide});
  }
  MixOptions opt;
  opt.seconds = 4;
  opt.loudness_lufs = -16;
  opt.ceiling_dbfs = -1;
  const Stereo mix = render(notes, opt);
  double m = 0, sd = 0;
  for (size_t i = 0; i < mix.left.size(); i++) {
    m += std::pow(mix.left[i] + mix.right[i], 2);
    sd += std::pow(mix.left[i] - mix.right[i], 2);
  }
  return 10 * std::log10(sd / m);
}

TEST(Synth, WideSectionsSpreadPadAndStrums)
{
  const std::vector<double> chord{55.0, 59.0, 62.0, 67.0};
  const double narrow = side_over_mid_db(chord, 0), wide = side_over_mid_db(chord, 1);
  EXPECT_LT(narrow, -8) << "the narrow chord should sit near the middle";
  EXPECT_GT(wide, narrow + 6) << "the wide chord should open out";
  EXPECT_GT(wide, -6) << "the wide chord should be heard at the sides";
}

TEST(Synth, WideSectionsKeepLowChordTonesInTheMiddle)
{
  // A low voicing in an open section: thrown to the sides, its fundamentals
  // would thin out or cancel on a mono or laptop speaker.
  const std::vector<double> low{43.0, 47.0, 50.0};
  EXPECT_LT(side_over_mid_db(low, 1), side_over_mid_db(low, 0) + 1);
  EXPECT_LT(side_over_mid_db(low, 1), -8);
}

// A wide section moves the shaker and the tambourine out to their own sides:
// the shaker further right, the tambourine further left.
TEST(Synth, WideSectionsMoveTheJinglesOut)
{
  auto right_over_left_db = [](Voice v, double wide) {
    std::vector<Note> notes;
    for (int i = 0; i < 8; i++)
      notes.push_back(Note{0.25 * i, 0.125, 0, 0.8, v, wide});
    MixOptions opt;
    opt.seconds = 3;
    const Stereo mix = render(notes, opt);
    double l = 0, r = 0;
    for (size_t i = 0; i < mix.left.size(); i++) {
      l += (double)mix.left[i] * mix.left[i];
      r += (double)mix.right[i] * mix.right[i];
    }
    return 10 * std::log10(r / l);
  };
  const struct {
    const char *what;
    Voice voice;
    double side;  // +1 right, -1 left
  } cases[] = {{"shaker", V_SHAKER, 1}, {"tambourine", V_TAMB, -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const double narrow = c.side * right_over_left_db(c.voice, 0), wide = c.side * right_over_left_db(c.voice, 1);
    EXPECT_GT(narrow, 0) << "not on its own side when narrow";
    EXPECT_GT(wide, narrow + 3) << "not moved out in a wide section";
  }
}

// ---- the voices' character, measured on single notes ----

static std::vector<float> one_note(Voice v, double pitch, double length)
{
  Note n{0, length, pitch, 0.8, v};
  std::vector<float> buf(note_frames(n));
  render_note(n, buf, 4242);
  return buf;
}

// Mean square of [from, to) seconds, in dB.
static double level_db(const std::vector<float> &b, double from, double to)
{
  size_t a = (size_t)(from * SAMPLE_RATE), e = std::min(b.size(), (size_t)(to * SAMPLE_RATE));
  double s = 0;
  for (size_t i = a; i < e; i++)
    s += (double)b[i] * b[i];
  return 10 * std::log10(s / std::max<size_t>(1, e - a) + 1e-30);
}

// Power at one frequency over [from, to) seconds (Goertzel).
static double power_at(const std::vector<float> &b, double hz, double from, double to)
{
  size_t a = (size_t)(from * SAMPLE_RATE), e = std::min(b.size(), (size_t)(to * SAMPLE_RATE));
  const double c = 2 * std::cos(2 * M_PI * hz / SAMPLE_RATE);
  double s1 = 0, s2 = 0;
  for (size_t i = a; i < e; i++) {
    double s0 = b[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// A marimba bar rings on after a short stroke, the low bars longest; it does
// not stop when the written note does.
TEST(Voices, MalletRingsPastAShortNoteAndLowBarsLonger)
{
  const std::vector<float> a4 = one_note(V_MALLET, 69, 0.25), a3 = one_note(V_MALLET, 57, 0.25),
                           a5 = one_note(V_MALLET, 81, 0.25);
  const double start = level_db(a4, 0, 0.05);
  EXPECT_GT(level_db(a4, 0.7, 0.8), start - 20) << "an a4 struck for a sixteenth has died by 0.8 s";
  EXPECT_LT(level_db(a4, 1.8, 1.9), start - 30) << "an a4 still rings at 1.8 s";
  const double drop_low = level_db(a3, 0.1, 0.3) - level_db(a3, 0.9, 1.1);
  const double drop_high = level_db(a5, 0.1, 0.3) - level_db(a5, 0.9, 1.1);
  EXPECT_LT(drop_low + 3, drop_high);
}

// A held bass note is plucked: it sinks after the attack, and its upper
// harmonics fade faster than its fundamental, so a long note is not a held organ.
TEST(Voices, BassIsPluckedItsHarmonicsFadingFirst)
{
  const std::vector<float> g2 = one_note(V_BASS, 43, 2.0);
  const double f = 440 * std::pow(2.0, (43 - 69) / 12.0);
  EXPECT_GT(level_db(g2, 0.02, 0.12), level_db(g2, 1.5, 1.9) + 2) << "the bass does not sink after its pluck";
  const double early = power_at(g2, 2 * f, 0.02, 0.22) / power_at(g2, f, 0.02, 0.22);
  const double late = power_at(g2, 2 * f, 1.5, 1.9) / power_at(g2, f, 1.5, 1.9);
  EXPECT_GT(10 * std::log10(early / late), 2) << "the bass's octave does not fade faster than its fundamental";
}

// The kick knocks around 190 Hz as well as booming under 100 Hz.
TEST(Voices, KickKnocksAboveItsBoom)
{
  const std::vector<float> k = one_note(V_KICK, 0, 0.25);
  const double boom = power_at(k, 60, 0, 0.1), knock = power_at(k, 190, 0, 0.1), gap = power_at(k, 400, 0, 0.1);
  EXPECT_GT(knock, boom / 30) << "no knock: all the kick's body is the boom";
  EXPECT_GT(knock, gap * 3) << "190 Hz is no louder than the kick's empty middle";
}

// The kick's sweep settles near 60 Hz, not down where small speakers only flap.
TEST(Voices, KickSettlesNearSixtyHertz)
{
  const std::vector<float> k = one_note(V_KICK, 0, 0.25);
  EXPECT_GT(power_at(k, 60, 0.1, 0.4), 10 * power_at(k, 48, 0.1, 0.4));
}

// The kick's body holds at its low pitch for about 120 ms before it lets go.
TEST(Voices, KickHoldsItsBodyAbout120ms)
{
  const std::vector<float> k = one_note(V_KICK, 0, 0.25);
  const double body = level_db(k, 0.06, 0.09);
  EXPECT_GT(level_db(k, 0.10, 0.13), body - 4) << "the kick's body has gone by 120 ms";
  EXPECT_LT(level_db(k, 0.30, 0.33), body - 12) << "the kick still booms at 300 ms";
}

// The sub octave sits an octave under the bass note, at its own level, and
// is not there when the section asks for none.
TEST(Voices, BassSubOctaveUnderTheNote)
{
  Note n{0, 1.0, 45, 0.8, V_BASS};
  std::vector<float> plain(note_frames(n)), deep(note_frames(n));
  render_note(n, plain, 7);
  n.sub = 0.35;
  render_note(n, deep, 7);
  const double f = 440 * std::pow(2.0, (45 - 69) / 12.0);
  EXPECT_GT(power_at(deep, f / 2, 0.1, 0.9), 100 * power_at(plain, f / 2, 0.1, 0.9));
  const double rel = 10 * std::log10(power_at(deep, f / 2, 0.1, 0.9) / power_at(deep, f, 0.1, 0.9));
  EXPECT_LT(rel, -6) << "the sub octave is louder than the note";
  EXPECT_GT(rel, -14) << "the sub octave is too quiet to be felt";
}

// The drop falls from near 100 Hz to near 40 Hz into the bar line and grows as it falls.
TEST(Voices, DropFallsIntoTheBarLine)
{
  const std::vector<float> d = one_note(V_DROP, 0, 0.5);
  EXPECT_GT(power_at(d, 92, 0.0, 0.1), 10 * power_at(d, 44, 0.0, 0.1)) << "the drop does not start high";
  EXPECT_GT(power_at(d, 44, 0.4, 0.5), 10 * power_at(d, 92, 0.4, 0.5)) << "the drop does not land low";
  EXPECT_GT(level_db(d, 0.4, 0.48), level_db(d, 0.02, 0.1) + 3) << "the drop does not grow into the bar line";
}

// A darkened section rolls its tune off above about 3 kHz and keeps its body.
TEST(Voices, LowPassDarkensTheTune)
{
  Note n{0, 0.5, 79, 0.8, V_BELL};
  std::vector<float> open(note_frames(n)), dark(note_frames(n));
  render_note(n, open, 7);
  n.lowpass = 3000;
  render_note(n, dark, 7);
  const double f = 440 * std::pow(2.0, (79 - 69) / 12.0);  // g5, 784 Hz: its 5th partial is near 4 kHz
  const double body = 10 * std::log10(power_at(dark, f, 0.02, 0.3) / power_at(open, f, 0.02, 0.3));
  EXPECT_GT(body, -1) << "the low-pass takes the note's own pitch";
  const double top = level_db(dark, 0, 0.3) - level_db(open, 0, 0.3);
  EXPECT_LT(top, 0) << "the low-pass changed nothing";
  double hi_open = 0, hi_dark = 0;
  for (double h : {5000.0, 6000.0, 7000.0}) {
    hi_open += power_at(open, h, 0, 0.01);
    hi_dark += power_at(dark, h, 0, 0.01);
  }
  EXPECT_LT(10 * std::log10(hi_dark / hi_open), -10) << "the strike's top is not rolled off";
}

// The cut around 900 Hz takes about 2 dB there and leaves the octave below alone.
TEST(Voices, MidDipClearsAround900Hz)
{
  Note n{0, 1.0, 69, 0.8, V_UKE};
  std::vector<float> open(note_frames(n)), dipped(note_frames(n));
  render_note(n, open, 7);
  n.middip = 2;
  render_note(n, dipped, 7);
  const double at880 = 10 * std::log10(power_at(dipped, 880, 0.05, 0.5) / power_at(open, 880, 0.05, 0.5));
  const double at440 = 10 * std::log10(power_at(dipped, 440, 0.05, 0.5) / power_at(open, 440, 0.05, 0.5));
  EXPECT_NEAR(-2, at880, 0.5);
  EXPECT_GT(at440, -0.7);
}

// The section cuts take their depth at their own centre and leave a note two
// octaves away nearly whole: the pad's body at 225 Hz, the tune's edge at 3 kHz,
// the bass's boom at 50 Hz.
TEST(Voices, SectionCutsTakeTheirOwnBand)
{
  const struct {
    const char *what;
    Voice voice;
    double Note::*field;
    double db, centre, far;  // pitches: one at the cut's centre, one two octaves off
  } cases[] = {
      {"pad body", V_PAD, &Note::bodycut, 4, 57.5, 81.5},  // 225 Hz and 900 Hz
      {"tune edge", V_WHISTLE, &Note::presdip, 3, 102.5, 78.5},  // 3 kHz and 750 Hz
      {"low boom", V_BASS, &Note::lowdip, 3, 31.3, 55.3},  // 50 Hz and 200 Hz
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    for (const double pitch : {c.centre, c.far}) {
      Note n{0, 1.0, pitch, 0.8, c.voice};
      std::vector<float> open(note_frames(n)), cut(note_frames(n));
      render_note(n, open, 7);
      n.*c.field = c.db;
      render_note(n, cut, 7);
      const double f = 440 * std::pow(2.0, (pitch - 69) / 12.0);
      const double got = 10 * std::log10(power_at(cut, f, 0.2, 0.8) / power_at(open, f, 0.2, 0.8));
      if (pitch == c.centre)
        EXPECT_NEAR(-c.db, got, 0.6) << "at " << f << " Hz";
      else
        EXPECT_GT(got, -1.0) << "at " << f << " Hz";
    }
  }
}

// A crash rings at pitches of its own under the hiss, across the spectrum, and
// for seconds.
TEST(Voices, CrashIsMetalNotOnlyHiss)
{
  const std::vector<float> c = one_note(V_CRASH, 0, 0.125);
  const double start = level_db(c, 0, 0.1);
  EXPECT_GT(level_db(c, 2.5, 2.6), start - 30) << "the crash has gone by 2.5 s";
  // In a scan of 10 Hz steps a partial stands far over the noise between them;
  // noise alone peaks only a few times over its median.
  int ringing_octaves = 0;
  for (double lo : {500.0, 1000.0, 2000.0, 4000.0}) {
    std::vector<double> p;
    for (double f = lo; f < 2 * lo; f += 10)
      p.push_back(power_at(c, f, 0.5, 1.5));
    std::vector<double> sorted = p;
    std::sort(sorted.begin(), sorted.end());
    ringing_octaves += sorted.back() > 30 * sorted[sorted.size() / 2];
  }
  EXPECT_EQ(4, ringing_octaves);
}

// The whistle breathes (air between its harmonics) and its vibrato grows: the
// pitch barely moves as the note settles and sways once it is held.
TEST(Voices, WhistleBreathesAndItsVibratoGrows)
{
  const double f = 587.33;  // d5
  const std::vector<float> w = one_note(V_WHISTLE, 74, 2.5);
  const double tone = power_at(w, f, 1.0, 2.0);
  double air = 0;
  for (double k : {2.5, 3.5, 4.5})
    air += power_at(w, k * f, 1.0, 2.0) / 3;
  const double air_db = 10 * std::log10(air / tone);
  EXPECT_GT(air_db, -60) << "no breath under the tone";
  EXPECT_LT(air_db, -20) << "the breath drowns the tone";

  // The tone alone, through a narrow band-pass (the breath would move the
  // zero crossings), then the spread of the periods between its upward zero
  // crossings as a fraction of the middle one.
  std::vector<float> t(w.size());
  {
    const double wc = 2 * M_PI * f / SAMPLE_RATE, alpha = std::sin(wc) / (2 * 8), a0 = 1 + alpha;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < w.size(); i++) {
      double y = (alpha * w[i] - alpha * x2 + 2 * std::cos(wc) * y1 - (1 - alpha) * y2) / a0;
      x2 = x1;
      x1 = w[i];
      y2 = y1;
      y1 = y;
      t[i] = (float)y;
    }
  }
  auto sway = [&](double from, double to) {
    std::vector<double> periods;
    double last = -1;
    for (size_t i = (size_t)(from * SAMPLE_RATE); i < (size_t)(to * SAMPLE_RATE); i++)
      if (t[i - 1] < 0 && t[i] >= 0) {
        double at = i - t[i] / (t[i] - t[i - 1]);
        if (last >= 0)
          periods.push_back(at - last);
        last = at;
      }
    // ten periods at a time: the breath's jitter averages out, a 5 Hz sway does not
    std::vector<double> smooth;
    for (size_t i = 0; i + 10 <= periods.size(); i++)
      smooth.push_back(std::accumulate(periods.begin() + i, periods.begin() + i + 10, 0.0) / 10);
    std::sort(smooth.begin(), smooth.end());
    return (smooth.back() - smooth.front()) / smooth[smooth.size() / 2];
  };
  EXPECT_GT(sway(1.5, 2.3), 2 * sway(0.15, 0.3));
  EXPECT_GT(sway(1.5, 2.3), 0.008);
}
