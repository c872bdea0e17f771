/*
 * Opens the audio performance, fills the numbered slots with segments and plays them as effects or
 * music. OpenAudio comes first, then LoadSounds, then the play and stop calls, and CloseAudio
 * last. The slots own their segments, and the performance, loader and paths are owned by the
 * globals here. The play and stop calls do nothing without a performance, so callers need no check
 * of their own when audio failed to open.
 */
#include "engine/audio/sound.h"

#include <cstring>

#include "engine/resources/archives.h"
#include "engine/system/error_hook.h"
#include "platform/audio.h"

SoundSlot gSoundSlots[kSoundSlotCount];

// The position in this table is the slot number, so the order must match the kSound constants:
// "bomb.wav" is at index 1, as kSoundBomb says. A new name also needs kLoadedSoundCount raised.
const char* const gSoundNames[kLoadedSoundCount] = {
    "bang01a.wav",    "bomb.wav",           "bom09a.wav",        "air01.wav",         "bokan.wav",
    "bom05a.wav",     "bom05b.wav",         "kin.wav",           "bom12a.wav",        "bang01.wav",
    "jet01.wav",      "jet02.wav",          "bashi.wav",         "hyupa2.wav",        "bubu.wav",
    "bashi2.wav",     "gasa.wav",           "neko.wav",          "win.wav",           "sinpi5.wav",
    "basi.wav",       "dstage01.mid",       "dstage02.mid",      "dstage03.mid",      "dboss.mid",
    "dlastboss.mid",  "dentry.mid",         "midi\\stage01.mid", "midi\\stage02.mid", "midi\\stage03.mid",
    "midi\\boss.mid", "midi\\lastboss.mid", "midi\\entry.mid",
};

plat::Performance* gPerformance = nullptr;
plat::Loader* gLoader = nullptr;
plat::AudioPath* gDefaultAudioPath = nullptr;
plat::AudioPath* gMusicAudioPath = nullptr;

namespace {

constexpr int kPerformanceChannels = 64;
constexpr int kFailureCode = -1;

// Gives null both for a number out of range and for an empty slot, so the callers need only one
// test.
plat::Segment* SlotSegment(int sound) {
  if (sound < 0 || sound >= kSoundSlotCount) return nullptr;
  return gSoundSlots[sound].segment;
}

// Only "mid" and "MID" count: a name ending ".Mid" is not taken for a song.
bool HasMidiExtension(const char* name) {
  char extension[16];
  ExtractExtension(name, extension, sizeof extension);
  // Just the first three characters are compared, so an extension of "midi" counts too.
  return std::strncmp(extension, "mid", 3) == 0 || std::strncmp(extension, "MID", 3) == 0;
}

}  // namespace

// Builds the objects in the order they depend on each other. After a failure the ones already made
// stay in their globals until CloseAudio deletes them.
int OpenAudio() {
  gPerformance = plat::Performance::Create();
  if (gPerformance == nullptr) {
    ReportError("DirectMusicPerformance8オブジェクトの作成に失敗", kFailureCode);
    return 0;
  }
  if (!gPerformance->InitAudio(kPerformanceChannels)) {
    ReportError("DirectMusicPerformance8の初期化に失敗", kFailureCode);
    return 0;
  }
  gDefaultAudioPath = gPerformance->GetDefaultAudioPath();
  if (gDefaultAudioPath == nullptr) {
    ReportError("デフォルト・オーディオパスの取得に失敗", kFailureCode);
    return 0;
  }
  // Without its own path the music plays on the default one.
  gMusicAudioPath = gPerformance->CreateStereoAudioPath(kPerformanceChannels);
  if (gMusicAudioPath == nullptr) ReportError("オーディオ・パス1の作成に失敗", kFailureCode);
  gLoader = new plat::Loader();
  if (!gLoader->SetSearchDirectory(".\\")) {
    ReportError("検索パスの設定に失敗", kFailureCode);
    return 0;
  }
  return 1;
}

