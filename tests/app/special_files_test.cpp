// A FIFO (or any file that is not a regular one) under the name of one of the
// game's own files is never waited on: the game starts, treats the name as a
// missing file and says which it refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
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
  {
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
  }
  EXPECT_FALSE(rescued) << "the game waited in the open of a FIFO";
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

}  // namespace
