// Two runs on one pair at once: the second is told the record is busy, and the
// lock is free again however the first ends, but never held by a program the
// first started.
#include <fcntl.h>
#include <signal.h>

#include <cstdio>

#include "app/track/track.h"
#include "state_fixture.h"

namespace {

// A child process that opens the record and holds it until told how to end:
// c commits, a abandons, x exits holding it, s starts a long-lived program
// (its pid sent back) and exits.
struct Holder {
  pid_t pid = -1;
  int ready[2] = {-1, -1};   // the child says it holds the record, and the program's pid
  int orders[2] = {-1, -1};  // the letter of the ending

  // True once the child holds the record.
  bool start(const std::string& root1, const std::string& root2) {
    if (pipe(ready) != 0 || pipe(orders) != 0) return false;
    pid = start_child([&]() { return hold(root1, root2); });
    close(ready[1]);
    close(orders[0]);
    char byte = 0;
    return read(ready[0], &byte, 1) == 1;
  }
  // Tells the child how to end and waits for it: its result, and the pid of
  // the program it started.
  int end(char ending, pid_t& program) {
    program = -1;
    if (write(orders[1], &ending, 1) != 1) return -1;
    if (ending == 's' && read(ready[0], &program, sizeof program) != sizeof program) return -1;
    int result = wait_child(pid);
    close(ready[0]);
    close(orders[1]);
    return result;
  }

 private:
  int hold(const std::string& root1, const std::string& root2) {
    close(ready[0]);
    close(orders[1]);
    std::string message;
    if (track_open(root1, root2, "*.*", true, message) == TRACK_BUSY) return 10;
    track_found_same("a", {1, 1}, {1, 1});
    char letter = 0;
    if (write(ready[1], "r", 1) != 1 || read(orders[0], &letter, 1) != 1) return 11;
    if (letter == 'c') return track_commit(message) ? 0 : 12;
    if (letter == 'a') {
      track_abandon();
      return 0;
    }
    if (letter == 's') {
      // The pipe's end closes when the program starts: then it holds what it inherited.
      int started[2];
      if (pipe(started) != 0 || fcntl(started[1], F_SETFD, FD_CLOEXEC) != 0) return 14;
      pid_t program = fork();
      if (program == 0) {
        execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
      }
      close(started[1]);
      if (read(started[0], &letter, 1) != 0) return 15;
      if (write(ready[1], &program, sizeof program) != sizeof program) return 13;
    }
    return 0;  // ends holding the lock
  }
};

TEST_F(StateFixture, ASecondRunIsBusyUntilTheFirstEnds) {
  for (char ending : {'c', 'a', 'x', 's'}) {
    Holder holder;
    ASSERT_TRUE(holder.start(root1, root2)) << ending;

    // Either order of the roots is the same record.
    for (bool reversed : {false, true}) {
      std::string message;
      int opened = reversed ? track_open(root2, root1, "*.*", true, message)
                            : track_open(root1, root2, "*.*", true, message);
      EXPECT_EQ(opened, TRACK_BUSY) << ending;
      char expected[512];
      std::snprintf(expected, sizeof expected, TRACK_TEXT_BUSY, track_record_path().c_str());
      EXPECT_EQ(message, expected) << ending;
      EXPECT_TRUE(track_commit(message)) << "a busy open holds nothing to write";
    }

    pid_t program = -1;
    EXPECT_EQ(holder.end(ending, program), 0) << ending;
    std::string message;
    int opened = track_open(root1, root2, "*.*", true, message);
    EXPECT_EQ(opened, ending == 'c' ? TRACK_READY : TRACK_FIRST) << ending << ": " << message;
    track_abandon();
    if (program > 0) {
      kill(program, SIGKILL);
      wait_child(program);
    }
    std::filesystem::remove_all(top / "state");
  }
}

TEST_F(StateFixture, OtherPairsAreNotHeldUp) {
  std::filesystem::create_directories(top / "three");
  Holder holder;
  ASSERT_TRUE(holder.start(root1, root2));
  std::string message;
  EXPECT_EQ(track_open(root1, (top / "three").string(), "*.*", true, message), TRACK_FIRST);
  EXPECT_EQ(track_open(root1, root2, "*.TXT", true, message), TRACK_FIRST);
  track_abandon();
  pid_t program = -1;
  EXPECT_EQ(holder.end('a', program), 0);
}

}  // namespace
