// The sprite list.
#pragma once

class SpriteList {};

extern SpriteList* gSpriteList;
