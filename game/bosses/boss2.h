// The serpent boss: a head and a chain of 20 body segments and a tail, each
// trailing the one ahead at 25 units with lagging angles. Only the head can be
// hurt; at 0 hit points it dives at the camera rig, explodes, and the chain
// explodes after it segment by segment back to the tail. It returns in stage
// 3, where it leaves by itself after a while and drops a shield item when
// destroyed.
#pragma once

#include "game/actor.h"
#include "platform/maths.h"

// Head and segment words.
constexpr IntWord kSerpentEscape{69};  // 0 none, 1 escaping, 2 gone far ahead
constexpr IntWord kSerpentChain{74};   // parts still to come behind this one
constexpr IntWord kSerpentFlame{78};   // 1 once it has thrown a flame arc
constexpr IntWord kSerpentRoar{81};    // roar cooldown, copied down the chain
constexpr RefWord kSerpentSmoke{89};
// Head words.
constexpr FloatWord kSerpentBankLimit{70};
constexpr FloatWord kSerpentBankStep{71};
constexpr FloatWord kSerpentTurnStep{72};
constexpr IntWord kSerpentVulnerable{79};
constexpr IntWord kSerpentLastHitPoints{80};
constexpr IntWord kSerpentNearFrames{82};
// Segment words.
constexpr RefWord kSerpentLeader{76};

// 325 ahead of the camera rig along its travel.
void GetBoss2EntryPoint(Vec3* out);
