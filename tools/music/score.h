// score.h -- the score's text format read into notes on the show's clock.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Everything that sounds; the synthesiser has one voice function for each.
enum Voice {
  V_BELL,     // steel-drum-like lead
  V_MALLET,   // marimba-like counter line and pulses
  V_WHISTLE,  // soft breathy lead for the quiet sections
  V_UKE,      // plucked string for arpeggios and strums
  V_PAD,      // soft sustained chords
  V_BASS,     // round bass
  V_KICK,
  V_RIM,
  V_SHAKER,
  V_CONGA_LO,
  V_CONGA_HI,
  V_CRASH,
  V_SWELL,  // rising noise into the next bar line
  V_TAMB,   // tambourine jingles
  V_DROP,   // a sub note falling into the next bar line
  V_COUNT
};

// One sounding note: start and written length in seconds, pitch as a MIDI
// number (fractional allowed, 0 for unpitched), loudness 0..1.
struct Note {
  double start;
  double length;
  double pitch;
  double velocity;
  Voice voice;
  double wide = 0;  // 0..1: how far the section opens its pad and strums out and into the room
  double sub = 0;      // bass only: a sine an octave under it at this level, 0 = none
  double lowpass = 0;  // Hz where a darkened section rolls its tune off, 0 = open
  double middip = 0;   // dB taken out around 900 Hz, where strums and mallets crowd the tune
  double bodycut = 0;  // pad only: dB taken out around 225 Hz, where a thin section's pad turns to murk
  double presdip = 0;  // dB taken out around 3 kHz, where a full section's tune and strums turn hard
  double lowdip = 0;   // bass, kick and drop: dB taken out around 50 Hz, where a driving section booms
};

// A chord: root pitch class and its tones as semitones above the root.
struct Chord {
  int root;                // pitch class, 0 = C
  std::vector<int> tones;  // 0 first, rising
  int bass = -1;           // pitch class under a slash, -1 = the root
};

// A chord that sounds from `beat` (within its bar) for `beats`.
struct ChordSpan {
  double beat;
  double beats;
  Chord chord;
};

// One written melody event within a bar.
struct Written {
  double beat;
  double beats;
  int pitch;  // MIDI number; -1 for a rest
  double velocity;
};

struct Bar {
  double beats;
  std::vector<ChordSpan> chords;
  std::map<std::string, std::vector<Written>> lines;  // "lead", "counter"
  std::string drums;                                  // override, "" = section's
};

struct Phrase {
  std::string name;
  std::vector<Bar> bars;
};

// A pattern: one character per sixteenth of a 4-beat bar.
typedef std::string Steps;

struct DrumPattern {
  std::map<Voice, Steps> lanes;
};

struct Section {
  std::string name;
  int line = 0;
  double at = -1;  // asserted start in seconds, -1 = none
  int transpose = 0;
  double level = 1.0;
  double wide = 0;  // 0..1, see Note::wide
  double sub = 0;      // see Note::sub
  double lowpass = 0;  // Hz, the section's bell, whistle and mallet notes; see Note::lowpass
  double middip = 0;   // dB, the section's strums and mallets; see Note::middip
  double bodycut = 0;  // dB, the section's pad; see Note::bodycut
  double lowdip = 0;   // dB, the section's bass, kick and drop; see Note::lowdip
  double presdip = 0;  // dB, the section's bell, whistle, mallet and strum notes; see Note::presdip
  double leadgain = 0; // dB added to the lead line (not its doubling), to lift a thin section's tune
  std::string lead = "bell";     // voice that plays the phrases' lead line, or "none"
  int lead_octave = 0;           // semitones added to the lead line
  std::string doubled = "none";  // a second voice on the lead line
  int doubled_octave = 0;
  std::string counter = "none";
  int counter_octave = 0;
  bool pad = false;
  std::string bass = "none";
  std::string arp = "none";
  std::string arp_voice = "uke";
  double arp_level = 1.0;
  std::string drums = "none";
  std::string enter;  // drum pattern for the section's first bar, "" = as the bar says
  std::vector<std::string> phrases;
};

struct Score {
  double tempo = 120;     // beats a minute
  double swing = 0;       // fraction of a sixteenth that off-beat sixteenths are late
  double length = 0;      // seconds of audio at least
  double fade_from = -1;  // master fade, seconds
  double fade_to = -1;
  uint32_t seed = 1;
  double master_lufs = 0;       // integrated loudness to master to; 0 = level to the peak instead
  double master_ceiling = -1;   // the master's peak ceiling, dBFS
  // The camera's cuts, every second one led in by a fill over the beat before it:
  // the first at cut_first s, then every cut_every s up to cut_last s, at
  // cut_level times the level of the section the swell falls in. 0 = no cuts.
  double cut_first = 0, cut_every = 0, cut_last = 0, cut_level = 0;
  std::map<std::string, DrumPattern> drums;
  std::map<std::string, Steps> bass;
  std::map<std::string, Steps> arps;
  std::map<std::string, Phrase> phrases;
  std::vector<Section> sections;
};

// Where a section landed on the clock; for the log and for the tests.
struct Placed {
  std::string name;
  double start;
  double end;
};

// Reads the score text. On failure returns false with "line N: why" in err.
bool parse_score(const std::string &text, Score &score, std::string &err);

// Lays the sections end to end from 0 s and turns them into notes. Fails
// (false, err) when a section's asserted start does not match its place.
bool arrange(const Score &score, std::vector<Note> &notes, std::vector<Placed> &placed, std::string &err);

// Note name such as "c5", "f#4", "bb3" to a MIDI number (c4 = 60); -1 if not a note.
int note_number(const std::string &name);

// Chord symbol such as "F", "Dm7", "Bbmaj7", "C7sus", "D7/F#" to a chord; false if unknown.
bool parse_chord(const std::string &symbol, Chord &chord);
