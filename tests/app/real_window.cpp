#include "tests/app/real_window.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace realwindow {
namespace {

// Display numbers tried for the private servers; any taken one is skipped.
constexpr int kFirstDisplay = 160;
constexpr int kDisplayTries = 40;

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs a program with its output discarded; the child's id.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid != 0) return pid;
  EndWithParent(parent, SIGTERM);
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

void Kill(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGCONT);  // a server stopped by the test takes its SIGTERM
  kill(*pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200 && waitpid(*pid, &status, WNOHANG) == 0; ++i) usleep(10000);
  if (waitpid(*pid, &status, WNOHANG) == 0) {
    kill(*pid, SIGKILL);
    waitpid(*pid, &status, 0);
  }
  *pid = -1;
}

// The output of a short command, or empty.
std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
  pclose(p);
  return out;
}

// SDL makes and drops windows of its own while it starts: one may go between
// the listing of the windows and the look at it. Xlib's own handler would
// end the test program there, the game still running.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Video is kept up between windows; it has to go for another driver.
void QuitVideo() {
  while (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// In the game's child, when a step before its program runs has failed: the
// test reads errno, then the step's name, from the pipe that the exec would
// have closed. Calls that are safe after a fork only.
[[noreturn]] void FailBeforeExec(int pipe, const char* step, int status) {
  const int number = errno;
  char message[128];
  std::memcpy(message, &number, sizeof number);
  const size_t length = std::min(std::strlen(step), sizeof message - sizeof number);
  std::memcpy(message + sizeof number, step, length);
  (void)!write(pipe, message, sizeof number + length);
  _exit(status);
}

// For GameStart::beforeExec: the game runs as `user` (with no groups), who
// may run `processes` processes and threads in all, and still ends with the
// test program (a change of user drops that signal, so it is asked again).
std::function<const char*()> AsUserWithLimit(uid_t user, rlim_t processes) {
  const pid_t parent = getpid();
  return [user, processes, parent]() -> const char* {
    const rlimit limit{processes, processes};
    if (setgroups(0, nullptr) != 0) return "setgroups";
    if (setgid(user) != 0) return "setgid";
    if (setuid(user) != 0) return "setuid";
    if (setrlimit(RLIMIT_NPROC, &limit) != 0) return "setrlimit(RLIMIT_NPROC)";
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return "prctl(PR_SET_PDEATHSIG)";
    if (getppid() != parent) {
      errno = ESRCH;
      return "the test program ended";
    }
    return nullptr;
  };
}

// Gives the folder and all in it to `user`, for a game run as that user.
bool GiveTree(const std::string& root, uid_t user) {
  std::error_code error;
  if (lchown(root.c_str(), user, user) != 0) return false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
    if (lchown(entry.path().c_str(), user, user) != 0) return false;
  }
  return !error;
}

}  // namespace

bool XvfbInstalled() { return OnPath("Xvfb"); }

void EndWithParent(pid_t parent, int number) {
  if (prctl(PR_SET_PDEATHSIG, static_cast<unsigned long>(number)) != 0 || getppid() != parent) _exit(127);
}

