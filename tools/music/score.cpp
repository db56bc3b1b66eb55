// score.cpp -- reads the score text and lays its sections out as notes in seconds.
#include "score.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

static std::string trim(const std::string &s)
{
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos)
    return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

static std::vector<std::string> words(const std::string &s)
{
  std::istringstream in(s);
  std::vector<std::string> out;
  std::string w;
  while (in >> w)
    out.push_back(w);
  return out;
}

// "| a | b c |" -> {"a", "b c"}
static std::vector<std::string> bars_of(const std::string &s)
{
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == '|') {
      if (!trim(cur).empty())
        out.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!trim(cur).empty())
    out.push_back(trim(cur));
  return out;
}

static bool number(const std::string &s, double &v)
{
  if (s.empty())
    return false;
  char *end = NULL;
  v = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v);
}

static int pitch_class(const std::string &s, size_t &used)
{
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // a..g
  if (s.empty())
    return -1;
  char c = (char)std::tolower((unsigned char)s[0]);
  if (c < 'a' || c > 'g')
    return -1;
  int pc = base[c - 'a'];
  used = 1;
  if (s.size() > 1 && s[1] == '#') {
    pc += 1;
    used = 2;
  } else if (s.size() > 1 && s[1] == 'b') {
    pc -= 1;
    used = 2;
  }
  return (pc + 12) % 12;
}

static bool pattern_ok(const Steps &s, const char *allowed)
{
  if (s.size() != 16)
    return false;
  for (char c : s)
    if (!std::strchr(allowed, c))
      return false;
  return true;
}

// The words a score uses for its voices, one voice a line.
struct VoiceName {
  const char *name;
  Voice voice;
};

static const VoiceName DRUM_VOICES[] = {
  {"kick", V_KICK},
  {"rim", V_RIM},
  {"shaker", V_SHAKER},
  {"congalo", V_CONGA_LO},
  {"congahi", V_CONGA_HI},
  {"crash", V_CRASH},
  {"swell", V_SWELL},
  {"tamb", V_TAMB},
  {"drop", V_DROP},
};

static const VoiceName MELODIC_VOICES[] = {
  {"bell", V_BELL},
  {"mallet", V_MALLET},
  {"whistle", V_WHISTLE},
  {"uke", V_UKE},
};

template <size_t N> static bool find_voice(const VoiceName (&table)[N], const std::string &name, Voice &v)
{
  for (const VoiceName &row : table)
    if (name == row.name) {
      v = row.voice;
      return true;
    }
  return false;
}

static bool drum_voice(const std::string &name, Voice &v)
{
  return find_voice(DRUM_VOICES, name, v);
}

static bool melodic_voice(const std::string &name, Voice &v)
{
  return find_voice(MELODIC_VOICES, name, v);
}

// Chord qualities as written after the root, with their tones in semitones
// above it, one quality a line.
enum { MAX_CHORD_TONES = 5 };
static const struct {
  const char *suffix;
  int count;
  int tones[MAX_CHORD_TONES];
} QUALITIES[] = {
  {"", 3, {0, 4, 7}},
  {"m", 3, {0, 3, 7}},
  {"7", 4, {0, 4, 7, 10}},
  {"maj7", 4, {0, 4, 7, 11}},
  {"m7", 4, {0, 3, 7, 10}},
  {"6", 4, {0, 4, 7, 9}},
  {"m6", 4, {0, 3, 7, 9}},
  {"sus", 3, {0, 5, 7}},
  {"sus2", 3, {0, 2, 7}},
  {"7sus", 4, {0, 5, 7, 10}},
  {"add9", 4, {0, 4, 7, 14}},
  {"madd9", 4, {0, 3, 7, 14}},
  {"dim", 3, {0, 3, 6}},
  {"m7b5", 4, {0, 3, 6, 10}},
  {"9", 5, {0, 4, 7, 10, 14}},
  {"maj9", 5, {0, 4, 7, 11, 14}},
  {"m9", 5, {0, 3, 7, 10, 14}},
};

int note_number(const std::string &name)
{
  size_t used = 0;
  int pc = pitch_class(name, used);
  if (pc < 0 || used >= name.size())
    return -1;
  std::string oct = name.substr(used);
  for (char c : oct)
    if (!std::isdigit((unsigned char)c))
      return -1;
  int octave = std::atoi(oct.c_str());
  // "cb4" is b3 and "b#3" is c4: work from the letter, not the class.
  int letter = pitch_class(name.substr(0, 1), used);
  int shift = pc - letter;
  if (shift > 6)
    shift -= 12;
  if (shift < -6)
    shift += 12;
  return 12 * (octave + 1) + letter + shift;
}

