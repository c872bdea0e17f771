// Stand-in until the sound code lands: no sound device.
#include "engine/audio/sound.h"

int OpenAudio() { return 0; }
void CloseAudio() {}
int LoadSounds() { return 0; }
