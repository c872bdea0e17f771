// Sound effects and music.
#pragma once

void PlaySoundEffect(int sound);
void PlayMusic(int sound);
void StopSoundSlot(int sound);
void StopAllSounds();