// The note under a slash chord, such as the "F#" of "D7/F#".
static bool slash_bass(const std::string &slash, Chord &chord)
{
  size_t used = 0;
  int b = pitch_class(slash, used);
  if (b < 0 || used != slash.size() || !std::isupper((unsigned char)slash[0]))
    return false;
  chord.bass = b;
  return true;
}

bool parse_chord(const std::string &symbol, Chord &chord)
{
  std::string s = symbol, slash;
  size_t cut = s.find('/');
  if (cut != std::string::npos) {
    slash = s.substr(cut + 1);
    s = s.substr(0, cut);
  }
  size_t used = 0;
  if (s.empty() || !std::isupper((unsigned char)s[0]))
    return false;
  int root = pitch_class(s, used);
  if (root < 0)
    return false;
  const std::string quality = s.substr(used);
  for (const auto &q : QUALITIES)
    if (quality == q.suffix) {
      chord.root = root;
      chord.tones.assign(q.tones, q.tones + q.count);
      chord.bass = -1;
      return slash.empty() || slash_bass(slash, chord);
    }
  return false;
}

// What the reader knows as it goes down the score.
struct Reader {
  Score &score;
  std::string &err;
  int line = 0;
  Phrase *phrase = NULL;
  Section *section = NULL;
  // bars added to the phrase by each kind of line, to check they agree
  std::map<std::string, size_t> filled;
  std::map<std::string, double> last_len;
  double phrase_beats = 4;
};

static bool fail(Reader &r, const std::string &why)
{
  r.err = "line " + std::to_string(r.line) + ": " + why;
  return false;
}

static Bar &bar_at(Reader &r, size_t i)
{
  while (r.phrase->bars.size() <= i)
    r.phrase->bars.push_back(Bar{r.phrase_beats, {}, {}, ""});
  return r.phrase->bars[i];
}

static bool chords_line(Reader &r, const std::string &rest)
{
  for (const std::string &b : bars_of(rest)) {
    std::vector<std::string> syms = words(b);
    if (syms.empty() || (syms.size() != 1 && syms.size() != 2 && syms.size() != 4))
      return fail(r, "a bar holds 1, 2 or 4 chords: '" + b + "'");
    Bar &bar = bar_at(r, r.filled["chords"]++);
    double each = bar.beats / syms.size();
    for (size_t i = 0; i < syms.size(); i++) {
      Chord c;
      if (syms[i] == "%" && i > 0) {
        c = bar.chords.back().chord;
      } else if (!parse_chord(syms[i], c)) {
        return fail(r, "unknown chord '" + syms[i] + "'");
      }
      bar.chords.push_back(ChordSpan{each * i, each, c});
    }
  }
  return true;
}

// One melody token: an accent ('^' loud, '_' soft) or none, a note name, 'r'
// for a rest or '-' for a tie, and ":BEATS" that holds for the tokens after
// it too (`len`). Sets all of `w` but its beat.
static bool melody_token(Reader &r, std::string tok, double &len, Written &w)
{
  double vel = 0.75;
  if (tok[0] == '^') {
    vel = 1.0;
    tok = tok.substr(1);
  } else if (tok[0] == '_') {
    vel = 0.5;
    tok = tok.substr(1);
  }
  size_t colon = tok.find(':');
  std::string name = tok.substr(0, colon);
  if (colon != std::string::npos) {
    double d;
    if (!number(tok.substr(colon + 1), d) || d <= 0)
      return fail(r, "bad length in '" + tok + "'");
    len = d;
  }
  int pitch;
  if (name == "r")
    pitch = -1;
  else if (name == "-")
    pitch = -2;  // tie: lengthens the note before
  else if ((pitch = note_number(name)) < 0)
    return fail(r, "unknown note '" + name + "'");
  w.beats = len;
  w.pitch = pitch;
  w.velocity = vel;
  return true;
}

static bool melody_line(Reader &r, const std::string &kind, const std::string &rest)
{
  double &len = r.last_len[kind];
  if (len <= 0)
    len = 1;
  for (const std::string &b : bars_of(rest)) {
    Bar &bar = bar_at(r, r.filled[kind]++);
    std::vector<Written> &out = bar.lines[kind];
    double beat = 0;
    for (const std::string &tok : words(b)) {
      Written w;
      if (!melody_token(r, tok, len, w))
        return false;
      w.beat = beat;
      out.push_back(w);
      beat += len;
    }
    if (std::fabs(beat - bar.beats) > 1e-9) {
      std::ostringstream m;
      m << kind << " bar " << r.filled[kind] << " of phrase " << r.phrase->name << " has " << beat
        << " beats, not " << bar.beats;
      return fail(r, m.str());
    }
  }
  return true;
}

static bool drums_line(Reader &r, const std::string &rest)
{
  for (const std::string &b : bars_of(rest)) {
    if (words(b).size() != 1)
      return fail(r, "one drum pattern name a bar: '" + b + "'");
    bar_at(r, r.filled["drums"]++).drums = b == "." ? "" : b;
  }
  return true;
}