bool XServer::Start(int width, int height, bool windowManager) {
  Stop();
  error.clear();
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  for (int n = kFirstDisplay; n < kFirstDisplay + kDisplayTries && server_ < 0; ++n) {
    if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) continue;
    int ready[2];
    if (pipe(ready) != 0) break;
    // Xvfb writes its display number to the pipe once it accepts clients.
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
      // SIGTERM, for the server to take its lock file away.
      EndWithParent(parent, SIGTERM);
      close(ready[0]);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(ready[1]);
      // (Built with snprintf: GCC 12 takes a concatenation here at -O3 for
      // an overlapping copy.)
      char name[16];
      std::snprintf(name, sizeof name, ":%d", n);
      execlp("Xvfb", "Xvfb", name, "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset", "-displayfd",
             fd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    std::string answer;
    pollfd p{ready[0], POLLIN, 0};
    // A loaded machine may take long to start it: a minute before giving up.
    while (answer.find('\n') == std::string::npos && poll(&p, 1, 60000) > 0) {
      char buffer[32];
      const ssize_t got = read(ready[0], buffer, sizeof buffer);
      if (got <= 0) break;
      answer.append(buffer, static_cast<size_t>(got));
    }
    close(ready[0]);
    if (answer.find('\n') == std::string::npos) {  // taken, or it failed
      Kill(&pid);
      continue;
    }
    server_ = pid;
    // Not ":" + std::to_string(n): at -O3 GCC 12 takes that for an
    // overlapping copy (-Wrestrict).
    char name[16];
    std::snprintf(name, sizeof name, ":%d", n);
    display = name;
  }
  if (server_ < 0) {
    error = "no X server could be started";
    return false;
  }
  if (!windowManager) return true;
  if (!OnPath("openbox")) {
    error = "openbox is not installed";
    return false;
  }
  // The window manager's own files go to a folder of its own.
  char pattern[] = "/tmp/korvan-wm-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    error = "no folder for the window manager";
    return false;
  }
  home_ = pattern;
  manager_ = Spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + display, "HOME=" + home_, "XDG_CONFIG_HOME=" + home_,
                                                 "XDG_CACHE_HOME=" + home_, "XDG_RUNTIME_DIR=" + home_});
  // It manages the screen once it has named itself on the root window (a
  // minute at most: a loaded machine starts it slowly).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Output("DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
        std::string::npos) {
      return true;
    }
    usleep(20000);
  }
  error = "the window manager did not start";
  return false;
}

void XServer::Pause(bool paused) {
  if (server_ > 0) kill(server_, paused ? SIGSTOP : SIGCONT);
}

void XServer::Stop() {
  Kill(&manager_);
  Kill(&server_);
  if (!home_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
    home_.clear();
  }
  display.clear();
}

void UseDisplay(const std::string& display) {
  QuitVideo();
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", display.c_str(), 1);
}

DisplayWatch::DisplayWatch(const std::string& display) {
  XSetErrorHandler(IgnoreXError);
  x_ = XOpenDisplay(display.c_str());
}

DisplayWatch::~DisplayWatch() {
  if (x_ != nullptr) XCloseDisplay(x_);
}

bool DisplayWatch::WindowShown() {
  return AnyMappedWindow([](unsigned long, int, int, bool) { return true; });
}

bool DisplayWatch::UnnamedWindowShown() {
  return AnyMappedWindow([](unsigned long, int, int, bool named) { return !named; });
}

bool DisplayWatch::WindowDrawn() {
  return AnyMappedWindow([this](unsigned long window, int width, int height, bool named) {
    if (!named) return false;
    XImage* image =
        XGetImage(x_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool drawn = false;
    for (int y = 0; y < height && !drawn; y += 4) {
      for (int x = 0; x < width && !drawn; x += 4) drawn = (XGetPixel(image, x, y) & 0xFFFFFFu) != 0;
    }
    XDestroyImage(image);
    return drawn;
  });
}

bool DisplayWatch::AnyMappedWindow(const std::function<bool(unsigned long, int, int, bool)>& holds) {
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  bool found = false;
  if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(x_, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
      char* name = nullptr;
      const bool named = XFetchName(x_, children[i], &name) != 0 && name != nullptr && name[0] != '\0';
      if (name != nullptr) XFree(name);
      found = holds(children[i], attributes.width, attributes.height, named);
    }
    if (children != nullptr) XFree(children);
  }
  return found;
}

