// Sound effects and music.
#pragma once

int OpenAudio();
void CloseAudio();
int LoadSounds();