static bool end_phrase(Reader &r)
{
  if (!r.phrase)
    return true;
  size_t n = r.filled["chords"];
  if (n == 0)
    return fail(r, "phrase " + r.phrase->name + " has no chords");
  for (auto &f : r.filled)
    if (f.second != n)
      return fail(r, "phrase " + r.phrase->name + ": " + f.first + " has " + std::to_string(f.second) +
                         " bars, chords have " + std::to_string(n));
  r.phrase = NULL;
  r.filled.clear();
  r.last_len.clear();
  return true;
}

// ---- top-level lines: one function for each first word ----

static bool top_number(Reader &r, const std::vector<std::string> &w)
{
  const std::string &k = w[0];
  double v;
  if (w.size() != 2 || !number(w[1], v))
    return fail(r, k + " takes one number");
  if (k == "tempo") {
    if (v <= 0)
      return fail(r, "tempo must be positive");
    r.score.tempo = v;
  } else if (k == "swing") {
    r.score.swing = v;
  } else if (k == "length") {
    r.score.length = v;
  } else {
    r.score.seed = (uint32_t)v;
  }
  return true;
}

static bool top_fade(Reader &r, const std::vector<std::string> &w)
{
  double a, b;
  if (w.size() != 3 || !number(w[1], a) || !number(w[2], b) || b <= a)
    return fail(r, "fade takes a start and a later end in seconds");
  r.score.fade_from = a;
  r.score.fade_to = b;
  return true;
}

static bool top_master(Reader &r, const std::vector<std::string> &w)
{
  double lufs, ceiling;
  if (w.size() != 3 || !number(w[1], lufs) || !number(w[2], ceiling) || lufs >= 0 || ceiling >= 0)
    return fail(r, "master takes a loudness in LUFS and a peak ceiling in dBFS, both below 0");
  r.score.master_lufs = lufs;
  r.score.master_ceiling = ceiling;
  return true;
}

static bool top_cuts(Reader &r, const std::vector<std::string> &w)
{
  double first, every, last, level;
  if (w.size() != 5 || !number(w[1], first) || !number(w[2], every) || !number(w[3], last) ||
      !number(w[4], level) || first < 0 || every <= 0 || last < first || level < 0)
    return fail(r, "cuts takes the first cut, the time between cuts and the last cut in seconds, and a level");
  r.score.cut_first = first;
  r.score.cut_every = every;
  r.score.cut_last = last;
  r.score.cut_level = level;
  return true;
}

static bool top_drum(Reader &r, const std::vector<std::string> &w)
{
  Voice voice;
  if (w.size() != 4 || !drum_voice(w[2], voice))
    return fail(r, "drum NAME LANE STEPS, lanes: kick rim shaker congalo congahi crash swell tamb drop");
  if (!pattern_ok(w[3], "xXo."))
    return fail(r, "drum steps are 16 of x X o .");
  r.score.drums[w[1]].lanes[voice] = w[3];
  return true;
}

static bool top_bass(Reader &r, const std::vector<std::string> &w)
{
  if (w.size() != 3 || !pattern_ok(w[2], "13578-."))
    return fail(r, "bass NAME STEPS: 16 of 1 3 5 7 8 - .");
  r.score.bass[w[1]] = w[2];
  return true;
}

static bool top_arp(Reader &r, const std::vector<std::string> &w)
{
  if (w.size() != 3 || !pattern_ok(w[2], "13578tfsS-."))
    return fail(r, "arp NAME STEPS: 16 of 1 3 5 7 8 t f s S - .");
  r.score.arps[w[1]] = w[2];
  return true;
}

static bool top_phrase(Reader &r, const std::vector<std::string> &w)
{
  if (w.size() != 2 && !(w.size() == 4 && w[2] == "beats"))
    return fail(r, "phrase NAME [beats N]");
  if (r.score.phrases.count(w[1]))
    return fail(r, "phrase " + w[1] + " written twice");
  r.phrase_beats = 4;
  if (w.size() == 4 && (!number(w[3], r.phrase_beats) || r.phrase_beats <= 0 || r.phrase_beats > 4))
    return fail(r, "beats between 0 and 4");
  r.phrase = &r.score.phrases[w[1]];
  r.phrase->name = w[1];
  return true;
}

static bool top_section(Reader &r, const std::vector<std::string> &w)
{
  double v;
  Section s;
  s.name = w.size() > 1 ? w[1] : "";
  s.line = r.line;
  if (w.size() == 4 && w[2] == "at" && number(w[3], v))
    s.at = v;
  else if (w.size() != 2)
    return fail(r, "section NAME [at SECONDS]");
  r.score.sections.push_back(s);
  r.section = &r.score.sections.back();
  return true;
}

typedef bool TopLine(Reader &r, const std::vector<std::string> &w);

