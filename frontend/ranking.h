// The ranking and name entry: the 20 best results in "rank.dat", shown with
// a slide-in (scene 5) and, after a run that beats the 20th, entered with a
// name (scene 6). The name editor is shared with the save-replay screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/input/input.h"

struct Task;

// One row of "rank.dat" (44 bytes, little-endian).
struct RankEntry {
  int32_t rank;  // equal scores share a rank: 1, 2, 2, 3, ...
  int32_t score;
  int32_t stageReached;  // 0..2 where the run ended, 3 for all stages cleared
  int32_t shieldDamage;
  char name[11];
  char date[17];
};
static_assert(sizeof(RankEntry) == 44);

constexpr int kRankRowCount = 20;

struct RankTable {
  RankEntry rows[kRankRowCount];
};
static_assert(sizeof(RankTable) == 880);

constexpr int kNameLength = 10;
constexpr int kNameAlphabetLength = 67;

// The name being edited: the candidate character and the name's length.
struct NameEditor {
  int32_t charIndex;      // into gNameAlphabet
  int32_t lastCharIndex;  // 66
  int32_t length;         // 0 to 10
};

extern RankTable gRankTable;
extern const char gNameAlphabet[kNameAlphabetLength + 1];
extern NameEditor gNameEditor;
extern char gLastPlayerName[kNameLength + 1];  // the name last confirmed in either screen

// The scene sets up, shows the table (or the name entry) until it times out
// or is left, winds the rows down, then leaves.
enum RankingPhase : int32_t {
  kRankingSetUp = 0,
  kRankingShow = 1,
  kRankingWindDown = 2,
  kRankingLeave = 3,
};

void RunRankingScene();
void RunRankingShipTask(Task* task);
// 1 when the 880 bytes were read, 0 when the file is missing or short.
int ReadRankingFile();
// 1 when written, 0 when not, said in one line that names the file and why.
int WriteRankingFile();
void BuildDefaultRankTable();
// Puts a result into the table below every row that scored as much or more,
// the last row dropping off, and numbers the ranks again; the new row's
// position 1 to 20, or 0 when the score does not beat the 20th row.
int InsertRankResult(int32_t score, int32_t stageReached, int32_t shieldDamage, const char* name, const char* date);
void InitRankingSlideIn();
void EvalRankingSlideIn(int t, float* x, float* y, float* spacing);
// The ranking backdrop draws no model, so there is nothing to release.
void ReleaseRankingShip();

// ---- Shared by the record screens -------------------------------------------

// One frame of the name editor on `name` (room for 10 characters and the
// terminator): the blinking candidate at (x, y) while `blinkFrame` mod 10 is
// below 5, the cursor moves by the repeated word, A appends, B removes.
void EditName(NameEditor* editor, char* name, InputWord repeated, int x, int y, float scale, uint32_t blinkFrame);
// Starts editing a name already in place.
void StartNameEditor(NameEditor* editor, const char* name);
// Newly pressed this frame: `gInputPressed` and the button's mask.
bool ButtonPressed(LogicalButton button);

// The x that centres a text on the screen, measured at `spacing` and `scale`.
int CentredX(const char* text, int spacing, float scale);
// Copies at most size - 1 bytes of text into out and fills the rest of its
// size bytes with zeros, so that a fixed field is always terminated.
void CopyFieldText(char* out, size_t size, const char* text);
// " 1 ", " 2 ", " 3 " or "ALL" for stages 0 to 3, "---" for any other value.
const char* StageText(int32_t stageReached);
