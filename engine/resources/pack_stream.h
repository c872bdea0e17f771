// The pack-file stream.
#pragma once

class PackStream {};

extern PackStream* gPackStream;
