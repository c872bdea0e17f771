// The system font.
#pragma once

class SystemFont {};

extern SystemFont* gSystemFont;