static const struct {
  const char *word;
  TopLine *read;
} TOP_LINES[] = {
  {"tempo", top_number},
  {"swing", top_number},
  {"length", top_number},
  {"seed", top_number},
  {"fade", top_fade},
  {"master", top_master},
  {"cuts", top_cuts},
  {"drum", top_drum},
  {"bass", top_bass},
  {"arp", top_arp},
  {"phrase", top_phrase},
  {"section", top_section},
};

static bool top(Reader &r, const std::vector<std::string> &w)
{
  for (const auto &line : TOP_LINES)
    if (w[0] == line.word)
      return line.read(r, w);
  return fail(r, "unknown word '" + w[0] + "'");
}

static bool in_phrase(Reader &r, const std::string &k, const std::string &rest)
{
  if (k == "chords")
    return chords_line(r, rest);
  if (k == "lead" || k == "counter")
    return melody_line(r, k, rest);
  if (k == "drums")
    return drums_line(r, rest);
  return fail(r, "in a phrase: chords, lead, counter or drums, not '" + k + "'");
}

// "lead", "double" or "counter": a melodic voice or none, and a shift in semitones.
static bool section_voice(Reader &r, Section &s, const std::vector<std::string> &w)
{
  const std::string &k = w[0];
  Voice voice;
  if (w[1] != "none" && !melodic_voice(w[1], voice))
    return fail(r, "unknown voice '" + w[1] + "'");
  int oct = 0;
  if (w.size() == 3) {
    double v;
    if (!number(w[2], v))
      return fail(r, "octave shift in semitones");
    oct = (int)v;
  }
  (k == "lead" ? s.lead : k == "double" ? s.doubled : s.counter) = w[1];
  (k == "lead" ? s.lead_octave : k == "double" ? s.doubled_octave : s.counter_octave) = oct;
  return true;
}

static bool in_section(Reader &r, const std::vector<std::string> &w)
{
  Section &s = *r.section;
  const std::string &k = w[0];
  double v;
  if (k == "phrases") {
    s.phrases.insert(s.phrases.end(), w.begin() + 1, w.end());
    return true;
  }
  if ((k == "transpose" || k == "level") && w.size() == 2 && number(w[1], v)) {
    if (k == "transpose")
      s.transpose = (int)v;
    else
      s.level = v;
    return true;
  }
  if (k == "wide" && w.size() == 2) {
    if (!number(w[1], v) || v < 0 || v > 1)
      return fail(r, "wide takes a number from 0 to 1");
    s.wide = v;
    return true;
  }
  if ((k == "sub" || k == "lowpass" || k == "middip" || k == "bodycut" || k == "presdip" ||
       k == "lowdip") && w.size() == 2) {
    if (!number(w[1], v) || v < 0)
      return fail(r, k + " takes a number, 0 or more");
    (k == "sub"       ? s.sub
     : k == "lowpass" ? s.lowpass
     : k == "middip"  ? s.middip
     : k == "bodycut" ? s.bodycut
     : k == "presdip" ? s.presdip
                      : s.lowdip) = v;
    return true;
  }
  if (k == "leadgain" && w.size() == 2) {
    if (!number(w[1], v) || v < -24 || v > 12)
      return fail(r, "leadgain takes decibels from -24 to 12");
    s.leadgain = v;
    return true;
  }
  if ((k == "lead" || k == "counter" || k == "double") && (w.size() == 2 || w.size() == 3))
    return section_voice(r, s, w);
  if (k == "pad" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
    s.pad = w[1] == "on";
    return true;
  }
  if ((k == "bass" || k == "drums" || k == "enter") && w.size() == 2) {
    (k == "bass" ? s.bass : k == "drums" ? s.drums : s.enter) = w[1];
    return true;
  }
  if (k == "arp" && w.size() >= 2 && w.size() <= 4) {
    s.arp = w[1];
    if (w.size() >= 3) {
      Voice voice;
      if (!melodic_voice(w[2], voice))
        return fail(r, "unknown voice '" + w[2] + "'");
      s.arp_voice = w[2];
    }
    if (w.size() == 4 && (!number(w[3], s.arp_level) || s.arp_level < 0))
      return fail(r, "arp level is a number");
    return true;
  }
  return fail(
      r, "in a section: phrases, transpose, level, wide, sub, lowpass, middip, bodycut, presdip, lowdip, "
         "leadgain, lead, double, counter, pad, bass, arp, drums or enter");
}

// '#' opens a comment at the start of a word; inside one it is a sharp.
static std::string without_comment(const std::string &raw)
{
  std::string s = raw;
  for (size_t i = 0; i < s.size(); i++)
    if (s[i] == '#' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t')) {
      s.resize(i);
      break;
    }
  return s;
}

