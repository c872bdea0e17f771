// The serpent boss: a head and a chain of 20 body segments and a tail, each
// trailing the one ahead at 25 units with lagging angles. Only the head can be
// hurt; at 0 hit points it dives at the camera rig, explodes, and the chain
// explodes after it segment by segment back to the tail. It returns in stage
// 3, where it leaves by itself after a while and drops a shield item when
// destroyed.
#pragma once

#include "game/actor.h"
#include "platform/maths.h"

// Every part keeps its wreck mark (60) and thrust (62) in the shared words of
// game/actor.h; the head steers with enemy_words::kWordTurnStep (72) and its
// bank limit enemy_words::kWordMaxBank (70) of game/enemies/enemy_kit.h.
namespace serpent_words {
// Head and segment words.
constexpr IntWord kWordEscape{69};  // a SerpentEscape
constexpr IntWord kWordChain{74};   // parts still to come behind this one
constexpr IntWord kWordFlame{78};   // 1 once it has thrown a flame arc
constexpr IntWord kWordRoar{81};    // roar cooldown, copied down the chain
constexpr RefWord kWordPartSmoke{89};
// Head words.
constexpr FloatWord kWordBankStep{71};
constexpr IntWord kWordVulnerable{79};
constexpr IntWord kWordLastHitPoints{80};
constexpr IntWord kWordNearFrames{82};
// Segment words.
constexpr RefWord kWordLeader{76};

// Where the serpent is in leaving, copied down the chain.
enum SerpentEscape : int32_t {
  kEscapeNone = 0,
  kEscaping = 1,
  kEscapeGoneAhead = 2,  // far beyond the far edge: the parts leave
};
// The steps of the head's handler and of the segments'.
enum HeadStep : uint8_t { kHeadSetUp = 0, kHeadFlight = 1, kHeadExplosion = 2, kHeadGoneAhead = 3, kHeadRelease = 4 };
enum SegmentStep : uint8_t { kSegmentSetUp = 0, kSegmentFollow = 1, kSegmentLeaving = 2, kSegmentRelease = 3 };
}  // namespace serpent_words

// 325 ahead of the camera rig along its travel.
void GetSerpentEntryPoint(Vec3* out);