// Replaces the slot's pointer without deleting the old segment, so the slot must be empty
// beforehand; LoadSounds sees to that by clearing the whole table first.
int LoadSoundSlot(int slot, const char* name) {
  if (slot < 0 || slot >= kSoundSlotCount) return 1;
  plat::Segment* segment = nullptr;
  if (gLoader != nullptr) {
    // The archive is tried first, and the file on disk is used only when the archive has no entry
    // for the name.
    const DirectoryEntry* entry = FindSoundEntry(name);
    segment = entry != nullptr ? gLoader->LoadSegmentFromMemory(entry->data, entry->size)
                               : gLoader->LoadSegmentFromFile(name);
  }
  // Stored before the set-up steps, so a segment whose set-up fails still belongs to the slot and
  // is deleted by UnloadSounds.
  gSoundSlots[slot].segment = segment;
  if (segment == nullptr) return 1;  // not found: the slot stays empty

  if (HasMidiExtension(name)) {
    if (!segment->SetStandardMidiFile()) {
      ReportError("セグメント1のパラメータ設定に失敗", kFailureCode);
      return 0;
    }
    // A failure to set the loop points or the repeats is only reported, because the song can still
    // be played. The MIDI set-up above and the download below end the loading instead.
    if (!segment->SetLoopPoints(0, 0)) ReportError("セグメント1のループ範囲の設定に失敗", kFailureCode);
    if (!segment->SetRepeats(plat::kRepeatForever)) {
      ReportError("セグメント1のループ回数の設定に失敗", kFailureCode);
    }
  }
  if (!segment->Download(gPerformance)) {
    ReportError("セグメントのバンドのダウンロードに失敗", kFailureCode);
    return 0;
  }
  return 1;
}

int LoadSounds() {
  // Clears all 256 slots, not just the 33 loaded ones, and does so even when there is no
  // performance.
  for (SoundSlot& slot : gSoundSlots) {
    delete slot.segment;
    slot.segment = nullptr;
  }
  if (gPerformance == nullptr) return 0;
  for (int slot = 0; slot < kLoadedSoundCount; ++slot) {
    if (LoadSoundSlot(slot, gSoundNames[slot]) == 0) return 0;
  }
  return 1;
}

void PlaySoundEffect(int sound) {
  plat::Segment* segment = SlotSegment(sound);
  if (gPerformance == nullptr || segment == nullptr) return;
  gPerformance->PlaySegment(segment, plat::kPlaySecondary, gDefaultAudioPath);
}

void PlayMusic(int sound) {
  plat::Segment* segment = SlotSegment(sound);
  if (gPerformance == nullptr || segment == nullptr) return;
  // The primary flag makes this the one main segment, and the beat flag delays the change to a
  // beat of the song playing.
  gPerformance->PlaySegment(segment, plat::kPlayPrimary | plat::kPlayOnBeat, gMusicAudioPath);
}

void StopSoundSlot(int sound) {
  plat::Segment* segment = SlotSegment(sound);
  // An empty slot names no segment; stopping "no segment" would silence
  // everything, the music included.
  if (gPerformance == nullptr || segment == nullptr) return;
  gPerformance->Stop(segment);
}

void StopAllSounds() {
  if (gPerformance == nullptr) return;
  gPerformance->Stop(nullptr);
}

// Stops playback first, then unloads and deletes each segment. A failed stop or unload is
// reported, but the segment is deleted all the same.
void UnloadSounds() {
  if (gPerformance != nullptr && !gPerformance->Stop(nullptr)) {
    ReportError("全セグメントの演奏停止に失敗", kFailureCode);
  }
  // Covers slots 0 to 32 only; a segment put in a higher slot is not released here.
  for (int slot = 0; slot < kLoadedSoundCount; ++slot) {
    plat::Segment* segment = gSoundSlots[slot].segment;
    if (segment == nullptr) continue;
    if (gPerformance != nullptr && !segment->Unload(gPerformance)) {
      ReportError("セグメントの音色データのアンロードに失敗", kFailureCode);
    }
    delete segment;
    gSoundSlots[slot].segment = nullptr;
  }
}

void CloseAudio() {
  // Must come before the performance is deleted, since unloading a segment needs it.
  UnloadSounds();
  delete gLoader;
  gLoader = nullptr;
  // Deleting null does nothing, so this also works after an OpenAudio that failed halfway, or when
  // called twice.
  delete gDefaultAudioPath;
  gDefaultAudioPath = nullptr;
  delete gMusicAudioPath;
  gMusicAudioPath = nullptr;
  if (gPerformance != nullptr) {
    if (!gPerformance->CloseDown()) ReportError("IDirectMusicPerformance8::CloseDownに失敗", kFailureCode);
    delete gPerformance;
    gPerformance = nullptr;
  }
}