// One line of the score: a top-level line ends the phrase before it; an
// indented one belongs to the open phrase or section.
static bool read_line(Reader &r, const std::string &s)
{
  bool indented = s[0] == ' ' || s[0] == '\t';
  std::vector<std::string> w = words(s);
  if (!indented) {
    if (!end_phrase(r))
      return false;
    r.section = NULL;
    return top(r, w);
  }
  if (r.phrase) {
    std::string t = trim(s);
    std::string rest = t.substr(w[0].size());
    return in_phrase(r, w[0], rest);
  }
  if (r.section)
    return in_section(r, w);
  return fail(r, "indented line outside a phrase or section");
}

// Names used by sections and bars must exist, so a typo fails here.
static bool check_names(Reader &r, const Score &score)
{
  for (const Section &s : score.sections) {
    r.line = s.line;
    if (s.phrases.empty())
      return fail(r, "section " + s.name + " has no phrases");
    for (const std::string &p : s.phrases)
      if (!score.phrases.count(p))
        return fail(r, "section " + s.name + ": no phrase " + p);
    if (s.bass != "none" && !score.bass.count(s.bass))
      return fail(r, "section " + s.name + ": no bass pattern " + s.bass);
    if (s.arp != "none" && !score.arps.count(s.arp))
      return fail(r, "section " + s.name + ": no arp pattern " + s.arp);
    if (s.drums != "none" && !score.drums.count(s.drums))
      return fail(r, "section " + s.name + ": no drum pattern " + s.drums);
    if (!s.enter.empty() && !score.drums.count(s.enter))
      return fail(r, "section " + s.name + ": no drum pattern " + s.enter);
    for (const std::string &p : s.phrases)
      for (const Bar &b : score.phrases.at(p).bars)
        if (!b.drums.empty() && b.drums != "none" && !score.drums.count(b.drums))
          return fail(r, "phrase " + p + ": no drum pattern " + b.drums);
  }
  return true;
}

bool parse_score(const std::string &text, Score &score, std::string &err)
{
  score = Score();
  Reader r{score, err, 0, NULL, NULL, {}, {}, 4};
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    r.line++;
    std::string s = without_comment(raw);
    if (trim(s).empty())
      continue;
    if (!read_line(r, s))
      return false;
  }
  r.line++;
  if (!end_phrase(r) || !check_names(r, score))
    return false;
  if (score.sections.empty()) {
    err = "the score has no sections";
    return false;
  }
  return true;
}

// Lowest pitch with class pc at or above floor.
static int place(int pc, int floor)
{
  int p = floor + ((pc - floor) % 12 + 12) % 12;
  return p;
}

static const Chord &chord_at(const Bar &bar, double beat)
{
  const ChordSpan *hit = &bar.chords.front();
  for (const ChordSpan &c : bar.chords)
    if (c.beat <= beat + 1e-9)
      hit = &c;
  return hit->chord;
}

static bool same_chord(const Chord &a, const Chord &b)
{
  return a.root == b.root && a.tones == b.tones && a.bass == b.bass;
}

// A pattern character as a pitch over the chord, with the root placed at or
// above floor. -1 if the character plays nothing.
static int degree_pitch(char c, const Chord &ch, int transpose, int floor)
{
  int root = place(ch.root + transpose, floor);
  auto tone = [&](size_t i, int fallback) { return i < ch.tones.size() ? ch.tones[i] : fallback; };
  switch (c) {
  case '1': return ch.bass >= 0 ? place(ch.bass + transpose, floor) : root;
  case '3': return root + tone(1, 4);
  case '5': return root + tone(2, 7);
  case '7': return root + (ch.tones.size() > 3 && ch.tones[3] < 12 ? ch.tones[3] : 12);
  case '8': return root + 12;
  case 't': return root + tone(1, 4) + 12;
  case 'f': return root + tone(2, 7) + 12;
  default: return -1;
  }
}

// The chord's tones placed in one octave from floor, low to high.
static std::vector<int> voicing(const Chord &ch, int transpose, int floor)
{
  std::vector<int> out;
  for (int t : ch.tones)
    out.push_back(place(ch.root + transpose + t, floor));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  // A semitone rubbing inside one octave sounds muddy: lift its lower note
  // an octave (a major seventh under the root opens into a ninth-like span).
  for (int pass = 0; pass < 4; pass++) {
    bool moved = false;
    for (size_t i = 0; i + 1 < out.size(); i++)
      if (out[i + 1] - out[i] == 1) {
        out[i] += 12;
        moved = true;
        break;
      }
    std::sort(out.begin(), out.end());
    if (!moved)
      break;
  }
  return out;
}

// ---- laying the sections out on the clock ----

// The score's clock and the notes it is filling, for every step below.
struct Arranger {
  const Score &score;
  double beat_s;  // seconds of a beat
  double step_s;  // seconds of a sixteenth
  uint32_t rng;   // the drummer's hand
  std::vector<Note> &notes;
};