GameAsUser::~GameAsUser() {
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool GameAsUser::Prepare(uid_t user, const std::string& workDir) {
  namespace fs = std::filesystem;
  user_ = user;
  // The user owns the working folder, and must enter each folder above it
  // as any other user would.
  for (fs::path above = fs::path(workDir).parent_path(); !above.empty(); above = above.parent_path()) {
    struct stat folder {};
    if (stat(above.c_str(), &folder) != 0 || (folder.st_mode & S_IXOTH) == 0) {
      error = "the working folder " + workDir + " lies in " + above.string() + ", which user " + std::to_string(user) +
              " cannot enter";
      return false;
    }
    if (above == above.root_path()) break;
  }
  if (!GiveTree(workDir, user)) {
    error = "the working folder " + workDir + " could not be given to user " + std::to_string(user) + ": " +
            std::strerror(errno);
    return false;
  }
  char pattern[] = "/tmp/korvan-game-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chmod(pattern, 0755) != 0) {
    error = std::string("no folder for the game's copy: ") + std::strerror(errno);
    return false;
  }
  folder_ = pattern;
  // The modes are set, not copied: a checkout made under umask 077 has
  // files only their owner reads.
  const struct {
    const char* from;
    fs::perms mode;
  } copies[] = {{KORVAN_GAME_PROGRAM, fs::perms(0755)}, {KORVAN_SOURCE_DIR "/tests/lsan.supp", fs::perms(0644)}};
  for (const auto& copy : copies) {
    const fs::path to = folder_ / fs::path(copy.from).filename();
    std::error_code failed;
    fs::copy_file(copy.from, to, failed);
    if (!failed) fs::permissions(to, copy.mode, failed);
    if (failed) {
      error = std::string("could not copy ") + copy.from + " to " + folder_ + ": " + failed.message();
      return false;
    }
  }
  return true;
}

void GameAsUser::Apply(rlim_t processes, GameStart* how) const {
  how->program = folder_ + "/" + std::filesystem::path(KORVAN_GAME_PROGRAM).filename().string();
  how->beforeExec = AsUserWithLimit(user_, processes);
  // The built-in suppressions' file is the checkout's; options given in the
  // environment hold over the built-in ones, and the last of a name holds.
  const char* given = std::getenv("LSAN_OPTIONS");
  how->env.push_back("LSAN_OPTIONS=" + std::string(given != nullptr ? given : "") + ":suppressions=" + folder_ +
                     "/lsan.supp");
}

GameProcess::~GameProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

