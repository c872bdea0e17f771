// Where no display answers, the game's program names what DISPLAY points
// at as Xlib reads the name: a host's IPv6 address in brackets is the
// address, a server there that shuts the game out refuses the connection,
// and a host's name the resolver never answers for does not answer, said
// within seconds. Each line carries SDL's own reason too.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/real_window.h"
#include "tests/app/refusing_display.h"
#include "tests/harness/harness.h"

namespace {

// A display number from `from` on whose port nothing listens on either
// loopback address (checked as the test starts); -1 where none is found.
int FreeDisplayNumber(int from) {
  for (int n = from; n < from + 100; ++n) {
    const int v6 = realwindow::RefusingDisplay::BindIpv6Loopback(n);
    const int v4 = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(6000 + n));
    const bool free = v6 >= 0 && v4 >= 0 && bind(v4, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (v4 >= 0) close(v4);
    if (v6 >= 0) close(v6);
    if (free) return n;
  }
  return -1;
}

// The line of the game's program started with no display it can show on,
// the case's entries over the environment, in a working folder of its own.
std::string LineOfAGameWithoutDisplay(const std::vector<std::string>& env) {
  EXPECT_TRUE(harness::EnterFreshWorkDir());
  const std::string text = realwindow::LineOfAGameWithoutDisplay(env, harness::WorkDir() + "/stderr.txt");
  harness::StopGame();
  return text;
}

using realwindow::NoDisplayLine;

TEST(DisplayNameTest, AnIpv6AddressInBracketsIsTheAddress) {
  const realwindow::RefusingDisplay refusing(realwindow::RefusingDisplay::kIpv6Loopback, 2300);
  if (refusing.number < 0) GTEST_SKIP() << "no IPv6 loopback address to listen on";
  const int unserved = FreeDisplayNumber(refusing.number + 1);
  ASSERT_GE(unserved, 0) << "no free port for a display no server serves";
  const std::string served = std::to_string(refusing.number);
  struct Case {
    std::string display;
    std::string why;
  };
  const Case cases[] = {
      {refusing.name, "the display " + refusing.name + " refuses the connection"},
      {"tcp/[::1]:" + served + ".0", "the display tcp/[::1]:" + served + ".0 refuses the connection"},
      {"[::1]:" + std::to_string(unserved), "the display [::1]:" + std::to_string(unserved) + " does not answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(LineOfAGameWithoutDisplay({"DISPLAY=" + c.display}), NoDisplayLine(c.why));
  }
}

// The resolver is made never to answer from the game's third lookup of a
// name on: SDL's two (its start, and the X11 driver asked for by name)
// find no server at the address, the game's own then waits on the
// resolver for ever, unless it gives up.
TEST(DisplayNameTest, AHostTheResolverNeverAnswersForDoesNotAnswer) {
  const int unserved = FreeDisplayNumber(2400);
  ASSERT_GE(unserved, 0) << "no free port for a display no server serves";
  const std::string display = "localhost:" + std::to_string(unserved);
  // The sanitizers' library comes after the preloaded one.
  EXPECT_EQ(LineOfAGameWithoutDisplay({"DISPLAY=" + display, "LD_PRELOAD=" KORVAN_THREAD_REFUSAL,
                                       "KORVAN_STALL_LOOKUPS_FROM=3",
                                       realwindow::SanitizerOptionsWith(":verify_asan_link_order=0")}),
            NoDisplayLine("the display " + display + " does not answer"));
}

}  // namespace
