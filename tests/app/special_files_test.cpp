// A FIFO (or any file that is not a regular one) under the name of one of the
// game's own files is never waited on: the game starts, treats the name as a
// missing file and says which it refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/scene_table.h"
#include "frontend/ranking.h"
#include "tests/harness/harness.h"
#include "tests/harness/stderr_capture.h"

namespace {

namespace fs = std::filesystem;

// Opens the FIFOs for writing once the game has had long enough to get past
// them: a game blocked in the open of one is let go (it then reads nothing),
// and the test knows it had been waiting. Only an open that finds the FIFO
// still under its name counts.
class FifoRescuer {
 public:
  explicit FifoRescuer(std::vector<std::string> fifos) : fifos_(std::move(fifos)), thread_([this] { Run(); }) {}
  ~FifoRescuer() {
    stop_ = true;
    thread_.join();
  }
  bool Rescued() const { return rescued_; }

 private:
  void Run() {
    const auto start = std::chrono::steady_clock::now();
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) continue;
      for (const std::string& fifo : fifos_) {
        // Succeeds only while a reader has the FIFO open.
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat opened;
        if (fstat(fd, &opened) == 0 && S_ISFIFO(opened.st_mode)) rescued_ = true;
        close(fd);
      }
    }
  }
  std::vector<std::string> fifos_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> rescued_{false};
  std::thread thread_;
};

