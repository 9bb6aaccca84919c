#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "host/dos/dos.h"

namespace {

// Standard input is a pseudo-terminal for the test's duration.
class DosTerminalKeys : public ::testing::Test {
 protected:
  int master = -1;

  void SetUp() override {
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    saved_stdin_ = dup(0);
    ASSERT_EQ(dup2(slave, 0), 0);
    close(slave);
  }
  void TearDown() override {
    dup2(saved_stdin_, 0);
    close(saved_stdin_);
    close(master);
  }
  // Types `text` once the key reader has put the terminal into its key mode
  // (what the line discipline does with a byte depends on the mode it meets),
  // and reads the keys meanwhile.
  std::vector<int> keys_typed(const char* text, int count) {
    std::thread typist([&] {
      termios t{};
      for (int i = 0; i < 2000 && tcgetattr(master, &t) == 0 && (t.c_lflag & ECHO); ++i)
        usleep(1000);
      if (write(master, text, std::strlen(text)) < 0) std::perror("write");
    });
    std::vector<int> keys;
    for (int i = 0; i < count; ++i) keys.push_back(dos_read_key());
    typist.join();
    return keys;
  }

 private:
  int saved_stdin_ = -1;
};

TEST_F(DosTerminalKeys, OneKeystrokeWithoutEchoAndExtendedKeys) {
  ASSERT_TRUE(dos_stdin_is_terminal());
  termios before{};
  ASSERT_EQ(tcgetattr(0, &before), 0);
  struct Case {
    const char* typed;
    int first, second;
  };
  const Case cases[] = {
      {"y", 'y', -1},       {"\r", 13, -1},      {"\x1b[A", 0, 0x48},   {"\x1bOB", 0, 0x50},
      {"\x1b[3~", 0, 0x53}, {"\x1bOP", 0, 0x3B}, {"\x1b[21~", 0, 0x44}, {"\x1b", 27, -1},
  };
  for (const Case& c : cases) {
    std::vector<int> want = {c.first};
    if (c.second >= 0) want.push_back(c.second);
    EXPECT_EQ(keys_typed(c.typed, static_cast<int>(want.size())), want)
        << "typed \\x" << std::hex << int(c.typed[0]) << c.typed + 1;
  }
  // Two keys typed at once come one per call.
  EXPECT_EQ(keys_typed("ab", 2), (std::vector<int>{'a', 'b'}));

  termios after{};
  ASSERT_EQ(tcgetattr(0, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal mode is restored";
  EXPECT_EQ(after.c_iflag, before.c_iflag);

  // Nothing was echoed back to the terminal.
  char echoed[64];
  fd_set set;
  FD_ZERO(&set);
  FD_SET(master, &set);
  timeval none{0, 0};
  ssize_t n = select(master + 1, &set, nullptr, nullptr, &none) > 0
                  ? read(master, echoed, sizeof echoed)
                  : 0;
  EXPECT_LE(n, 0);
}

std::atomic<int> interrupts{0};

TEST_F(DosTerminalKeys, CtrlCRaisesTheSignalWithTheModePutBack) {
  termios before{};
  ASSERT_EQ(tcgetattr(0, &before), 0);
  struct sigaction count {
  }, saved{};
  count.sa_handler = [](int) {
    ++interrupts;
    termios now{};
    // The handler sees the terminal as it was before the key was read.
    if (tcgetattr(0, &now) == 0 && (now.c_lflag & ECHO)) ++interrupts;
  };
  sigemptyset(&count.sa_mask);
  ASSERT_EQ(sigaction(SIGINT, &count, &saved), 0);
  interrupts = 0;
  std::vector<int> keys = keys_typed("\x03", 1);
  sigaction(SIGINT, &saved, nullptr);
  EXPECT_EQ(keys, (std::vector<int>{3}));
  EXPECT_EQ(interrupts.load(), 2);
}

}  // namespace
