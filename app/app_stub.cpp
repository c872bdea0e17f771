// Stand-in for the application frame's globals until the frame lands.
#include "app/app.h"

SceneId gCurrentScene = kSceneLogo;
