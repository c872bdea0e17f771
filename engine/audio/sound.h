// Sound effects and songs: 33 sounds loaded at start-up into numbered slots,
// effects played as overlapping secondary segments, songs as the primary
// segment that replaces the song playing on its next beat.
#pragma once

#include <cstdint>

namespace plat {
class Performance;
class Loader;
class AudioPath;
class Segment;
}  // namespace plat

struct SoundSlot {
  plat::Segment* segment;  // null when the slot is empty
};

constexpr int kSoundSlotCount = 256;
constexpr int kLoadedSoundCount = 33;  // slots 0 .. 32 are loaded

// The slots of the effects, named by the files they hold (gSoundNames).
constexpr int kSoundBang01a = 0;
constexpr int kSoundBomb = 1;
constexpr int kSoundBom09a = 2;
constexpr int kSoundAir01 = 3;
constexpr int kSoundBokan = 4;
constexpr int kSoundBom05a = 5;
constexpr int kSoundBom05b = 6;
constexpr int kSoundKin = 7;
constexpr int kSoundBom12a = 8;
constexpr int kSoundBang01 = 9;
constexpr int kSoundJet01 = 10;
constexpr int kSoundJet02 = 11;
constexpr int kSoundBashi = 12;
constexpr int kSoundHyupa2 = 13;
constexpr int kSoundBubu = 14;
constexpr int kSoundBashi2 = 15;
constexpr int kSoundGasa = 16;
constexpr int kSoundNeko = 17;
constexpr int kSoundWin = 18;
constexpr int kSoundSinpi5 = 19;
constexpr int kSoundBasi = 20;

// Slots of the songs: the built-in ones and the loose MIDI files.
constexpr int kSoundStage1Song = 21;
constexpr int kSoundStage2Song = 22;
constexpr int kSoundStage3Song = 23;
constexpr int kSoundBossSong = 24;
constexpr int kSoundLastBossSong = 25;
constexpr int kSoundEntrySong = 26;
constexpr int kSoundStage1File = 27;
constexpr int kSoundStage2File = 28;
constexpr int kSoundStage3File = 29;
constexpr int kSoundBossFile = 30;
constexpr int kSoundLastBossFile = 31;
constexpr int kSoundEntryFile = 32;

extern SoundSlot gSoundSlots[kSoundSlotCount];
extern const char* const gSoundNames[kLoadedSoundCount];

extern plat::Performance* gPerformance;
extern plat::Loader* gLoader;
extern plat::AudioPath* gDefaultAudioPath;
extern plat::AudioPath* gMusicAudioPath;

// 1, or 0 when a required step fails (the game then runs silent).
int OpenAudio();
// Loads slots 0 to 32; 1, or 0 when there is no performance or a MIDI set-up
// or download step fails (the slots after it stay empty).
int LoadSounds();
// Loads one slot from the sound archive, or else from the file of that name:
// 1 to go on (also when the sound was not found: the slot stays empty), 0 when
// the loading must end.
int LoadSoundSlot(int slot, const char* name);
void PlaySoundEffect(int sound);
void PlayMusic(int sound);
// Stops every instance of the slot's sound at once; an empty slot stops nothing.
void StopSoundSlot(int sound);
void StopAllSounds();
void UnloadSounds();
void CloseAudio();
