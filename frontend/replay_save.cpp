/*
 * Runs the form that saves a finished run's replay or drops it. RunSaveReplayScene steps through
 * the phases by gSceneStep: set-up picks the file name and adds the form task, the form phase runs
 * once a frame, and leaving hands over to the title. In a form frame the task edits the name and
 * draws first, then RunFormButtons acts on the presses and may change gSaveReplayForm, which both
 * sides read. The name being typed lives directly in gSaveReplayHeader, which WriteReplayFile
 * later writes out.
 */
#include "frontend/replay_save.h"

#include <cstring>

#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/system_font.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "engine/system/error_hook.h"
#include "engine/system/frame_state.h"
#include "engine/system/tasks.h"
#include "frontend/ranking.h"
#include "frontend/replay_file.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/play_results.h"

// Indexes kFormMessages and kPrompts without a check, so it must stay within 0 to 2.
int32_t gSaveReplayForm = kSaveFormAsking;

namespace {

// The scene sets up, runs the form until it is saved, declined or left,
// then leaves.
enum SavePhase : int32_t {
  kPhaseSetUp = 0,
  kPhaseForm = 1,
  kPhaseLeave = 2,
};

// The form task starts the form once, then edits and draws it every frame.
enum SaveTaskStep : uint8_t {
  kSaveTaskStart = 0,
  kSaveTaskForm = 1,
};

// The number texts are held here, not in locals of QueueForm, so that they outlive the call that
// queues them.
struct SaveScreen {
  InputWord repeated;
  int32_t panelSprite;
  char score[12];
  char damage[8];
};
SaveScreen gSave;

const AnimFrame kPanelFrame = {.width = 480.0f, .height = 32.0f, .duration = -1};

struct FormMessage {
  const char* japanese;
  const char* english;
};
// In the order of SaveReplayForm: asking, editing, discarding.
const FormMessage kFormMessages[3] = {
    // "Save the replay data?"
    {"\x83\x8a\x83\x76\x83\x8c\x83\x43\x83\x66\x81\x5b\x83\x5e\x82\xf0\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb7"
     "\x82\xa9\x81\x48",
     "Is the replay data preserved?"},
    // "Enter the player name."
    {"\x83\x76\x83\x8c\x83\x43\x83\x84\x81\x5b\x96\xbc\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe"
     "\x82\xb3\x82\xa2\x81\x42",
     "Please input the player name."},
    // "Throw the replay data away?"
    {"\x83\x8a\x83\x76\x83\x8c\x83\x43\x83\x66\x81\x5b\x83\x5e\x82\xf0\x94\x6a\x8a\xfc\x82\xb5\x82\xdc\x82\xb7"
     "\x82\xb7\x82\xa9\x81\x48",
     "Do you annul the replay data?"},
};

// The destination must have room for kNameLength + 1 bytes, as that size is passed whatever it
// really holds.
void CopyName(char* out, const char* name) { CopyFieldText(out, kNameLength + 1, name); }

// The header goes into the file as raw bytes, so it is cleared first: a field not set here is
// stored as zero.
void FillSaveHeader() {
  gSaveReplayHeader = {};
  gSaveReplayHeader.score = gTotalScore;
  gSaveReplayHeader.stageReached = gStageReached;
  gSaveReplayHeader.shieldDamage = gShieldDamage;
  gSaveReplayHeader.resolution = gResolution;
  gSaveReplayHeader.shipColor = gShipColor;
  // Copies the full width of the header's field, so gFinishDate must be at least that long; the
  // last byte is then forced to zero.
  std::memcpy(gSaveReplayHeader.date, gFinishDate, sizeof gSaveReplayHeader.date);
  gSaveReplayHeader.date[sizeof gSaveReplayHeader.date - 1] = '\0';
  // Six bytes: the five characters of "1.050" and their terminator.
  std::memcpy(gSaveReplayHeader.version, kReplayVersion, sizeof kReplayVersion);
  CopyName(gSaveReplayHeader.playerName, "---");
}

// ---- kPhaseSetUp ------------------------------------------------------------
void SetUpSaveScreen() {
  SetScreenBrightness(0, 0, 0);
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
  if (gSystemFont != nullptr) gSystemFont->CreateSystemFont(gDevice, 8, 16);
  if (gSpriteList != nullptr) gSpriteList->ResetSprites();
  // The name is chosen before the form opens because the form shows it: with KV001.REP and
  // KV007.REP present it is KV008.REP. With no name left the form task is never added, and the
  // next call leaves.
  if (FindNextReplayName() == 0) {
    ReportNoReplayNameLeft();
    gSceneStep = kPhaseLeave;
    return;
  }
  ResetTasks();
  AddTask(RunSaveReplayTask);
  ResetInputRepeat();
  gInputEnabled = 1;
  gSaveReplayForm = kSaveFormAsking;
  gSceneStep = kPhaseForm;
}

// ---- kPhaseForm -------------------------------------------------------------
void RunFormButtons() {
  static const char* const kPrompts[3] = {
      "\"A\": Save Replay  \"B\": Cancel",
      "\"A\": ->  \"B\": <-  \"C\": End & Save",
      "\"A\": Yes  \"B\": Cancel",
  };
  const char* prompt = kPrompts[gSaveReplayForm];
  QueueTextLine(prompt, CentredX(prompt, 0, 1.0f), 420, 255, 255, 255, 0, 1.0f, 1.0f, 255);
  switch (gSaveReplayForm) {
    case kSaveFormAsking:
      if (ButtonPressed(kButtonA)) {
        // The editor works in place on the header's name, starting from the last one entered. It
        // first runs on the next frame, since this frame's tasks are already done.
        CopyName(gSaveReplayHeader.playerName, gLastPlayerName);
        StartNameEditor(&gNameEditor, gSaveReplayHeader.playerName);
        gSaveReplayForm = kSaveFormEditing;
      } else if (ButtonPressed(kButtonB)) {
        gSaveReplayForm = kSaveFormDiscarding;
      }
      break;
    case kSaveFormEditing:
      if (ButtonPressed(kButtonC)) {
        // The result is not looked at: the screen leaves and remembers the name even when the
        // write failed.
        WriteReplayFile();  // a replay not saved is said there
        CopyName(gLastPlayerName, gSaveReplayHeader.playerName);
        gSceneStep = kPhaseLeave;
      }
      break;
    // Discarding: A leaves with nothing written, B goes back to the question.
    default:
      if (ButtonPressed(kButtonA)) {
        gSceneStep = kPhaseLeave;
      } else if (ButtonPressed(kButtonB)) {
        CopyName(gSaveReplayHeader.playerName, "---");
        gSaveReplayForm = kSaveFormAsking;
      }
      break;
  }
}

void RunSaveForm() {
  // Read before the tasks run, because EditName takes its input from here.
  gSave.repeated = GetRepeatedInput(0, 40, 6);
  RunTasks();
  // After the tasks, so that the header is already filled when a press first changes its name, and
  // C saves a name that includes this frame's edit.
  RunFormButtons();
  // Esc leaves without saving; the request stays for the screens after.
  if (gEscapeRequest != 0) gSceneStep = kPhaseLeave;
}

// ---- kPhaseLeave ------------------------------------------------------------
void LeaveSaveScreen() {
  gCurrentScene = kSceneTitle;
  gTitleMenuOpen = 0;
  // Releases the font made at set-up, which is why the other exits only set kPhaseLeave and do not
  // change the scene themselves.
  if (gSystemFont != nullptr) gSystemFont->ReleaseSystemFont();
  gSceneStep = kSceneSetUp;
}

// ------------------------------------------------------------------ the form task
void StartForm() {
  gSave.panelSprite = -1;
  if (gSpriteList != nullptr) {
    const int panel = gSpriteList->SpawnSprite(nullptr, &kPanelFrame, 1, 0, 0);
    gSpriteList->SetSpriteFrame(panel, 0);
    gSpriteList->SetSpriteColor(panel, 0.1f, 0.1f, 0.1f);
    gSpriteList->SetSpriteAlpha(panel, 1.0f);
    gSpriteList->SetSpritePosition(panel, 80.0f, 376.0f);
    gSave.panelSprite = panel;
  }
  FillSaveHeader();
}

void QueueForm() {
  const ReplayHeader& h = gSaveReplayHeader;
  FormatNumber(static_cast<uint32_t>(h.score), gSave.score, 8, '0');
  FormatNumber(static_cast<uint32_t>(h.shieldDamage), gSave.damage, 3, '0');
  // While the name is edited its row loses green and blue and turns from white to red.
  const bool editing = gSaveReplayForm == kSaveFormEditing;
  struct Row {
    const char* label;
    const char* value;
    uint8_t r, g, b;
  };
  const Row rows[6] = {
      {"Score:", gSave.score, 255, 255, 255},
      {"Name:", h.playerName, 255, static_cast<uint8_t>(editing ? 0 : 255), static_cast<uint8_t>(editing ? 0 : 255)},
      {"Stage:", StageText(h.stageReached), 255, 255, 255},
      {"Damage:", gSave.damage, 255, 255, 255},
      {"Date:", h.date, 255, 255, 255},
      {"Save File Name:", gReplayFileName, 255, 255, 128},
  };
  // Rows are 48 apart with the value 20 below its label: Name, row 1, has its label at 88 and its
  // value at 108.
  for (int i = 0; i < 6; ++i) {
    QueueTextLine(rows[i].label, 210, 40 + 48 * i, 192, 192, 192, 2, 1.0f, 1.0f, 255);
    QueueTextLine(rows[i].value, 256, 60 + 48 * i, rows[i].r, rows[i].g, rows[i].b, 2, 1.0f, 1.0f, 255);
  }
}

void DrawForm() {
  // Without a device or a begun scene no row is queued and gFrameDrawn is left alone.
  if (gDevice == nullptr || !gDevice->BeginScene()) return;
  QueueForm();
  // The sprites come before the message so that the text lands on top of the dark panel.
  if (gSpriteList != nullptr) gSpriteList->DrawSprites();
  const FormMessage& message = kFormMessages[gSaveReplayForm];
  if (gSystemFont != nullptr) gSystemFont->DrawSystemText(message.japanese, 88, 384, 0xFFFFC0C0u);
  QueueTextLine(message.english, 88, 340, 255, 192, 192, 0, 0.8f, 1.0f, 0, 0, 0);
  gDevice->EndScene();
  gFrameDrawn = 1;
}

}  // namespace

