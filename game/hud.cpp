/*
 * Runs the shield gauge, the boss gauge and the boss warning as actors, each a step machine that
 * its Update function advances by one turn on gCurrentActor. Sprite indices live in the actor's
 * work words, while the frames the sprites point at live in file-level storage, so writing a width
 * there resizes a gauge without touching its sprite. The shield gauge turns changes of
 * gShieldDamage into lost segments and finally into gPlayerDestroyed. The boss gauge reads its
 * owner's hit points, and the warning raises gWaveHold, which stops the wave generators.
 */
#include "game/hud.h"

#include <cstring>
#include <iterator>

#include "engine/audio/cd_audio.h"
#include "engine/audio/sound.h"
#include "engine/graphics/spline.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "engine/system/settings_values.h"
#include "game/actor.h"
#include "game/effects/effect_textures.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "game/stage_script.h"
#include "platform/video.h"

using namespace hud_words;

// Carries the shield from one gauge actor to the next: set-up copies it into hitPoints, and each
// lost segment is written back.
int32_t gShieldValue = kShieldSegments;

namespace {

// The shield gauge sets up, then shows the shield from the next frame on.
enum ShieldGaugeStep {
  kShieldSetUp = 0,
  kShieldShow = 1,
};

// The boss warning slides in, holds 15 frames, slides out and goes.
enum WarningStep {
  kWarningSetUp = 0,
  kWarningSlideIn = 1,
  kWarningHold = 2,
  kWarningSlideOut = 3,
  kWarningRelease = 4,
};

// A sprite call that is skipped when the sprite could not be made.
bool HasSprite(int index) { return index >= 0; }

void ShowSprite(int index, float alpha) {
  if (!HasSprite(index)) return;
  gSpriteList->SetSpriteFrame(index, 0);
  gSpriteList->SetSpriteAlpha(index, alpha);
}

// The texture coordinates span the whole picture. Callers keep the result in storage that outlives
// the sprite, because SpawnSprite is given its address.
AnimFrame HeldFrame(float width, float height) {
  AnimFrame f{};
  f.uRight = 1.0f;
  f.vBottom = 1.0f;
  f.width = width;
  f.height = height;
  f.duration = 0;
  return f;
}

// The gauge fades as the caption comes up: caption 0 gives 0.65, 100 gives about 0.26, and 166 or
// more gives 0.
float CaptionFadeAlpha() {
  const float alpha = 0.65f - static_cast<float>(gCaptionAlpha) / 255.0f;
  return alpha > 0.0f ? alpha : 0.0f;
}

// ---------------------------------------------------------------- shield gauge

struct ShieldLayout {
  float x, y, width, height, segmentWidth, pitch;
};
// Indexed by ResolutionIndex. The width must fit the segments: in the first row 20 segments at
// pitch 2 end 42 units from the left, leaving one unit before the back ends at 43 and two more of
// border up to 45.
constexpr ShieldLayout kShieldLayouts[3] = {
    {10.0f, 41.0f, 45.0f, 7.0f, 1.0f, 2.0f},
    {20.0f, 82.0f, 85.0f, 10.0f, 3.0f, 4.0f},
    {40.0f, 164.0f, 125.0f, 20.0f, 5.0f, 6.0f},
};

// One shield gauge exists at a time; its sprites point at these frames.
AnimFrame gShieldFrames[3];  // frame, back, segment

constexpr float kGrey[3] = {0.65f, 0.65f, 0.65f};
constexpr float kRed[3] = {1.0f, 0.0f, 0.0f};
constexpr float kYellow[3] = {1.0f, 1.0f, 0.0f};
constexpr float kBlue[3] = {0.1f, 0.8f, 1.0f};

void ColorSprite(int index, const float* c) {
  if (HasSprite(index)) gSpriteList->SetSpriteColor(index, c[0], c[1], c[2]);
}

// The shield starts full at the first stage of a run and in every demo stage.
bool ShieldStartsFull() {
  // The order matters: a demo stage fills the shield whatever its index, and a replay counts stage
  // 0 as its first rather than gStartStage.
  if (gDemoMode != kDemoOff) return true;
  if (gReplayPlayback) return gStageIndex == 0;
  return gStageIndex == gStartStage;
}

void SetUpShieldGauge(Actor* a, float alpha) {
  const ShieldLayout& l = kShieldLayouts[ResolutionIndex()];
  gShieldFrames[0] = HeldFrame(l.width, l.height);
  gShieldFrames[1] = HeldFrame(l.width - 4.0f, l.height - 4.0f);
  gShieldFrames[2] = HeldFrame(l.segmentWidth, l.height - 4.0f);
  // Otherwise the value left by the previous gauge stands, so damage carries over between stages.
  if (ShieldStartsFull()) gShieldValue = kShieldSegments;
  a->hitPoints = gShieldValue;

  const int frame = gSpriteList->SpawnSprite(nullptr, &gShieldFrames[0], 1, 0, 0);
  a->Word(kWordFrame) = frame;
  if (HasSprite(frame)) gSpriteList->SetSpritePosition(frame, l.x, l.y);
  ShowSprite(frame, alpha);

  const int back = gSpriteList->SpawnSprite(nullptr, &gShieldFrames[1], 1, 0, 0);
  a->Word(kWordBack) = back;
  if (HasSprite(back)) {
    gSpriteList->SetSpritePosition(back, l.x + 2.0f, l.y + 2.0f);
    gSpriteList->SetSpriteColor(back, 0.0f, 0.0f, 0.0f);
  }
  ShowSprite(back, alpha);

  for (int i = 0; i < kShieldSegments; ++i) {
    const int seg = gSpriteList->SpawnSprite(nullptr, &gShieldFrames[2], 1, 0, 0);
    // The index is stored even when no sprite was made, because later steps test the stored value
    // with HasSprite before using it.
    a->Word(kWordFirstSegment.Offset(i)) = seg;
    if (!HasSprite(seg)) continue;
    gSpriteList->SetSpritePosition(seg, l.x + 2.0f + l.pitch * static_cast<float>(i) + 1.0f, l.y + 2.0f);
    gSpriteList->SetSpriteBlend(seg, plat::kBlendOne);
    ShowSprite(seg, alpha);
  }
  // Damage counted before this gauge existed is marked as seen and costs nothing.
  a->Word(kWordDamageSeen) = gShieldDamage;
}

void SetShieldAlpha(Actor* a, float alpha) {
  if (HasSprite(a->Word(kWordFrame))) gSpriteList->SetSpriteAlpha(a->Word(kWordFrame), alpha);
  if (HasSprite(a->Word(kWordBack))) gSpriteList->SetSpriteAlpha(a->Word(kWordBack), alpha);
  for (int i = 0; i < kShieldSegments; ++i) {
    const int seg = a->Word(kWordFirstSegment.Offset(i));
    if (HasSprite(seg)) gSpriteList->SetSpriteAlpha(seg, alpha);
  }
}

// Every change of the damage counter costs one segment; a change that finds
// the shield empty destroys the fighter.
void TakeShieldDamage(Actor* a) {
  // Only a difference is tested, so a counter that rises by 3 between two turns still costs one
  // segment.
  if (a->Word(kWordDamageSeen) != gShieldDamage) {
    // The hit that takes the last segment leaves the fighter alive at 0; the next one destroys it.
    if (a->hitPoints > 0) {
      a->hitPoints -= 1;
      gShieldValue = a->hitPoints;
    } else {
      gPlayerDestroyed = 1;
    }
  }
  a->Word(kWordDamageSeen) = gShieldDamage;
}

// The first frame sets the gauge up and on to showing the shield.
void StartShieldGauge(Actor* a, float alpha) {
  SetUpShieldGauge(a, alpha);
  a->step = kShieldShow;
}

// Every later frame: the caption's fade and the damage taken.
void RunShieldGauge(Actor* a, float alpha) {
  SetShieldAlpha(a, alpha);
  TakeShieldDamage(a);
}

// Colours swap every four turns through age % 8. Up to 5 segments flash red and yellow, 6 to 10
// yellow and blue, and 11 or more stay blue. The frame flashes only when the shield is empty.
void ShowShield(Actor* a) {
  const bool firstColor = a->age % 8 > 3;
  const int segments = a->hitPoints;
  ColorSprite(a->Word(kWordFrame), segments <= 0 ? (firstColor ? kRed : kYellow) : kGrey);
  const float* segmentColor = kBlue;
  if (segments <= 5) {
    segmentColor = firstColor ? kRed : kYellow;
  } else if (segments <= 10) {
    segmentColor = firstColor ? kYellow : kBlue;
  }
  for (int i = 0; i < kShieldSegments; ++i) {
    const int seg = a->Word(kWordFirstSegment.Offset(i));
    if (!HasSprite(seg)) continue;
    // With 7 segments, sprites 0 to 6 show and the rest are hidden. The frame is set again each
    // turn so that a segment hidden earlier returns when hitPoints rises.
    if (i < segments) {
      gSpriteList->SetSpriteFrame(seg, 0);
      ColorSprite(seg, segmentColor);
    } else {
      gSpriteList->HideSprite(seg);
    }
  }
}

// ------------------------------------------------------------------ boss gauge
constexpr int kGaugeSpriteCount = 4;

struct BossGaugeLayout {
  float x, y, maxWidth, height;
};
constexpr BossGaugeLayout kBossGaugeLayouts[3] = {
    {80.0f, 4.0f, 160.0f, 7.0f},
    {160.0f, 8.0f, 320.0f, 10.0f},
    {320.0f, 16.0f, 640.0f, 20.0f},
};

// Each gauge has its own four frames (their widths change as it grows and
// follows its owner) and the type of the owner it was given, so that it can
// tell when the owner's slot went to another actor. Kept by the gauge's slot.
struct BossGaugeRecord {
  AnimFrame frames[kGaugeSpriteCount];  // frame, back, lag bar, bar
  const ActorType* ownerType;
};
BossGaugeRecord gBossGaugeRecords[kActorCount];

enum { kGaugeFrame = 0, kGaugeBack = 1, kGaugeLag = 2, kGaugeBar = 3 };

BossGaugeRecord& GaugeRecord(const Actor* a) { return gBossGaugeRecords[ActorSlot(a)]; }

bool OwnerPresent(const Actor* a) {
  const Actor* owner = a->Word(kWordOwner);
  return owner != nullptr && owner->state != kActorFree && owner->type == GaugeRecord(a).ownerType;
}

// Needs a non-null owner, which StartBossGauge checks first. The frame starts 4 wide, just its two
// borders of 2, so the back and both bars start at width 0.
void SetUpBossGauge(Actor* a) {
  const BossGaugeLayout& l = kBossGaugeLayouts[ResolutionIndex()];
  BossGaugeRecord& r = GaugeRecord(a);
  r.ownerType = a->Word(kWordOwner)->type;
  r.frames[kGaugeFrame] = HeldFrame(4.0f, l.height);
  for (int i = kGaugeBack; i <= kGaugeBar; ++i) r.frames[i] = HeldFrame(0.0f, l.height - 4.0f);
  a->Word(kWordFrameWidth) = 4.0f;
  struct GaugePiece {
    float x, y;
    const float* color;
    bool additive;
  };
  static constexpr float kBlack[3] = {0.0f, 0.0f, 0.0f};
  const GaugePiece pieces[kGaugeSpriteCount] = {
      {l.x, l.y, kGrey, false},
      {l.x + 2.0f, l.y + 2.0f, kBlack, false},
      {l.x + 2.0f, l.y + 2.0f, kRed, true},
      {l.x + 2.0f, l.y + 2.0f, kYellow, true},
  };
  // The lag bar and the bar share one position, so red shows alone wherever the yellow bar is the
  // shorter of the two.
  for (int i = 0; i < kGaugeSpriteCount; ++i) {
    const int s = gSpriteList->SpawnSprite(nullptr, &r.frames[i], 1, 0, 0);
    a->Word(kWordGaugeSprites.Offset(i)) = s;
    if (!HasSprite(s)) continue;
    gSpriteList->SetSpritePosition(s, pieces[i].x, pieces[i].y);
    ColorSprite(s, pieces[i].color);
    if (pieces[i].additive) gSpriteList->SetSpriteBlend(s, plat::kBlendOne);
    ShowSprite(s, 0.5f);
  }
}

// The back stays 4 narrower than the frame for the 2-unit border on each side. The two bars are
// left to the caller, which must keep them within the back.
void SetGaugeFrameWidth(Actor* a, float width) {
  BossGaugeRecord& r = GaugeRecord(a);
  a->Word(kWordFrameWidth) = width;
  r.frames[kGaugeFrame].width = width;
  r.frames[kGaugeBack].width = width - 4.0f;
}

// The bar follows the owner's hit points; the lag bar keeps its width while
// a charge-bomb cooldown runs, so the red part shows what the salvo took.
void FollowOwner(Actor* a) {
  const BossGaugeLayout& l = kBossGaugeLayouts[ResolutionIndex()];
  BossGaugeRecord& r = GaugeRecord(a);
  const Actor* owner = a->Word(kWordOwner);
  const int maxHitPoints = a->Word(kWordMaxHitPoints);
  // Negative hit points, the indestructible -1 among them, count as an empty bar.
  const int hitPoints = owner->hitPoints > 0 ? owner->hitPoints : 0;
  float bar = 0.0f;
  // A maximum of 0 leaves the bar empty and avoids dividing by zero.
  if (maxHitPoints > 0) {
    // The width is cut to whole units: a 160-wide gauge with 50 of 200 hit points gives 156 * 50 /
    // 200 = 39.
    bar = static_cast<float>(
        static_cast<int>((l.maxWidth - 4.0f) * static_cast<float>(hitPoints) / static_cast<float>(maxHitPoints)));
  }
  // A living boss keeps a sliver: 1 of 1000 hit points works out at 0.156, is cut to 0 and is
  // raised to 1.
  if (hitPoints > 0 && bar <= 0.0f) bar = 1.0f;
  r.frames[kGaugeBar].width = bar;
  if (gBombCooldown == 0) r.frames[kGaugeLag].width = bar;
}

// The first frame: no sprites yet; without a boss the gauge goes at once.
void StartBossGauge(Actor* a) {
  // Index 0 is a valid sprite, so the words must hold -1 before EndBossGauge may read them.
  for (int i = 0; i < kGaugeSpriteCount; ++i) a->Word(kWordGaugeSprites.Offset(i)) = -1;
  if (a->Word(kWordOwner) == nullptr) {
    a->state = kActorRelease;
    return;
  }
  SetUpBossGauge(a);
  a->step = kGaugeGrow;
}

// Both bars fill the back while the gauge grows, whatever the boss's hit points. At a scale of 1 a
// 320-wide gauge takes (320 - 4) / 4 = 79 turns.
void GrowBossGauge(Actor* a) {
  const BossGaugeLayout& l = kBossGaugeLayouts[ResolutionIndex()];
  float width = a->Word(kWordFrameWidth);
  if (width < l.maxWidth) {
    width += 4.0f * gScaleX;
    if (width > l.maxWidth) width = l.maxWidth;
    SetGaugeFrameWidth(a, width);
    BossGaugeRecord& r = GaugeRecord(a);
    r.frames[kGaugeLag].width = width - 4.0f;
    r.frames[kGaugeBar].width = width - 4.0f;
  }
  // Tested outside the growth branch, so a gauge that already has its full width also moves on to
  // following.
  if (width >= l.maxWidth) a->step = kGaugeFollow;
}

// The gauge follows the boss's strength; at 0 it shrinks away, and a boss
// made indestructible (-1) takes it at once.
void FollowBossGauge(Actor* a) {
  FollowOwner(a);
  // The owner is read without a test here because UpdateBossGauge has just run OwnerPresent.
  const int hp = a->Word(kWordOwner)->hitPoints;
  if (hp == 0) a->step = kGaugeShrink;
  if (hp == -1) a->step = kGaugeEnd;
}

// Narrows at half the speed of growth. The order matters: FollowOwner sizes the bars for the
// full-width gauge, so they are cut to the shrunken back afterwards.
void ShrinkBossGauge(Actor* a) {
  float width = a->Word(kWordFrameWidth);
  if (width > 4.0f) {
    width -= 2.0f * gScaleX;
    if (width < 4.0f) width = 4.0f;
    SetGaugeFrameWidth(a, width);
  }
  FollowOwner(a);
  BossGaugeRecord& r = GaugeRecord(a);
  const float back = r.frames[kGaugeBack].width;
  // During a bomb cooldown FollowOwner leaves the lag bar alone, and this cut is what draws it in
  // with the frame.
  if (r.frames[kGaugeLag].width > back) r.frames[kGaugeLag].width = back;
  if (r.frames[kGaugeBar].width > back) r.frames[kGaugeBar].width = back;
  if (width <= 4.0f) a->step = kGaugeEnd;
}

// Also reached straight from growing, following or shrinking when the owner has gone. Each index
// is cleared after its sprite is freed, so it cannot be used again.
void EndBossGauge(Actor* a) {
  for (int i = 0; i < kGaugeSpriteCount; ++i) {
    const int s = a->Word(kWordGaugeSprites.Offset(i));
    if (HasSprite(s)) gSpriteList->FreeSprite(s);
    a->Word(kWordGaugeSprites.Offset(i)) = -1;
  }
  a->state = kActorRelease;
}

// ---------------------------------------------------------------- boss warning
constexpr int kCurveEnd = 125;

const char* const kWarningLines[kStageCount] = {
    "The boss like  \"A ROTATING HUGE AX\"",
    "The boss like \"THE MECHANISM OF A HUGE CENTIPEDE\"",
    "The boss like \"THE MECHANISM OF A HUGE MOTH\"",
};
const char kApproachingLine[] = "is approaching rapidly.";

// The curve and the frame are shared by the file, and the picture's sprite points at the frame, so
// these serve one warning at a time.
SplinePath gWarningCurve;
AnimFrame gWarningFrame;

void LoadWarningCurve(bool slideIn) {
  static const float kInKnots[] = {0.0f, 60.0f, 120.0f, 125.0f};
  static const float kOutKnots[] = {0.0f, 5.0f, 65.0f, 125.0f};
  // The second row is the x of the picture's centre on a 640-wide screen: in from 1320 to 320,
  // then out from 320 to -680. The values are passed as one flat pointer with rows kSplineMaxKnots
  // floats apart, so the declared row length matters.
  static const float kInValues[][kSplineMaxKnots] = {{0.0f, 0.5f, 1.0f, 1.0f}, {1320.0f, 400.0f, 320.0f, 320.0f}};
  static const float kOutValues[][kSplineMaxKnots] = {{1.0f, 1.0f, 0.5f, 0.0f}, {320.0f, 320.0f, 240.0f, -680.0f}};
  static_assert(std::size(kInKnots) == std::size(kOutKnots) && std::size(kInValues) == std::size(kOutValues));
  constexpr int kKnots = static_cast<int>(std::size(kInKnots));
  constexpr int kChannels = static_cast<int>(std::size(kInValues));
  gWarningCurve.InitSplinePath(slideIn ? kInKnots : kOutKnots, slideIn ? &kInValues[0][0] : &kOutValues[0][0],
                               kChannels, kKnots);
}

// A stage index outside the table shows the first stage's line.
const char* WarningLine() { return kWarningLines[gStageIndex >= 0 && gStageIndex < kStageCount ? gStageIndex : 0]; }

float CentredX(const char* text) {
  return 320.0f - static_cast<float>(MeasureText(text, static_cast<uint16_t>(std::strlen(text)), 0, 1.0f)) * 0.5f;
}

// Returns false, with the actor already set to release, when the picture cannot be made. The music
// has stopped by then, but gWaveHold is still untouched because it is raised only once the picture
// exists.
bool SetUpBossWarning(Actor* a) {
  // -1 means no stage song is loaded, so there is no slot to stop.
  if (gStageSong != -1) StopSoundSlot(gStageSong);
  StopCdAudio();
  PlaySoundEffect(kSoundBubu);
  gWarningFrame = HeldFrame(400.0f * gScaleX, 128.0f * gScaleY);
  gWarningFrame.offsetX = gScaleX;
  gWarningFrame.offsetY = gScaleY;
  const int picture = gSpriteList->SpawnSprite(kWarningTexture, &gWarningFrame, 1, 0, 0);
  a->Word(kWordPicture) = picture;
  a->Word(kWordBuzzer) = 0;
  if (!HasSprite(picture)) {
    a->state = kActorRelease;
    return false;
  }
  gSpriteList->SetSpriteFrame(picture, 0);
  gSpriteList->SetSpriteColor(picture, 1.0f, 1.0f, 1.0f);
  gSpriteList->SetSpriteBlend(picture, plat::kBlendOne);
  gSpriteList->SetSpriteAlpha(picture, 0.5f);
  LoadWarningCurve(true);
  a->Word(kWordCurveFrame) = 0;
  // From here the wave generators neither spawn nor advance. The warning does not lower the hold
  // when it ends.
  gWaveHold = 1;
  // These are the lines' resting places with the picture centred; QueueWarningText uses them as
  // limits on the way out.
  a->Word(kWordLine1X) = CentredX(WarningLine());
  a->Word(kWordLine2X) = CentredX(kApproachingLine);
  return true;
}

// Advances the curve and places the picture; true at the curve's end.
bool SlideWarning(Actor* a, bool slidingOut) {
  a->Word(kWordCurveFrame) += 1;
  // Preloaded with the present centre, so the picture stays where it is if the curve writes
  // nothing.
  float out[2] = {0.0f, a->Word(kWordPictureX) + 200.0f};
  gWarningCurve.EvaluateSplinePath(a->Word(kWordCurveFrame), out);
  // The curve gives the centre and the sprite wants its left edge, half of the 400 width away: 320
  // becomes 120.
  float x = out[1] - 200.0f;
  // 120 is the resting place. The limits keep the curve from carrying the picture past it to the
  // left on the way in, or back to its right on the way out.
  if (!slidingOut && x < 120.0f) x = 120.0f;
  if (slidingOut && x > 120.0f) x = 120.0f;
  a->Word(kWordPictureX) = x;
  const int picture = a->Word(kWordPicture);
  // x is kept in 640-wide units for the text and scaled to the screen only here.
  gSpriteList->SetSpritePosition(picture, x * gScaleX, 0.0f);
  gSpriteList->AnimateSprite(picture);
  return a->Word(kWordCurveFrame) >= kCurveEnd;
}

void QueueWarningText(Actor* a) {
  const char* line1 = WarningLine();
  const uint16_t len1 = static_cast<uint16_t>(std::strlen(line1));
  const uint16_t len2 = static_cast<uint16_t>(std::strlen(kApproachingLine));
  // Both lines are centred on the picture, so they slide along with it.
  const float centre = a->Word(kWordPictureX) + 200.0f;
  float x1 = centre - static_cast<float>(MeasureText(line1, len1, 0, 1.0f)) * 0.5f;
  float x2 = centre - static_cast<float>(MeasureText(kApproachingLine, len2, 0, 1.0f)) * 0.5f;
  if (a->step == kWarningSlideOut) {
    if (x1 > a->Word(kWordLine1X)) x1 = a->Word(kWordLine1X);
    if (x2 > a->Word(kWordLine2X)) x2 = a->Word(kWordLine2X);
  }
  // The cast drops the fraction; the slide's range of centres, 1320 to -680, fits easily in 16
  // bits.
  gTextQueue->QueueText(line1, len1, static_cast<int16_t>(x1), 132, 255, 255, 191, 0, 255, 1.0f, 1.0f, 0, 0, 1);
  gTextQueue->QueueText(kApproachingLine, len2, static_cast<int16_t>(x2), 156, 255, 95, 16, 0, 255, 1.0f, 1.0f, 0, 0,
                        1);
}

}  // namespace

