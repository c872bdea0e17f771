// The resource archives inside the pack file.
#pragma once

// Creates the pack stream over the pack file in gPackStream.
bool OpenPackFile();
bool MountTextureArchive(const char* path);
bool MountModelArchive(const char* path);
bool MountSoundArchive(const char* path);
// 1 while something was unmounted, 0 when nothing is left.
int UnmountTextureArchive();
int UnmountModelArchive();
int UnmountSoundArchive();
