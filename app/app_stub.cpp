// Stand-in for the frame globals until the application frame lands.
#include "app/app.h"

int32_t gAppActive = 0;
SceneId gCurrentScene = kSceneLogo;