// What a section carries from one bar to the next.
struct SectionState {
  std::map<std::string, long> tie_from;  // last note index of each melody line
  std::map<int, size_t> pad_open;        // pitch -> note index still sounding
  long bass_open = -1;                   // the bass note still sounding, or -1
  char bass_deg = '1';                   // the degree that bass note plays
  bool first_bar = true;
  Chord last_chord{-1, {}, -1};
};

// The patterns one bar of a section plays, sixteenth by sixteenth.
struct BarPatterns {
  int steps;                 // sixteenths in the bar
  const Steps *bass;         // NULL: none
  const Steps *arp;          // NULL: none
  Voice arp_voice;
  const DrumPattern *drums;  // NULL: none
};

// Off-beat sixteenths sit a little late: a light island lilt.
static double when(const Arranger &a, double bar_start, double beat)
{
  double steps = beat * 4;
  double frac = steps - std::floor(steps + 1e-9);
  bool off = std::fabs(frac) < 1e-9 && ((long)std::llround(steps) % 2) == 1;
  return bar_start + beat * a.beat_s + (off ? a.score.swing * a.step_s : 0);
}

// xorshift32, 0..1: the same hand on every run.
static double rand01(uint32_t &rng)
{
  rng ^= rng << 13;
  rng ^= rng >> 17;
  rng ^= rng << 5;
  return (rng & 0xffffff) / double(0x1000000);
}

// A player leans on the bar's first beat and lets the off-beats go lighter.
static double lean(double beat)
{
  if (std::fabs(beat) < 1e-9)
    return 1.1;
  if (std::fabs(beat - std::round(beat)) < 1e-9)
    return 1.0;
  return 0.88;
}

// One written line of a bar in one voice. The lead line may sound twice: in
// its own voice (copy 0) and in a doubling one (copy 1); a tie ('-') lengthens
// the line's last note, a rest ends it.
static void play_line(Arranger &a, const Section &s, double t, const std::string &line,
                      const std::vector<Written> &written, int copy, SectionState &st)
{
  const bool lead = line == "lead";
  const std::string &vname = !lead ? s.counter : copy ? s.doubled : s.lead;
  if (vname == "none")
    return;
  Voice v = V_BELL;  // the reader has checked the name
  melodic_voice(vname, v);
  const int shift = s.transpose + (!lead ? s.counter_octave : copy ? s.doubled_octave : s.lead_octave);
  const std::string key = line + (copy ? "+" : "");
  const double gain = copy ? 0.6 : lead ? std::pow(10.0, s.leadgain / 20) : 1.0;
  for (const Written &w : written) {
    double start = when(a, t, w.beat);
    double end = when(a, t, w.beat + w.beats);
    if (w.pitch == -2) {
      auto it = st.tie_from.find(key);
      if (it != st.tie_from.end() && it->second >= 0)
        a.notes[it->second].length = end - a.notes[it->second].start;
      continue;
    }
    if (w.pitch < 0) {
      st.tie_from[key] = -1;
      continue;
    }
    a.notes.push_back(
        Note{start, end - start, double(w.pitch + shift), w.velocity * lean(w.beat) * s.level * gain, v});
    st.tie_from[key] = (long)a.notes.size() - 1;
  }
}

static void melody_lines(Arranger &a, const Section &s, const Bar &bar, double t, SectionState &st)
{
  for (const auto &line : bar.lines) {
    const bool lead = line.first == "lead";
    for (int copy = 0; copy < (lead ? 2 : 1); copy++)
      play_line(a, s, t, line.first, line.second, copy, st);
  }
}

// The pad: common tones hold across chord changes, low, under the strums.
static void pad_chords(Arranger &a, const Section &s, const Bar &bar, double t, SectionState &st)
{
  for (const ChordSpan &cs : bar.chords) {
    double start = t + cs.beat * a.beat_s, end = start + cs.beats * a.beat_s;
    std::vector<int> vo = voicing(cs.chord, s.transpose, 50);
    std::map<int, size_t> next;
    for (int p : vo) {
      auto it = st.pad_open.find(p);
      if (it != st.pad_open.end()) {
        a.notes[it->second].length = end - a.notes[it->second].start;
        next[p] = it->second;
      } else {
        a.notes.push_back(Note{start, end - start, double(p), 0.7 * s.level, V_PAD});
        next[p] = a.notes.size() - 1;
      }
    }
    st.pad_open = next;
  }
}