// Waits in a blocking open of the FIFO for writing, which only an open of it
// for reading ends: whether the game opened it at all (even without waiting
// on it) shows in whether the wait has ended.
class FifoWitness {
 public:
  explicit FifoWitness(std::string fifo) : fifo_(std::move(fifo)), thread_([this] { Run(); }) {
    // Starts the game only once the open waits.
    for (int i = 0; i < 500 && !Waiting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~FifoWitness() {
    const int reader = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);  // ends the wait
    thread_.join();
    if (reader >= 0) close(reader);
  }
  bool Waiting() const {
    const pid_t task = task_;
    std::ifstream in("/proc/self/task/" + std::to_string(task) + "/syscall");
    long call = -1;
    return task != 0 && !opened_ && (in >> call) && call == SYS_openat;
  }
  bool Opened() const { return opened_; }

 private:
  void Run() {
    task_ = static_cast<pid_t>(syscall(SYS_gettid));
    const int fd = open(fifo_.c_str(), O_WRONLY);
    opened_ = true;
    if (fd >= 0) close(fd);
  }
  std::string fifo_;
  std::atomic<pid_t> task_{0};
  std::atomic<bool> opened_{false};
  std::thread thread_;
};

TEST(SpecialFilesTest, FifosInPlaceOfTheGamesFilesAreTakenAsMissing) {
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  const std::vector<std::string> names = {"setting.dat", "button.dat", "KORVAND.DAT", "rank.dat"};
  std::vector<std::string> fifos;
  for (const std::string& name : names) {
    const std::string path = harness::WorkDir() + "/" + name;
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << name;
    fifos.push_back(path);
  }
  std::string text;
  bool rescued = false;
  std::vector<std::string> opened;
  {
    // Not one of them is opened, the pack's neither: what stands under a
    // name is looked at before anything opens it.
    std::vector<std::unique_ptr<FifoWitness>> witnesses;
    for (const std::string& fifo : fifos) {
      witnesses.push_back(std::make_unique<FifoWitness>(fifo));
      ASSERT_TRUE(witnesses.back()->Waiting()) << fifo;
    }
    harness::StderrCapture capture;
    FifoRescuer rescuer(fifos);
    EXPECT_TRUE(harness::BootGame());
    EXPECT_NE(gWindow, nullptr);
    // The ranking starts from the default table; its save does not replace
    // the FIFO, and says so.
    harness::EnterScene(kSceneRanking, kSceneTitle);
    harness::RunFrames(2);
    rescued = rescuer.Rescued();
    text = capture.Text();
    for (size_t i = 0; i < fifos.size(); ++i) {
      if (witnesses[i]->Opened()) opened.push_back(names[i]);
    }
  }
  EXPECT_FALSE(rescued) << "the game waited in the open of a FIFO";
  EXPECT_EQ(opened, std::vector<std::string>{});
  for (const std::string& name : names) {
    EXPECT_NE(text.find("error: " + name + " is a FIFO, not a regular file: taken as missing (-1)\n"),
              std::string::npos)
        << name << "\n"
        << text;
  }
  EXPECT_NE(text.find("error: rank.dat was not saved: rank.dat is a FIFO, which a save does not replace (17)\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(fs::status(harness::WorkDir() + "/rank.dat").type(), fs::file_type::fifo);
  EXPECT_FALSE(fs::exists(harness::WorkDir() + "/rank.dat.bad"));
  EXPECT_EQ(gRankTable.rows[0].rank, 1);
  harness::StopGame();
}

// A file that is no regular file, met again and again in one run, is said
// once: the pack at start-up, the key bindings at start-up, on the Button
// screen (read back after the capture, whose save is refused and said) and
// at the end of the attract demo; met another way later, it is said again.
// One process a case.
struct SpecialFile {
  const char* name;
  const char* file;
  bool folder;  // else a FIFO
  std::string lines;
  bool folderBeforeTheDemo = false;  // the FIFO is made a folder after the Button screen
};

void PrintTo(const SpecialFile& c, std::ostream* os) { *os << c.name; }

const std::string kNoModels =
    "error: model\\myship.x and every other model cannot be loaded: KORVAND.DAT gave no model archive (-1)\n";

class SpecialFileRunTest : public ::testing::TestWithParam<SpecialFile> {};

// The Button screen, buttons 1 to 8 captured.
void CaptureButtons() {
  harness::EnterScene(kSceneButtonConfig, kSceneTitle);
  harness::RunFrames(2);
  for (int i = 0; i < 8; ++i) {
    harness::QueueInput({static_cast<InputWord>(1 << i)});
    harness::RunFrames(2);
  }
  ASSERT_NE(gCurrentScene, kSceneButtonConfig);
}

// The attract demo from the title, left by a button after a second.
void WatchTheDemo() {
  harness::LogicWithoutDrawing();
  harness::EnterScene(kSceneDemoPlay, kSceneTitle);
  harness::RunFrames(60);
  ASSERT_EQ(gCurrentScene, kSceneDemoPlay);
  harness::QueueInput({1});
  for (int i = 0; i < 200 && gCurrentScene == kSceneDemoPlay; ++i) harness::RunFrames(1);
  ASSERT_NE(gCurrentScene, kSceneDemoPlay);
}

TEST_P(SpecialFileRunTest, IsSaidOnceARun) {
  const SpecialFile& c = GetParam();
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  const std::string path = harness::WorkDir() + "/" + c.file;
  fs::remove(path);
  if (c.folder) {
    ASSERT_TRUE(fs::create_directory(path));
  } else {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  }
  std::string text;
  {
    harness::StderrCapture capture;
    EXPECT_TRUE(harness::BootGame());
    CaptureButtons();
    if (c.folderBeforeTheDemo) {
      fs::remove(path);
      EXPECT_TRUE(fs::create_directory(path));
    }
    WatchTheDemo();
    text = capture.Text();
  }
  EXPECT_EQ(text, c.lines);
  const bool folder = c.folder || c.folderBeforeTheDemo;
  EXPECT_EQ(fs::status(path).type(), folder ? fs::file_type::directory : fs::file_type::fifo);
  harness::StopGame();
}

INSTANTIATE_TEST_SUITE_P(
    SpecialFiles, SpecialFileRunTest,
    ::testing::Values(
        // Without the pack no model loads, which the model cache says once.
        SpecialFile{"PackAFifo", "KORVAND.DAT", false,
                    "error: KORVAND.DAT is a FIFO, not a regular file: taken as missing (-1)\n" + kNoModels},
        SpecialFile{"PackAFolder", "KORVAND.DAT", true,
                    "error: KORVAND.DAT is a folder, not a regular file: taken as missing (-1)\n" + kNoModels},
        SpecialFile{"BindingsAFifo", "button.dat", false,
                    "error: button.dat is a FIFO, not a regular file: taken as missing (-1)\n"
                    "error: ボタン変更ファイルオープンに失敗: button.dat was not saved: button.dat is a FIFO, which a "
                    "save does not replace (17)\n"},
        SpecialFile{
            "BindingsAFolder", "button.dat", true,
            "error: button.dat is a folder, not a regular file: taken as missing (-1)\n"
            "error: ボタン変更ファイルオープンに失敗: button.dat was not saved: button.dat is a folder, which a "
            "save does not replace (21)\n"},
        // Met another way, it is said again.
        SpecialFile{"BindingsAFifoThenAFolder", "button.dat", false,
                    "error: button.dat is a FIFO, not a regular file: taken as missing (-1)\n"
                    "error: ボタン変更ファイルオープンに失敗: button.dat was not saved: button.dat is a FIFO, which a "
                    "save does not replace (17)\n"
                    "error: button.dat is a folder, not a regular file: taken as missing (-1)\n",
                    true}),
    [](const ::testing::TestParamInfo<SpecialFile>& info) { return std::string(info.param.name); });

}  // namespace
