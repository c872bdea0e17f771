// Stand-in for the sound module until it lands: plays nothing.
#include "engine/audio/sound.h"

void PlaySoundEffect(int) {}
void PlayMusic(int) {}
void StopSoundSlot(int) {}
void StopAllSounds() {}