// The section's patterns for this bar; its first bar may enter on a drum
// pattern of its own, and a bar may name its own.
static BarPatterns bar_patterns(const Score &score, const Section &s, const Bar &bar, SectionState &st)
{
  BarPatterns p;
  p.steps = (int)std::llround(bar.beats * 4);
  p.bass = s.bass != "none" ? &score.bass.at(s.bass) : NULL;
  p.arp = s.arp != "none" ? &score.arps.at(s.arp) : NULL;
  p.arp_voice = V_UKE;
  melodic_voice(s.arp_voice, p.arp_voice);
  std::string dname = bar.drums.empty() ? s.drums : bar.drums;
  if (st.first_bar && !s.enter.empty())
    dname = s.enter;
  st.first_bar = false;
  p.drums = dname != "none" ? &score.drums.at(dname) : NULL;
  return p;
}

// The bass on sixteenth i: a held note moves with the harmony, and any new
// note ends the one before a little early.
static void bass_step(Arranger &a, const Section &s, const Steps &bass, int i, double at, const Chord &ch,
                      bool changed, SectionState &st)
{
  char c = bass[i];
  if (c == '-' && changed && st.bass_open >= 0)
    c = st.bass_deg;
  if (c != '-' && st.bass_open >= 0) {
    a.notes[st.bass_open].length = at - a.notes[st.bass_open].start - 0.02;
    st.bass_open = -1;
  }
  if (c == '-' && st.bass_open >= 0) {
    a.notes[st.bass_open].length = at + a.step_s - a.notes[st.bass_open].start;
  } else if (c != '-' && c != '.') {
    st.bass_deg = c;
    a.notes.push_back(
        Note{at, a.step_s, double(degree_pitch(c, ch, s.transpose, 33)), 0.8 * s.level, V_BASS});
    a.notes.back().sub = s.sub;
    st.bass_open = (long)a.notes.size() - 1;
  }
}

// The arpeggio on sixteenth i: a note rings on to the next one of its
// pattern; 's' and 'S' strum the whole chord.
static void arp_step(Arranger &a, const Section &s, const BarPatterns &p, int i, double at, const Chord &ch)
{
  const Steps &arp = *p.arp;
  char c = arp[i];
  int gap = 1;
  while (i + gap < p.steps && (arp[i + gap] == '-' || arp[i + gap] == '.'))
    gap++;
  double len = gap * a.step_s + 0.25;
  if (c == 's' || c == 'S') {
    // strums sit between the pad and the tune, three strings at most (a
    // seventh chord leaves its root to the bass), so they never crowd the
    // lead's octave; a soft strum between the beats is an upstroke: top
    // string first, quicker, lighter
    std::vector<int> vo = voicing(ch, s.transpose, 57);
    if (vo.size() > 3)
      for (size_t k = 0; k < vo.size(); k++)
        if (((vo[k] - ch.root - s.transpose) % 12 + 12) % 12 == 0) {
          vo.erase(vo.begin() + k);
          break;
        }
    const bool up = c == 's' && i % 4 != 0;
    const double vel = c == 'S' ? 0.8 : up ? 0.45 : 0.55;
    for (size_t k = 0; k < vo.size(); k++)
      a.notes.push_back(Note{at + (up ? 0.008 : 0.012) * k, len, double(vo[up ? vo.size() - 1 - k : k]),
                             vel * s.level * s.arp_level, p.arp_voice});
  } else if (c != '-' && c != '.') {
    a.notes.push_back(Note{at, len, double(degree_pitch(c, ch, s.transpose, 60)),
                           (i % 4 == 0 ? 0.75 : 0.6) * s.level * s.arp_level, p.arp_voice});
  }
}

// The drums on sixteenth i, lane by lane.
static void drum_step(Arranger &a, const Section &s, const DrumPattern &drums, int i, double at,
                      double bar_end)
{
  for (const auto &lane : drums.lanes) {
    char c = lane.second[i];
    if (c == '.')
      continue;
    double vel = c == 'X' ? 1.0 : c == 'x' ? 0.78 : 0.45;
    vel *= 0.92 + 0.16 * rand01(a.rng);  // a hand, not a machine
    double len = a.step_s;
    if (lane.first == V_SWELL || lane.first == V_DROP)
      len = bar_end - at;  // rises or falls into the next bar line
    a.notes.push_back(Note{at, len, 0, vel * s.level, lane.first});
  }
}

static void pattern_steps(Arranger &a, const Section &s, const Bar &bar, double t, SectionState &st)
{
  const BarPatterns p = bar_patterns(a.score, s, bar, st);
  const double bar_end = t + bar.beats * a.beat_s;
  for (int i = 0; i < p.steps; i++) {
    const double beat = i / 4.0;
    const double at = when(a, t, beat);
    const Chord &ch = chord_at(bar, beat);
    const bool changed = !same_chord(ch, st.last_chord);
    st.last_chord = ch;
    if (p.bass)
      bass_step(a, s, *p.bass, i, at, ch, changed, st);
    if (p.arp)
      arp_step(a, s, p, i, at, ch);
    if (p.drums)
      drum_step(a, s, *p.drums, i, at, bar_end);
  }
}