::testing::AssertionResult GameProcess::Start(const std::string& display, const std::string& errors,
                                              const GameStart& how) {
  const std::string program = how.program.empty() ? KORVAN_GAME_PROGRAM : how.program;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  auto drop = [&](std::vector<std::string>* env, const std::string& name) {
    std::erase_if(*env, [&](const std::string& entry) { return nameOf(entry) == name; });
  };
  // The test's own environment, each value given over it in turn (the last
  // one of a name holds), and then the names unset left out.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<std::string> given = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
  given.insert(given.end(), how.env.begin(), how.env.end());
  for (const std::string& entry : given) {
    drop(&env, nameOf(entry));
    env.push_back(entry);
  }
  for (const std::string& name : how.unset) drop(&env, name);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return ::testing::AssertionFailure() << "could not open " << errors << ": " << std::strerror(errno);
  int started[2];
  if (pipe2(started, O_CLOEXEC) != 0) {
    const int number = errno;
    close(fd);
    return ::testing::AssertionFailure() << "no pipe to the game's process: " << std::strerror(number);
  }
  sigset_t ends, before;
  sigemptyset(&ends);
  sigaddset(&ends, SIGTERM);
  sigaddset(&ends, SIGINT);
  pthread_sigmask(SIG_BLOCK, &ends, &before);
  std::fflush(nullptr);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    EndWithParent(parent, SIGKILL);
    dup2(fd, 2);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &standard, nullptr);
    sigaction(SIGINT, &standard, nullptr);
    if (how.sentAtFork == 0) sigprocmask(SIG_UNBLOCK, &ends, nullptr);
    if (how.beforeExec) {
      if (const char* step = how.beforeExec()) FailBeforeExec(started[1], step, 126);
    }
    execle(program.c_str(), program.c_str(), static_cast<char*>(nullptr), envp.data());
    FailBeforeExec(started[1], "execve", 127);
  }
  const int forkError = errno;
  if (pid_ > 0 && how.sentAtFork != 0) kill(pid_, how.sentAtFork);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  close(fd);
  close(started[1]);
  // The pipe closes with the exec; anything on it says what failed.
  std::string message;
  while (pid_ > 0) {
    char buffer[128];
    const ssize_t got = read(started[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    message.append(buffer, static_cast<size_t>(got));
  }
  close(started[0]);
  if (pid_ < 0) return ::testing::AssertionFailure() << "could not fork for the game: " << std::strerror(forkError);
  if (message.empty()) return ::testing::AssertionSuccess();
  int number = 0;
  if (message.size() >= sizeof number) std::memcpy(&number, message.data(), sizeof number);
  const std::string step = message.size() >= sizeof number ? message.substr(sizeof number) : "an unknown step";
  return ::testing::AssertionFailure() << "the game's program " << program << " did not start: " << step << ": "
                                       << std::strerror(number);
}

bool GameProcess::Ended(int* status) {
  if (pid_ <= 0 || waitpid(pid_, status, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

bool GameProcess::WaitForEnd(int* status, int seconds) {
  return WaitFor([&] { return Ended(status); }, seconds);
}

void GameProcess::Send(int number) const {
  if (pid_ > 0) kill(pid_, number);
}

::testing::AssertionResult WaitForWindow(GameProcess& game, DisplayWatch& watch, const std::string& errors, int* status,
                                         bool* ended, int seconds) {
  *ended = false;
  const bool shown = WaitFor(
      [&] {
        if (watch.WindowShown()) return true;
        *ended = game.Ended(status);
        return *ended;
      },
      seconds);
  if (shown && !*ended) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (*ended
                                               ? "the game ended before its window appeared, " + DescribeStatus(*status)
                                               : std::string("the game's window never appeared"))
                                       << "\n"
                                       << ReadText(errors);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::vector<std::string>& SoundPlaying() {
  static const std::vector<std::string> env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null",
                                               "SDL_DISKAUDIODELAY=0"};
  return env;
}

std::string WithoutDiskDriverNotice(const std::string& text) {
  std::string kept = text;
  for (const char* line :
       {"CRITICAL: You are using the SDL disk i/o audio driver!\n", "CRITICAL:  Writing to file [/dev/null].\n"}) {
    for (size_t at = kept.find(line); at != std::string::npos; at = kept.find(line)) kept.erase(at, std::strlen(line));
  }
  return kept;
}

std::string LineOfAGameWithoutDisplay(const std::vector<std::string>& env, const std::string& errors) {
  GameStart how;
  // What `env` does not set is not set at all.
  for (const char* name : {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "DISPLAY"}) {
    const bool set = std::any_of(
        env.begin(), env.end(), [&](const std::string& entry) { return entry.rfind(std::string(name) + "=", 0) == 0; });
    if (!set) how.unset.push_back(name);
  }
  how.env = env;
  GameProcess game;
  EXPECT_TRUE(game.Start("", errors, how));
  int status = 0;
  EXPECT_TRUE(game.WaitForEnd(&status, 60)) << "the game still runs a minute after its start";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
  return ReadText(errors);
}

std::string NoDisplayLine(const std::string& why) {
  return "ウィンドウの初期化に失敗しました (no display to show it on: " + why + ": x11 not available)\n";
}

std::string SanitizerOptionsWith(const char* extra) {
  const char* own = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + std::string(own != nullptr ? own : "") + extra;
}

std::string DescribeStatus(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(WEXITSTATUS(status));
}

bool WaitFor(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(5000);
  }
  return true;
}

}  // namespace realwindow