void UpdateShieldGauge() {
  Actor* a = gCurrentActor;
  const float alpha = CaptionFadeAlpha();
  switch (a->step) {
    case kShieldSetUp:
      StartShieldGauge(a, alpha);
      break;
    case kShieldShow:
      RunShieldGauge(a, alpha);
      break;
    default:  // no other step is set; a release build goes on showing the shield
      ReportUnknownStep(a);
      RunShieldGauge(a, alpha);
      break;
  }
  // Set-up shows every segment, so this must follow on the same turn to hide those beyond
  // hitPoints and give the rest their colours.
  ShowShield(a);
}

void UpdateBossGauge() {
  Actor* a = gCurrentActor;
  // Every step after the set-up (which records the boss's type) first checks
  // the boss: once its slot no longer holds it, the gauge ends at once.
  if (a->step != kGaugeSetUp && !OwnerPresent(a)) a->step = kGaugeEnd;
  switch (a->step) {
    case kGaugeSetUp:
      StartBossGauge(a);
      break;
    case kGaugeGrow:
      GrowBossGauge(a);
      break;
    case kGaugeFollow:
      FollowBossGauge(a);
      break;
    case kGaugeShrink:
      ShrinkBossGauge(a);
      break;
    case kGaugeEnd:
      EndBossGauge(a);
      break;
    default:
      ReportUnknownStep(a);
      break;
  }
}