// One section from `t`, bar by bar; moves `t` to its end. Fails when the
// section says it starts elsewhere.
static bool arrange_section(Arranger &a, const Section &s, double &t, std::string &err)
{
  if (s.at >= 0 && std::fabs(s.at - t) > 1e-6) {
    std::ostringstream m;
    m << "line " << s.line << ": section " << s.name << " starts at " << t << " s, not " << s.at << " s";
    err = m.str();
    return false;
  }
  SectionState st;
  const size_t first = a.notes.size();
  for (const std::string &pname : s.phrases)
    for (const Bar &bar : a.score.phrases.at(pname).bars) {
      melody_lines(a, s, bar, t, st);
      if (s.pad)
        pad_chords(a, s, bar, t, st);
      pattern_steps(a, s, bar, t, st);
      t += bar.beats * a.beat_s;
    }
  if (st.bass_open >= 0)
    a.notes[st.bass_open].length = t - a.notes[st.bass_open].start - 0.02;
  for (size_t i = first; i < a.notes.size(); i++) {
    Note &n = a.notes[i];
    n.wide = s.wide;
    if (n.voice == V_BELL || n.voice == V_WHISTLE || n.voice == V_MALLET)
      n.lowpass = s.lowpass;
    if (n.voice == V_UKE || n.voice == V_MALLET)
      n.middip = s.middip;
    if (n.voice == V_PAD)
      n.bodycut = s.bodycut;
    if (n.voice == V_BASS || n.voice == V_KICK || n.voice == V_DROP)
      n.lowdip = s.lowdip;
    if (n.voice == V_BELL || n.voice == V_WHISTLE || n.voice == V_MALLET || n.voice == V_UKE)
      n.presdip = s.presdip;
  }
  return true;
}

// A fill over the beat before every second camera cut (the first, the third,
// ...; most sections turn on those), so the picture's cut lands on a lift in
// the music without every two bars sounding alike. The fills take turns: a
// swell under a rising conga run, the swell under a shaker alone, then a
// two-stroke conga pickup; each ends on the cut's bar line. A cut that a
// written swell already leads into keeps that one alone.
static void mark_cuts(Arranger &a, const std::vector<Placed> &placed)
{
  const Score &sc = a.score;
  if (sc.cut_every <= 0 || sc.cut_level <= 0)
    return;
  const size_t written = a.notes.size();
  int index = 0, fired = 0;
  for (double cut = sc.cut_first; cut <= sc.cut_last + 1e-9; cut += sc.cut_every, index++) {
    if (index % 2)
      continue;
    const double from = cut - a.beat_s;
    bool led = false;
    for (size_t i = 0; i < written && !led; i++)
      led = a.notes[i].voice == V_SWELL && std::fabs(a.notes[i].start + a.notes[i].length - cut) < 1e-6;
    for (size_t k = 0; k < placed.size() && !led && from >= 0; k++)
      if (placed[k].start <= from + 1e-9 && from < placed[k].end - 1e-9) {
        const double v = sc.cut_level * sc.sections[k].level;
        auto at = [&](int step) { return from + step * a.step_s + (step % 2 ? sc.swing * a.step_s : 0); };
        switch (fired++ % 3) {
        case 0: {
          a.notes.push_back(Note{from, a.beat_s, 0, v, V_SWELL});
          static const double run[4] = {0.3, 0.38, 0.46, 0.55};
          for (int i = 0; i < 4; i++)
            a.notes.push_back(Note{at(i), a.step_s, 0, v * run[i], i < 3 ? V_CONGA_HI : V_CONGA_LO});
          break;
        }
        case 1: {
          a.notes.push_back(Note{from, a.beat_s, 0, v, V_SWELL});
          static const double shake[4] = {0.2, 0.26, 0.33, 0.4};
          for (int i = 0; i < 4; i++)
            a.notes.push_back(Note{at(i), a.step_s, 0, v * shake[i], V_SHAKER});
          break;
        }
        default:
          a.notes.push_back(Note{at(2), a.step_s, 0, v * 0.4, V_CONGA_HI});
          a.notes.push_back(Note{at(3), a.step_s, 0, v * 0.5, V_CONGA_LO});
          break;
        }
      }
  }
}

bool arrange(const Score &score, std::vector<Note> &notes, std::vector<Placed> &placed, std::string &err)
{
  notes.clear();
  placed.clear();
  const double beat_s = 60.0 / score.tempo;
  Arranger a{score, beat_s, beat_s / 4, score.seed ? score.seed : 1, notes};
  double t = 0;
  for (const Section &s : score.sections) {
    Placed here{s.name, t, t};
    if (!arrange_section(a, s, t, err))
      return false;
    here.end = t;
    placed.push_back(here);
  }
  mark_cuts(a, placed);
  std::stable_sort(notes.begin(), notes.end(),
                   [](const Note &x, const Note &y) { return x.start < y.start; });
  return true;
}
