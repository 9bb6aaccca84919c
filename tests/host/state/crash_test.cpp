// A run killed while it writes the record leaves the old record or the new
// one, whole, and the next commit clears what the killed write left behind.
#include <signal.h>

#include <chrono>
#include <thread>

#include "app/track/track.h"
#include "state_fixture.h"

namespace {

constexpr int NAMES = 100000;

std::string name_of(int i) {
  return "folder " + std::to_string(i % 97) + "/file " + std::to_string(i);
}

// Reports every name of the record the same with side 1's size one more; says
// on `committing` (when given) that the commit begins.
int rewrite_record(const std::string& root1, const std::string& root2, int committing = -1) {
  std::string message;
  int opened = track_open(root1, root2, "*.*", true, message);
  if (opened == TRACK_BUSY || opened == TRACK_BAD) return 20;
  for (int i = 0; i < NAMES; ++i) {
    std::string name = name_of(i);
    TrackStamp side1{0, i}, side2{7, -i};
    if (opened == TRACK_READY && !track_lookup(name, side1, side2)) return 21;
    side1.size += 1;
    track_found_same(name, side1, side2);
  }
  if (committing >= 0 && write(committing, "c", 1) != 1) return 23;
  return track_commit(message) ? 0 : 22;
}

// The generation of the record on the disk (side 1's size), the same for every
// name; -1 when the record is not whole or not consistent.
long record_generation(const std::string& root1, const std::string& root2) {
  std::string message;
  if (track_open(root1, root2, "*.*", true, message) != TRACK_READY) return -1;
  long generation = -2;
  for (int i = 0; i < NAMES; i += 997) {
    TrackStamp side1, side2;
    if (!track_lookup(name_of(i), side1, side2) || side2.size != 7 || side2.mtime_ns != -i ||
        side1.mtime_ns != i) {
      generation = -1;
      break;
    }
    if (generation == -2) generation = side1.size;
    if (generation != side1.size) generation = -1;
  }
  track_abandon();
  return generation;
}

TEST_F(StateFixture, AKilledWriteLeavesTheOldRecordOrTheNew) {
  ASSERT_EQ(rewrite_record(root1, root2), 0);
  ASSERT_EQ(record_generation(root1, root2), 1);

  // A writer that says when its commit begins.
  auto start_writer = [&](int& committing) {
    int fds[2];
    if (pipe(fds) != 0) return pid_t{-1};
    pid_t writer = start_child([&] {
      close(fds[0]);
      return rewrite_record(root1, root2, fds[1]);
    });
    close(fds[1]);
    committing = fds[0];
    return writer;
  };
  auto wait_commit = [](int committing) {
    char byte = 0;
    bool said = read(committing, &byte, 1) == 1;
    close(committing);
    return said;
  };

  // How long a commit takes here, so that the kills fall all along it.
  int committing = -1;
  pid_t writer = start_writer(committing);
  ASSERT_GT(writer, 0);
  ASSERT_TRUE(wait_commit(committing));
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(wait_child(writer), 0);
  auto span = std::chrono::steady_clock::now() - started;
  long generation = record_generation(root1, root2);
  ASSERT_EQ(generation, 2);

  const int kills = 20;
  int killed = 0;
  for (int k = 0; k < kills; ++k) {
    writer = start_writer(committing);
    ASSERT_GT(writer, 0);
    ASSERT_TRUE(wait_commit(committing));
    std::this_thread::sleep_for(span * k / kills);
    kill(writer, SIGKILL);
    if (wait_child(writer) == 128 + SIGKILL) ++killed;
    long now = record_generation(root1, root2);
    EXPECT_TRUE(now == generation || now == generation + 1)
        << "kill " << k << ": generation " << now << " after " << generation;
    if (now > 0) generation = now;
  }
  EXPECT_GT(killed, kills / 2);

  // A commit after the kills leaves no temporary, changed or not.
  std::string message;
  ASSERT_EQ(track_open(root1, root2, "*.*", true, message), TRACK_READY);
  ASSERT_TRUE(track_commit(message)) << message;
  EXPECT_FALSE(std::filesystem::exists(track_record_path() + ".tmp"));
  EXPECT_EQ(record_generation(root1, root2), generation);
}

}  // namespace