// One phase runs per call, so a phase set during a call takes effect on the next one.
void RunSaveReplayScene() {
  switch (gSceneStep) {
    case kPhaseSetUp:
      SetUpSaveScreen();
      break;
    case kPhaseForm:
      RunSaveForm();
      break;
    case kPhaseLeave:
      LeaveSaveScreen();
      break;
    default:  // no other phase is set; a release build leaves
      ReportUnknownSceneStep();
      LeaveSaveScreen();
      break;
  }
}

namespace {

// Every frame: the name editor while the name is edited, then the form.
void RunFormFrame() {
  if (gSaveReplayForm == kSaveFormEditing) {
    char* name = gSaveReplayHeader.playerName;
    // The end of the name as it stood before this frame's edit: a name 40 wide gives 296. The 256
    // and the 108 below repeat the place of the Name value in QueueForm and must move with it.
    const int x = 256 + MeasureText(name, static_cast<uint16_t>(std::strlen(name)), 2, 1.0f);
    EditName(&gNameEditor, name, gSave.repeated, x, 108, 1.0f, gFrameCounter);
  }
  DrawForm();
}

// The first frame starts the form and runs it.
void StartFormTask(Task* task) {
  StartForm();
  task->step = kSaveTaskForm;
  RunFormFrame();
}

}  // namespace

// The start step must run only once per form: filling the header again would put "---" over a name
// being typed.
void RunSaveReplayTask(Task* task) {
  switch (task->step) {
    case kSaveTaskStart:
      StartFormTask(task);
      break;
    case kSaveTaskForm:
      RunFormFrame();
      break;
    default:  // no other step is set; a release build goes on with the form
      ReportUnknownTaskStep(task);
      RunFormFrame();
      break;
  }
}
