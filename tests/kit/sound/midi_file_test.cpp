/*
 * Builds MIDI files as byte strings in memory and checks which ones are accepted and what the
 * parser makes of them. Small builders produce a header and chunks that are joined with +, so a
 * test can spoil one part and keep the rest whole. The parsing tests then compare merged events,
 * times in seconds and song length with values worked out by hand from ticks and tempo. The last
 * test does the same kind of check on songs from the source tree, with looser bounds.
 */
#include "kit/sound/midi_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"

namespace {

using audio_test::Bytes;
using audio_test::PutBe;

// The length goes into the length field as given, and beyond six the body is padded with zeros to
// match. Below six the body is not shortened, so a caller wanting a short header has to cut it.
Bytes Header(int format, int tracks, int division = 96, std::uint32_t length = 6) {
  Bytes out = "MThd";
  PutBe(out, length, 4);
  PutBe(out, static_cast<std::uint32_t>(format), 2);
  PutBe(out, static_cast<std::uint32_t>(tracks), 2);
  PutBe(out, static_cast<std::uint32_t>(division), 2);
  out.append(length > 6 ? length - 6 : 0, '\0');
  return out;
}

// The size field is taken from the body, so it agrees with the contents; a test that wants a
// mismatch cuts the finished bytes.
Bytes Chunk(const char* id, const Bytes& body) {
  Bytes out = id;
  PutBe(out, static_cast<std::uint32_t>(body.size()), 4);
  return out + body;
}

// Ends the events with an end-of-track event at delta 0. The explicit count of 4 is needed because
// the literal starts with a zero byte, where a plain C string would end.
Bytes Track(const Bytes& events) { return Chunk("MTrk", events + Bytes("\x00\xFF\x2F\x00", 4)); }

// Two notes one after the other, each held for 0x60 = 96 ticks, which is one beat at the default
// division; the track lasts 192 ticks.
const Bytes kNotes("\x00\x90\x3C\x64" "\x60\x80\x3C\x00" "\x00\x90\x3E\x64" "\x60\x80\x3E\x00", 16);
// The same notes with the status byte 0x90 given once and then left out, which saves three bytes.
// Under a running note-on, a note can only end by velocity 0.
const Bytes kNotesRunning("\x00\x90\x3C\x64" "\x60\x3C\x00" "\x00\x3E\x64" "\x60\x3E\x00", 13);
// 120 beats a minute, then twice as fast from the first beat on.
// A beat of no sound: a note-on of velocity zero, then a controller.
const Bytes kSilence("\x00\x90\x3C\x00" "\x60\xB0\x07\x64", 8);
// Tempo is in microseconds a beat: 0x07A120 is 500,000, and 96 ticks later 0x03D090 is 250,000.
const Bytes kTempoTrack("\x00\xFF\x51\x03\x07\xA1\x20" "\x60\xFF\x51\x03\x03\xD0\x90", 14);

bool Playable(const Bytes& bytes) {
  return kit::IsPlayableMidiFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Callers pass temporaries and read the song after they are gone, so the result must not point
// into the bytes.
std::optional<kit::MidiSong> Parse(const Bytes& bytes) {
  return kit::ParseMidiFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(MidiFileTest, PlayableFilesAreAcceptedAndBrokenOnesRefused) {
  const Bytes format0 = Header(0, 1) + Track(kNotes);
  const Bytes format1 = Header(1, 3) + Track(kTempoTrack) + Track(kNotesRunning) + Track(kNotes);
  struct Case {
    const char* name;
    Bytes bytes;
    bool playable;
  };
  // Most bad events follow valid notes, so the reader has to get past good data to meet them. The
  // two cut tracks differ: "truncated track" shortens the file, so the chunk's size runs past the
  // end, while "track cut inside an event" has a correct size but stops before a velocity byte.
  // The junk that looks like a huge track is accepted because the one track claimed has already
  // been read.
  const std::vector<Case> cases = {
      {"format 0", format0, true},
      {"format 0, running status", Header(0, 1) + Track(kNotesRunning), true},
      {"format 1, tempo track, with and without running status", format1, true},
      {"format 2", Header(2, 2) + Track(kNotes) + Track(kNotesRunning), true},
      {"two zero bytes after the last chunk", format0 + Bytes(2, '\0'), true},
      {"CR LF after the last chunk", format1 + "\r\n", true},
      {"nine bytes of junk after the last chunk", format0 + Bytes("MTrk\xFF\xFF\xFF\xFF!", 9), true},
      {"an unknown chunk between tracks", Header(1, 2) + Track(kNotes) + Chunk("XFIH", "abc") +
                                              Track(kNotes), true},
      {"a longer header", Header(0, 1, 96, 10) + Track(kNotes), true},
      {"no end-of-track event", Header(0, 1) + Chunk("MTrk", kNotes), true},
      {"time code division, 25 frames of 40 ticks", Header(0, 1, 0xE728) + Track(kNotes), true},
      // Silent songs, and songs of no length, are whole songs all the same.
      {"one empty track", Header(0, 1) + Track(""), true},
      {"notes of no length", Header(0, 1) + Track(Bytes("\x00\x90\x3C\x64\x00\x80\x3C\x00", 8)), true},
      {"no notes, only silent note-ons", Header(0, 1) + Track(kSilence), true},
      {"65,535 tracks claimed, one present", Header(1, 65535) + Track(kNotes), false},
      {"two tracks claimed, one present", Header(1, 2) + Track(kNotes), false},
      {"truncated track", format0.substr(0, format0.size() - 3), false},
      {"track cut inside an event", Header(0, 1) + Chunk("MTrk", kNotes.substr(0, 7)), false},
      {"delta time of five bytes", Header(0, 1) + Track(kNotes + Bytes("\x80\x80\x80\x80\x00\x90\x3C\x64", 8)), false},
      {"sysex length past the chunk", Header(0, 1) + Track(kNotes + Bytes("\x00\xF0\x7F\x01", 4)), false},
      {"meta length past the chunk", Header(0, 1) + Track(kNotes + Bytes("\x00\xFF\x01\x40zz", 6)), false},
      {"meta length of five bytes", Header(0, 1) + Track(kNotes + Bytes("\x00\xFF\x01\x81\x81\x81\x81\x01", 8)), false},
      {"running status with no status", Header(0, 1) + Track(Bytes("\x00\x3C\x64", 3) + kNotes), false},
      {"a data byte with the top bit set", Header(0, 1) + Track(kNotes + Bytes("\x00\x90\x3C\xE4", 4)), false},
      {"a system real-time byte", Header(0, 1) + Track(kNotes + Bytes("\x00\xF8", 2)), false},
      {"a tempo of two bytes", Header(0, 1) + Track(Bytes("\x00\xFF\x51\x02\x07\xA1", 6) + kNotes), false},
      {"division zero", Header(0, 1, 0) + Track(kNotes), false},
      {"format 3", Header(3, 1) + Track(kNotes), false},
      {"header length 2", Header(0, 1, 96, 2).substr(0, 12) + Track(kNotes), false},
      {"no tracks claimed", Header(0, 0) + Track(kNotes), false},
      {"not a MIDI file", "RIFF....WAVEfmt ", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Playable(c.bytes), c.playable) << c.name;
  // Unlike the "empty" case, this passes a null pointer along with the zero size.
  EXPECT_FALSE(kit::IsPlayableMidiFile(nullptr, 0));
}

TEST(MidiFileTest, TracksMergeInTimeOrderFollowingTheTempoChanges) {
  const auto song = Parse(Header(1, 3) + Track(kTempoTrack) + Track(kNotesRunning) + Track(kNotes));
  ASSERT_TRUE(song);
  // Each track: C4 on at tick 0, off at 96, D4 on at 96, off at 192. The first
  // beat lasts 0.5 s at 120 beats a minute, the second 0.25 s.
  ASSERT_EQ(song->events.size(), 8u);
  // The tempo track adds no entries of its own and shows only in the times: tick 96 falls at 0.5 s
  // and tick 192 at 0.5 + 0.25 = 0.75 s.
  const std::vector<std::pair<double, int>> expected = {
      {0.0, 0x3C}, {0.0, 0x3C}, {0.5, 0x3C}, {0.5, 0x3E}, {0.5, 0x3C}, {0.5, 0x3E}, {0.75, 0x3E}, {0.75, 0x3E}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(song->events[i].seconds, expected[i].first) << i;
    EXPECT_EQ(song->events[i].data1, expected[i].second) << i;
  }
  // At equal times the earlier track's messages come first, each track in its
  // own order; the running-status track ends its notes with silent note-ons.
  EXPECT_EQ(song->events[2].status, 0x90);
  // The silent note-on is kept as read, not turned into 0x80; event 4 ends the same note in the
  // other track with a real note-off.
  EXPECT_EQ(song->events[2].data2, 0);
  EXPECT_EQ(song->events[3].status, 0x90);
  EXPECT_EQ(song->events[4].status, 0x80);
  EXPECT_DOUBLE_EQ(song->lengthSeconds, 0.75);
}

TEST(MidiFileTest, ASilentSongKeepsItsMessagesAndLength) {
  const auto silent = Parse(Header(1, 2) + Track(kTempoTrack) + Track(kSilence));
  ASSERT_TRUE(silent);
  ASSERT_EQ(silent->events.size(), 2u);
  EXPECT_EQ(silent->events[1].status, 0xB0);
  // The controller comes at tick 96, where the tempo also changes; the new tempo counts only for
  // later ticks, so this beat still lasts 0.5 s.
  EXPECT_DOUBLE_EQ(silent->events[1].seconds, 0.5);
  EXPECT_DOUBLE_EQ(silent->lengthSeconds, 0.5);
  const auto empty = Parse(Header(0, 1) + Track(""));
  // A song without events is still a song, of length zero, and not a refusal.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->events.empty());
  EXPECT_DOUBLE_EQ(empty->lengthSeconds, 0.0);
}

// The high byte 0xE7 is -25 as a signed byte and the low byte 0x28 is 40, giving 1000 ticks a
// second whatever the tempo; 192 ticks last 0.192 s.
TEST(MidiFileTest, TimeCodeDivisionsCountFramesOfTicks) {
  const auto song = Parse(Header(0, 1, 0xE728) + Track(kNotes));  // 25 frames of 40 ticks a second
  ASSERT_TRUE(song);
  EXPECT_DOUBLE_EQ(song->lengthSeconds, 192.0 / 1000.0);
}

TEST(MidiFileTest, TheGamesOwnSongsAreWholeLoops) {
  for (const char* name : {"green01", "boss01"}) {
    const std::filesystem::path path = std::string(QUILLORB_SOURCE_DIR) + "/res/bgm/" + name + ".mid";
    // The skip leaves the whole test, so songs later in the list are not checked either.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto song = Parse(bytes);
    ASSERT_TRUE(song) << name;
    EXPECT_GT(song->lengthSeconds, 60.0) << name;
    EXPECT_LT(song->lengthSeconds, 70.0) << name;
    EXPECT_GT(song->events.size(), 500u) << name;
  }
}

}  // namespace