void UpdateBossWarning() {
  Actor* a = gCurrentActor;
  switch (a->step) {
    case kWarningSetUp:
      // Without a picture there is nothing to slide, and leaving here also skips the text and the
      // buzzer.
      if (!SetUpBossWarning(a)) return;
      a->step = kWarningSlideIn;
      [[fallthrough]];
    case kWarningSlideIn:
      if (SlideWarning(a, false)) {
        // The hold is timed by age, so it must restart from 0 here; otherwise the turns spent
        // sliding in would already exceed 15.
        a->age = 0;
        a->step = kWarningHold;
      }
      break;
    case kWarningHold:
      gSpriteList->AnimateSprite(a->Word(kWordPicture));
      if (a->age >= 15) {
        // The curve is swapped and its frame count reset together, before SlideWarning next runs;
        // a count left at 125 would end the slide out at once.
        LoadWarningCurve(false);
        a->Word(kWordCurveFrame) = 0;
        a->step = kWarningSlideOut;
      }
      break;
    case kWarningSlideOut:
      // The sprite is freed a turn later, in the release step, so the last position of the slide
      // is still drawn.
      if (SlideWarning(a, true)) a->step = kWarningRelease;
      break;
    case kWarningRelease:
      gSpriteList->FreeSprite(a->Word(kWordPicture));
      a->Word(kWordPicture) = -1;
      a->state = kActorRelease;
      break;
    default:
      ReportUnknownStep(a);
      return;
  }
  QueueWarningText(a);
  a->Word(kWordBuzzer) += 1;
  // Set-up has already sounded once. Counting before the test puts the repeats on turns 40, 80 and
  // so on.
  if (a->Word(kWordBuzzer) % 40 == 0) PlaySoundEffect(kSoundBubu);
}
