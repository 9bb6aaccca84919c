// Procedures that leave by an exception (the program's restart points are
// exceptions): the busy marks and flags that guard them are cleared, so the
// same hot key, region, idle hook or help runs again the next time.
#include <functional>
#include <stdexcept>

#include "tests/winlib/input/events_fixture.h"

namespace {

using Unwinding = ScrolledWindowTest;

struct Restart {};
int calls = 0;
void restart_from_key(int) {
  ++calls;
  throw Restart{};
}
void restart_from_region(InputEvent*) {
  ++calls;
  throw Restart{};
}
void restart_from_idle(std::uint32_t, std::uint32_t) {
  ++calls;
  throw Restart{};
}
void restart_from_help(const char*) {
  ++calls;
  throw Restart{};
}

// Runs the call, which must leave by the exception.
bool restarts(const std::function<void()>& call) {
  try {
    call();
  } catch (const Restart&) {
    return true;
  }
  return false;
}

TEST_F(Unwinding, ProceduresThatLeaveByAnExceptionRunAgainNextTime) {
  ASSERT_EQ(hotkey_add(KEY_CTRL_C, restart_from_key, nullptr), 0);
  ASSERT_EQ(region_add(window, 0, 0, 29, 11, restart_from_region, MOUSE_LEFT_PRESS), 0);
  set_help_hook(restart_from_help);
  Window* w = window;
  struct Case {
    const char* name;
    std::function<void()> call;
    std::function<bool()> clear;  // the guard is off again
  };
  const Case cases[] = {
      {"hot key", [] { hotkey_dispatch(KEY_CTRL_C); },
       [] { return winlib_state.hotkeys->busy == 0; }},
      {"region",
       [] {
         post_mouse_event(MOUSE_LEFT_PRESS, 1, 12 * 8 + 4, 7 * 8 + 4);
         InputEvent e;
         mouse_take_event(&e);
         region_dispatch(&e);
       },
       [w] { return w->regions->busy == 0; }},
      {"idle hook",
       [] {
         set_idle_hook(restart_from_idle);
         key_poll();
       },
       [] { return winlib_state.module_words[WORD_IDLE_BUSY] == 0; }},
      {"help from a menu item", [w] { help_key_item(HELP_KEY, w, 1, 1, "item"); },
       [] { return help_state(nullptr, nullptr) != 2; }},
  };
  for (const Case& c : cases) {
    calls = 0;
    EXPECT_TRUE(restarts(c.call)) << c.name;
    EXPECT_TRUE(c.clear()) << c.name;
    EXPECT_TRUE(restarts(c.call)) << c.name << ": again";
    EXPECT_EQ(calls, 2) << c.name;
  }
  set_idle_hook(nullptr);
}

}  // namespace
