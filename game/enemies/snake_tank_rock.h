// The snake, the tank's turret, the drifting rock and the shield item.
#pragma once

struct Actor;

// Touching the fighter restores 5 shield segments; segments beyond 20 are
// paid out at 100,000 points each. The item then ends on its next update.
void CheckShieldItemPickup(Actor* item);
