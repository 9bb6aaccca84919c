// The menu engine: items and their hot characters, opening and drawing,
// movements, hot keys, close modes, mouse selection, submenus, descriptions
// and the procedures a menu calls.
#include <string>
#include <vector>

#include "events_fixture.h"

namespace {

constexpr std::uint16_t ENTER = 0x0D;
// Key lists end with a zero. They stand at namespace scope because the menus keep pointing at them
// until the teardown.
const std::uint16_t ENTER_ONLY[] = {ENTER, 0};
const std::uint16_t ESC_ONLY[] = {KEY_ESC, 0};

// The procedures are lambdas without captures and cannot reach the fixture, so they leave their
// traces here; SetUp empties the list.
std::vector<std::string> calls;  // what the procedures were called with

// A screen row as text (usable inside procedures).
std::string screen_row(int row) {
  std::string s;
  // The low byte of a cell is the character and the high byte its attribute. All 80 columns are
  // kept, so an index into the string is a screen column.
  for (int c = 0; c < 80; ++c) s += static_cast<char>(pc_text_cell(c, row) & 0xFF);
  return s;
}

// The fixture owns the menus made by menu(): a test may leave one open, with its items still
// linked, and the teardown takes it apart.
class Menus : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    calls.clear();
    front.set_idle_limit(200);
  }
  void TearDown() override {
    for (Menu* m : menus_) {
      // The order matters: menu_close refuses a menu that is not in the handle list, so the window
      // goes first, then the items, then the list entry, and the object last.
      if (menu_window(m) != nullptr) menu_close(m);
      menu_items_delete(m);
      handle_list_remove(HANDLE_LIST_MENUS, m);
      delete m;
    }
    EventsTest::TearDown();
  }

  // A menu in handle list 0 at (x, y) with a view of w x h, no frame.
  Menu* menu(int x, int y, int w, int h) {
    Menu* m = new Menu;
    m->x = static_cast<std::int16_t>(x);
    m->y = static_cast<std::int16_t>(y);
    m->width = static_cast<std::int16_t>(w);
    m->height = static_cast<std::int16_t>(h);
    // Without a frame the content starts exactly at (x, y): in a menu at (10, 5), an item at
    // column 1, row 2 is drawn from screen cell (11, 7).
    m->frame_style = -1;
    m->attr = 0x70;
    m->accept_keys = ENTER_ONLY;
    m->exit_keys = ESC_ONLY;
    // Without this entry menu_open and menu_do fail with ERR_NOT_MENU.
    EXPECT_EQ(handle_list_add(HANDLE_LIST_MENUS, m), 1);
    menus_.push_back(m);
    return m;
  }
  // Creates an item and links it at the end of the menu's list. An empty label makes a separator,
  // and a value left at 0 makes menu_run return the ending key code instead of a value.
  static MenuItem* add(Menu* m, const char* label, int column, int row, int value = 0) {
    MenuItem* it = menu_item_new(m, label, column, row);
    EXPECT_NE(it, nullptr) << label;
    it->value = static_cast<std::uint16_t>(value);
    menu_item_append(m, it);
    return it;
  }
  // A one-column menu of items "A".."E" with values 1-5 (or the given labels).
  Menu* column_menu(const std::vector<const char*>& labels = {"A", "B", "C", "D", "E"}) {
    // The height equals the number of labels, so nothing scrolls. Item i is at content row i,
    // which is screen row 5 + i, and its label starts in screen column 11.
    Menu* m = menu(10, 5, 10, static_cast<int>(labels.size()));
    for (std::size_t i = 0; i < labels.size(); ++i) {
      add(m, labels[i], 1, static_cast<int>(i), static_cast<int>(i) + 1);
    }
    return m;
  }
  // Fills the library's own key queue before a run. The list has to hold a key that ends the run,
  // because menu_run otherwise goes on waiting for input.
  static void type(std::initializer_list<int> keys) {
    for (int k : keys) key_queue_append(k);
  }
  // The pointer moved there and the move taken: a press that followed a move
  // in one poll would make a drag, and a drag outside the menu scrolls it
  // until the button is released.
  static void point_at(int x, int y) {
    pc_mouse_move(x, y);
    mouse_poll();
    mouse_flush();
  }
  // For a cell of 0x7041, attr gives 0x70 and uch gives 0x41.
  static int attr(int col, int row) { return pc_text_cell(col, row) >> 8; }
  static int uch(int col, int row) { return pc_text_cell(col, row) & 0xFF; }

  std::vector<Menu*> menus_;
};

// --- Items --------------------------------------------------------------------

TEST_F(Menus, ItemsTakeTheirHotCharacterFromTheMarkedSpan) {
  // Set before the items are made, because menu_item_new takes the three attributes of a new item
  // from these settings.
  winlib_set(SET_MENU_HOTKEY_ATTR, 0x7E);
  winlib_set(SET_MENU_LABEL_ATTR, 0x70);
  winlib_set(SET_MENU_BAR_ATTR, 0x0F);
  // The span counts characters of the stripped text and excludes its end: "E~x~it" becomes "Exit"
  // with span 1 to 2, just the x. A mark that is never closed runs to the end of the label, and a
  // doubled mark is a literal tilde, so "~~" is a one-character label and not a separator.
  struct ItemCase {
    const char* label;
    const char* text;
    int hot, span_start, span_end, separator;
  } cases[] = {
      {"~F~ile", "File", 'F', 0, 1, 0},
      {"E~x~it", "Exit", 'x', 1, 2, 0},
      {"~Save as~", "Save as", 'S', 0, 7, 0},
      {"Plain", "Plain", 0, 0, 0, 0},
      {"100~~ sure", "100~ sure", 0, 0, 0, 0},
      {"Open ~n", "Open n", 'n', 5, 6, 0},
      {"", "", 0, 0, 0, 1},
      {"~~", "~", 0, 0, 0, 0},
  };
  Menu* m = menu(0, 0, 10, 5);
  for (const ItemCase& c : cases) {
    MenuItem* it = menu_item_new(m, c.label, 2, 3);
    ASSERT_NE(it, nullptr) << c.label;
    EXPECT_STREQ(it->text, c.text) << c.label;
    EXPECT_EQ(it->hot, c.hot) << c.label;
    EXPECT_EQ(it->span_start, c.span_start) << c.label;
    EXPECT_EQ(it->span_end, c.span_end) << c.label;
    EXPECT_EQ(it->separator, c.separator) << c.label;
    EXPECT_EQ(it->close_mode, MENU_CLOSE_DEFAULT) << c.label;
    EXPECT_EQ(it->hot_attr, 0x7E) << c.label;
    EXPECT_EQ(it->normal_attr, 0x70) << c.label;
    EXPECT_EQ(it->bar_attr, 0x0F) << c.label;
    EXPECT_EQ(it->column, 2);
    EXPECT_EQ(it->row, 3);
    EXPECT_EQ(it->next, nullptr) << "creating an item does not link it";
    EXPECT_EQ(m->first_item, nullptr);
    // The item was never linked, so the teardown, which deletes the items of a menu's list, would
    // not find it.
    menu_item_delete(it);
  }
}

TEST_F(Menus, NoMemoryForAnItemGives6) {
  Menu* m = menu(0, 0, 10, 5);
  // The budget has room for the item record but not for the label text as well, so the creation
  // has to fail as a whole.
  pc_set_near_budget(pc_near_in_use() + sizeof(MenuItem));
  EXPECT_EQ(menu_item_new(m, "Long label", 0, 0), nullptr);
  EXPECT_EQ(winlib_state.last_error, ERR_NEAR_MEMORY);
  // The limit is lifted again so that it does not reach beyond this check.
  pc_set_near_budget(SIZE_MAX);
}

// --- Opening, closing and their errors ------------------------------------------

TEST_F(Menus, OperationsCheckTheHandleListAndTheOpenState) {
  Menu stray;
  stray.frame_style = -1;
  // The size is valid, which leaves the absence from the handle list as the reason for the
  // refusals.
  stray.width = stray.height = 3;
  EXPECT_EQ(menu_open(&stray), nullptr);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_MENU);
  EXPECT_EQ(winlib_state.error_operation, OP_MENU_OPEN);
  EXPECT_EQ(menu_close(&stray), -1);
  EXPECT_EQ(winlib_state.error_operation, OP_MENU_CLOSE);
  // menu_do opens the menu as its first step, yet the error carries its own operation code and not
  // that of menu_open.
  EXPECT_EQ(menu_do(&stray), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_NOT_MENU);
  EXPECT_EQ(winlib_state.error_operation, OP_MENU_DO);

  Menu* m = menu(0, 0, 10, 3);
  // The same menu now goes through its states: not open, open, opened twice, run without items,
  // closed. Each refusal has to leave the state as it was for the next check.
  EXPECT_EQ(menu_run(m), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_MENU_NOT_OPEN);
  EXPECT_EQ(winlib_state.error_operation, OP_MENU_RUN);
  EXPECT_EQ(menu_close(m), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_MENU_NOT_OPEN);
  Window* w = menu_open(m);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(menu_window(m), w);
  EXPECT_EQ(menu_open(m), nullptr);
  EXPECT_EQ(winlib_state.last_error, ERR_MENU_OPEN);
  EXPECT_EQ(menu_run(m), -1);
  EXPECT_EQ(winlib_state.last_error, ERR_MENU_NO_ITEMS);
  EXPECT_EQ(menu_close(m), 0);
  EXPECT_EQ(menu_window(m), nullptr);
  // Closing destroys the window as well as unlinking it from the menu, so a kept pointer no longer
  // counts as a window.
  EXPECT_FALSE(window_is_valid(w));
}

TEST_F(Menus, OpeningDrawsLabelsSpansAndSeparators) {
  winlib_set(SET_MENU_LABEL_ATTR, 0x70);
  winlib_set(SET_MENU_HOTKEY_ATTR, 0x74);
  Menu* m = menu(10, 5, 12, 3);
  // The frame is drawn around the view, not inside it: the content still starts at (10, 5), and
  // the border takes row 4 and column 9.
  m->frame_style = BOX_SINGLE;
  m->frame_attrs[MENU_BORDER_ATTR] = 0x1F;
  m->title = "Go";
  add(m, "~O~pen", 1, 0);
  add(m, "", 0, 1);
  MenuItem* quit = add(m, "Quit", 1, 2);
  // 'Q' is in column 11 and 'u' in column 12, so the hot attribute is expected at 12 while 11
  // keeps the label attribute.
  quit->hot = 'u';  // no span: the first occurrence is marked
  ASSERT_NE(menu_open(m), nullptr);
  EXPECT_EQ(front.row_text(5).substr(11, 4), "Open");
  EXPECT_EQ(attr(11, 5), 0x74);
  EXPECT_EQ(attr(12, 5), 0x70);
  // The separator fills the whole view width of 12 cells, from column 10 to 21, with the line
  // character.
  EXPECT_EQ(front.row_text(6).substr(10, 12), std::string(12, '\xC4'));
  EXPECT_EQ(front.row_text(7).substr(11, 4), "Quit");
  EXPECT_EQ(attr(11, 7), 0x70);
  EXPECT_EQ(attr(12, 7), 0x74);
  // The top border is 14 cells wide, 12 for the view and 2 for the corners, so a centred title of
  // 2 starts at (14 - 2) / 2 = 6.
  EXPECT_EQ(front.row_text(4).substr(9, 14).find("Go"), 6u) << "the title on the top border";
  EXPECT_EQ(attr(9, 4), 0x1F);
}

TEST_F(Menus, ColumnLinesStandLeftOfEveryNewItemColumn) {
  Menu* m = menu(0, 0, 20, 3);
  // A line is drawn one cell left of each item column after the first: columns 8 and 15 give lines
  // at 7 and 14. The lines run over all three rows, even where a column has no item.
  m->separators = 1;
  m->frame_attrs[MENU_BORDER_ATTR] = 0x1E;
  add(m, "One", 1, 0);
  add(m, "", 0, 1);
  add(m, "Two", 8, 0);
  add(m, "Three", 15, 2);
  ASSERT_NE(menu_open(m), nullptr);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(uch(7, row), MENU_COLUMN_LINE_CHAR) << row;
    EXPECT_EQ(attr(7, row), 0x1E) << row;
    EXPECT_EQ(uch(14, row), MENU_COLUMN_LINE_CHAR) << row;
  }
  EXPECT_EQ(uch(0, 0), ' ') << "none left of the first column";
  // The separator belongs to the first column, so it covers cells 0 to 6 and stops at the line in
  // cell 7; cell 8 of that row stays blank.
  EXPECT_EQ(front.row_text(1).substr(0, 7), std::string(7, '\xC4'))
      << "a separator reaches the next item column";
  EXPECT_EQ(uch(8, 1), ' ');
}

// --- Running: keys ----------------------------------------------------------------

TEST_F(Menus, HotCharacterFChoosesTheItemInEitherCase) {
  for (int key : {'f', 'F'}) {
    Menu* m = menu(10, 5, 10, 3);
    add(m, "~O~pen", 1, 0, 1);
    add(m, "~F~ile", 1, 1, 2);
    // This label begins with F too, but its marked character is r, so it does not compete with
    // File for the key.
    add(m, "Fo~r~mat", 1, 2, 3);
    ASSERT_NE(menu_open(m), nullptr);
    // The hot character both moves to the item and chooses it; no Enter is queued.
    type({key});
    EXPECT_EQ(menu_run(m), 2) << static_cast<char>(key);
    ASSERT_NE(m->chosen, nullptr);
    EXPECT_STREQ(m->chosen->text, "File");
    EXPECT_EQ(m->result, key) << "the ending code is kept";
    menu_close(m);
  }
}

TEST_F(Menus, AValueOfZeroReturnsTheEndingCode) {
  Menu* m = column_menu();
  m->first_item->value = 0;
  // The label has no marked span, so the hot character has to be set by hand.
  m->first_item->hot = 'A';
  ASSERT_NE(menu_open(m), nullptr);
  type({'A'});
  EXPECT_EQ(menu_run(m), 'A');
  type({ENTER});
  EXPECT_EQ(menu_run(m), ENTER);
  // The two runs before this one chose the first item, so the null check below also shows that a
  // new run clears the old choice.
  type({KEY_ESC});
  EXPECT_EQ(menu_run(m), KEY_ESC);
  EXPECT_EQ(m->chosen, nullptr) << "an exit key chooses nothing";
}

TEST_F(Menus, AMenuOfSeparatorsOnly) {
  Menu* m = menu(0, 0, 10, 2);
  add(m, "", 0, 0);
  add(m, "", 0, 1);
  ASSERT_NE(menu_open(m), nullptr);
  // With nothing to choose and no key to end it, such a run could not finish, so menu_run returns
  // 0 without waiting.
  m->exit_keys = nullptr;
  EXPECT_EQ(menu_run(m), 0) << "no exit keys: at once";
  m->exit_keys = ESC_ONLY;
  // The first three keys find no item to act on and are discarded; the empty queue afterwards
  // shows that the run read all four.
  type({'x', ENTER, KEY_DOWN, KEY_ESC});
  EXPECT_EQ(menu_run(m), KEY_ESC) << "waits for an exit key";
  EXPECT_EQ(key_queue_count(), 0);
}

struct MoveCase {
  const char* name;
  int start;  // index of the current item
  std::vector<int> keys;
  int value;  // of the item chosen by Enter after the keys
};

TEST_F(Menus, MovementKeysSkipSeparatorsAndWrap) {
  // Column 1: A B - C (rows 0-3); column 12: D E (rows 0-1); F on row 3 of column 12.
  // Items in list order: 0 A, 1 B, 2 a separator, 3 C (column 1, rows 0-3);
  // 4 D, 5 E, 6 F (column 12, rows 0, 1 and 4). Values: A 1 ... F 6.
  const MoveCase cases[] = {
      {"Down", 0, {KEY_DOWN}, 2},
      {"Down skips the separator", 1, {KEY_DOWN}, 3},
      {"Down from the last item of a column wraps to its first", 3, {KEY_DOWN}, 1},
      {"Up from the first item wraps to the last of the column", 0, {KEY_UP}, 3},
      {"Down in the second column", 4, {KEY_DOWN}, 5},
      {"Down wraps in the second column", 6, {KEY_DOWN}, 4},
      {"Right along a row", 0, {KEY_RIGHT}, 4},
      {"Right wraps along a row", 4, {KEY_RIGHT}, 1},
      {"Left wraps along a row", 0, {KEY_LEFT}, 4},
      {"Right on a row of one item stays", 3, {KEY_RIGHT}, 3},
      {"Home", 4, {KEY_HOME}, 1},
      {"End", 0, {KEY_END}, 6},
      {"PgDn stops at the end of the column", 0, {KEY_PGDN}, 3},
      {"PgUp stops at the start of the column", 3, {KEY_PGUP}, 1},
      {"Down Down Up", 0, {KEY_DOWN, KEY_DOWN, KEY_UP}, 2},
      {"a separator as current starts on the next item", 2, {}, 3},
  };
  for (const MoveCase& c : cases) {
    Menu* m = menu(10, 5, 20, 5);
    // C is alone on row 3 because F is on row 4, so Right from C has nowhere to go. Up and Down
    // stay in their column: Down from C returns to A and does not go on to D. Home and End work on
    // the whole list, giving A and F.
    MenuItem* items[] = {add(m, "A", 1, 0, 1), add(m, "B", 1, 1, 2),  add(m, "", 0, 2),
                         add(m, "C", 1, 3, 3), add(m, "D", 12, 0, 4), add(m, "E", 12, 1, 5),
                         add(m, "F", 12, 4, 6)};
    // The run starts the bar on this item. When it is the separator at index 2, the bar starts on
    // C, so Enter alone returns 3.
    m->current = items[c.start];
    ASSERT_NE(menu_open(m), nullptr);
    for (int k : c.keys) key_queue_append(k);
    key_queue_append(ENTER);
    EXPECT_EQ(menu_run(m), c.value) << c.name;
    menu_close(m);
  }
}

TEST_F(Menus, PgDnMovesUpToTheMenuHeight) {
  Menu* m = menu(0, 0, 10, 3);
  // The content is 10 rows high and the view 3, so a page is 3 items: PgDn from the item of value
  // 1 lands on value 4.
  m->content_height = 10;
  for (int i = 0; i < 10; ++i) add(m, "x", 1, i, i + 1);
  ASSERT_NE(menu_open(m), nullptr);
  type({KEY_PGDN, ENTER});
  EXPECT_EQ(menu_run(m), 4);
  // This is the item of value 9. Only one item follows it, so the page is cut short at value 10
  // and does not wrap as Down does.
  m->current = m->last_item->previous;
  type({KEY_PGDN, ENTER});
  EXPECT_EQ(menu_run(m), 10);
}

// An item's own mode of 0 or 1 decides for itself; only the default mode looks at the setting.
struct CloseCase {
  const char* name;
  int close_mode;
  int setting13;
  bool ends;
};

TEST_F(Menus, CloseModesAndSetting13) {
  const CloseCase cases[] = {
      {"default mode, setting 13 is 1", MENU_CLOSE_DEFAULT, 1, true},
      {"default mode, setting 13 is 0: the menu goes on", MENU_CLOSE_DEFAULT, 0, false},
      {"mode 0 stays whatever setting 13", MENU_STAYS_OPEN, 1, false},
      {"mode 1 ends whatever setting 13", 1, 0, true},
  };
  for (const CloseCase& c : cases) {
    winlib_set(SET_MENU_CLOSE_ON_CHOICE, c.setting13);
    Menu* m = column_menu();
    m->first_item->close_mode = static_cast<std::uint8_t>(c.close_mode);
    m->first_item->procedure = [] { calls.push_back("chosen"); };
    ASSERT_NE(menu_open(m), nullptr);
    calls.clear();
    // If Enter ends the run, the value 1 comes back and Esc stays in the queue. If the menu goes
    // on, Esc is read as well and becomes the result. The queue count below tells the two apart.
    type({ENTER, KEY_ESC});
    EXPECT_EQ(menu_run(m), c.ends ? 1 : KEY_ESC) << c.name;
    EXPECT_EQ(calls.size(), 1u) << c.name << ": the procedure ran once";
    EXPECT_EQ(key_queue_count(), c.ends ? 1 : 0) << c.name;
    // The choice is kept even when a later Esc ends the same run; an exit key leaves chosen null
    // only if nothing was chosen before it.
    EXPECT_EQ(m->chosen, m->first_item) << c.name;
    // A leftover Esc would be the first key of the next case and end its run before Enter is read.
    key_flush();
    menu_close(m);
  }
}

TEST_F(Menus, TheBellRingsOnAnUnusedKeyWhenSetting10Is1) {
  Menu* m = column_menu();
  ASSERT_NE(menu_open(m), nullptr);
  // Output is captured so that a bell written straight to standard output would be caught, besides
  // the count the front end keeps.
  testing::internal::CaptureStdout();
  type({'z', KEY_ESC});
  menu_run(m);
  EXPECT_EQ(front.bells(), 0u);
  winlib_set(SET_MENU_BELL, 1);
  // Neither 'z' nor 0x4400 belongs to an item, a movement or a key list, so each rings once; Esc
  // is an exit key and rings nothing.
  type({'z', 0x4400, KEY_ESC});
  menu_run(m);
  EXPECT_EQ(front.bells(), 2u) << "one bell for each unused key, through the console";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "never a raw byte on standard output";
}

// --- The bar, the view and the description ----------------------------------------

TEST_F(Menus, TheBarRepaintsTheLabelAndPutsItBack) {
  winlib_set(SET_MENU_BAR_ATTR, 0x0F);
  Menu* m = column_menu({"~A~lpha", "Beta"});
  ASSERT_NE(menu_open(m), nullptr);
  // The procedure is called with 1 when the bar reaches an item and with 0 when it leaves. The
  // arrival call comes after the bar is painted, which is why the cell can be read from inside it.
  m->highlight_procedure = [](int arriving, Menu*, MenuItem* item) {
    calls.push_back(std::to_string(arriving) + item->text);
    // While on Beta the bar covers its label.
    if (arriving && std::string(item->text) == "Beta") {
      // Cell (11, 6) is the first letter of Beta. The bar attribute 0x0F is written in decimal,
      // hence the "15" in the expected list.
      calls.push_back(std::to_string(pc_text_cell(11, 6) >> 8));
    }
  };
  type({KEY_DOWN, KEY_ESC});
  EXPECT_EQ(menu_run(m), KEY_ESC);
  // The closing "0Beta" comes from the end of the run: taking the bar off also counts as leaving
  // the item.
  const std::vector<std::string> expected = {"1Alpha", "0Alpha", "1Beta", "15", "0Beta"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(attr(11, 5), 0x7F) << "the hot span is back in its attribute";
  EXPECT_EQ(attr(11, 6), 0x70) << "the label is back in its attribute";
}

TEST_F(Menus, TheViewFollowsTheBar) {
  Menu* m = menu(0, 0, 10, 3);
  m->content_height = 10;
  for (int i = 0; i < 10; ++i) add(m, i == 6 ? "Six" : "x", 1, i, i + 1);
  ASSERT_NE(menu_open(m), nullptr);
  Window* w = menu_window(m);
  // The hook notes each vertical change of the origin and passes the call on to the default hook,
  // so the window still gets its usual handling.
  hooks.change = [](Window* win, int op, int phase, int a, int b, int c, int d) {
    if (op == WEV_ORIGIN) calls.push_back("origin " + std::to_string(b));
    return hook_default_change(win, op, phase, a, b, c, d);
  };
  // End puts the bar on row 9 and the view on rows 7 to 9. The next two Ups reach rows 8 and 7
  // inside the view; the third reaches row 6 and moves the view by one.
  type({KEY_END, KEY_UP, KEY_UP, KEY_UP, KEY_ESC});
  menu_run(m);
  EXPECT_EQ(w->geometry->origin_y, 6) << "row 6 at the top of the view";
  EXPECT_EQ(screen_row(0).substr(1, 3), "Six");
  // These are steps, not positions: 0 + 7 - 1 leaves the origin at 6.
  const std::vector<std::string> expected = {"origin 7", "origin -1"};
  EXPECT_EQ(calls, expected);
}

TEST_F(Menus, TheDescriptionWindowFollowsTheBar) {
  Menu* m = column_menu({"One", "Two", "Three"});
  m->description_x = 0;
  m->description_y = 24;
  m->description_attr = 0x1E;
  m->first_item->description = "The first item";
  m->first_item->next->next->description = "Does not fit on the screen at all, no, not here";
  ASSERT_NE(menu_open(m), nullptr);
  m->highlight_procedure = [](int arriving, Menu*, MenuItem* item) {
    // The description is already on the screen when the procedure is called. Fourteen cells are
    // the length of "The first item", so for Two, which has no description, the same cells must be
    // blank.
    if (arriving) calls.push_back(item->text + (":" + screen_row(24).substr(0, 14)));
  };
  type({KEY_DOWN, KEY_ESC});
  menu_run(m);
  const std::vector<std::string> expected = {"One:The first item", "Two:              "};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(attr(0, 24), 0x70) << "closed after the run";

  m->description_x = 70;
  // Cleared first, so that the code checked below has to come from this run, with the description
  // window moved to column 70.
  winlib_state.last_error = 0;
  type({KEY_ESC});
  menu_run(m);
  EXPECT_EQ(winlib_state.last_error, ERR_DESCRIPTION_PLACE);
}

// --- Procedures and the help key -------------------------------------------------

TEST_F(Menus, RunProceduresItemProceduresAndTheHelpKey) {
  Menu* m = column_menu({"One", "Two"});
  m->first_item->next->help_topic = "two-topic";
  m->first_item->next->procedure = [] { calls.push_back("procedure"); };
  set_help_hook([](const char* topic) { calls.push_back(std::string("help ") + topic); });
  // With this setting at 0 the menu opens hidden, and menu_run has to show the window itself and
  // hide it again.
  winlib_set(SET_SHOW_NOW, 0);
  ASSERT_NE(menu_open(m), nullptr);
  EXPECT_EQ(menu_window(m)->geometry->visible, 0);
  // Called once at each end of the run: with 1 before the window is shown, and with 0 while it is
  // still visible. An item's procedure runs before the second call.
  m->run_procedure = [](Menu* menu, int starting) {
    calls.push_back("run " + std::to_string(starting) + " visible " +
                    std::to_string(menu->window->geometry->visible));
  };
  // The help key passes the topic of the item under the bar to the help hook and does not end the
  // run, so Enter can still choose Two.
  type({KEY_DOWN, HELP_KEY, ENTER});
  EXPECT_EQ(menu_run(m), 2);
  const std::vector<std::string> expected = {"run 1 visible 0", "help two-topic", "procedure",
                                             "run 0 visible 1"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(menu_window(m)->geometry->visible, 0) << "hidden again after the run";
  EXPECT_EQ(winlib_state.module_words[WORD_HELP_ACTIVE], 0);
}

TEST_F(Menus, TheCursorOwnerGetsTheCursorBack) {
  Window* field = bordered(2, 15, 20, 3, 20, 3);
  // Another window owns the cursor before the run. The menu takes the ownership away before its
  // run procedure is called and gives it back at the end.
  ASSERT_EQ(window_take_cursor(field), 0);
  Menu* m = column_menu();
  ASSERT_NE(menu_open(m), nullptr);
  m->run_procedure = [](Menu*, int starting) {
    if (starting) calls.push_back(winlib_state.cursor_window == nullptr ? "no owner" : "owner");
  };
  type({KEY_ESC});
  menu_run(m);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "no owner");
  EXPECT_EQ(winlib_state.cursor_window, field);
}

TEST_F(Menus, MenuDoOpensRunsAndCloses) {
  Menu* m = column_menu();
  type({KEY_DOWN, ENTER});
  EXPECT_EQ(menu_do(m), 2);
  EXPECT_EQ(menu_window(m), nullptr);
  EXPECT_EQ(winlib_state.bottom, nullptr) << "the last window closed: the library shut down";
}

// --- Submenus ---------------------------------------------------------------------

TEST_F(Menus, ASubmenuRunsAndRightOpensTheNeighbour) {
  Menu* bar = menu(0, 0, 30, 1);
  MenuItem* file = add(bar, "~F~ile", 1, 0);
  MenuItem* edit = add(bar, "~E~dit", 8, 0);
  // Left and Right have to be exit keys of the submenus: that is how a submenu ends on them and
  // hands the movement to the bar.
  const std::uint16_t sub_exits[] = {KEY_ESC, KEY_RIGHT, KEY_LEFT, 0};
  Menu* file_menu = menu(0, 1, 10, 2);
  file_menu->exit_keys = sub_exits;
  add(file_menu, "Open", 1, 0, 11);
  add(file_menu, "Quit", 1, 1, 12);
  Menu* edit_menu = menu(7, 1, 10, 2);
  edit_menu->exit_keys = sub_exits;
  add(edit_menu, "Cut", 1, 0, 21);
  add(edit_menu, "Paste", 1, 1, 22);
  file->submenu = file_menu;
  edit->submenu = edit_menu;
  edit_menu->run_procedure = [](Menu*, int starting) {
    // The menu is at (7, 1), so its second item is on screen row 2 from column 8; the label is
    // there before the first key is read.
    if (starting) calls.push_back("edit opens " + screen_row(2).substr(8, 5));
  };
  ASSERT_NE(menu_open(bar), nullptr);
  // Enter opens File's menu; Right ends it, moves to Edit and opens Edit's menu;
  // Down and Enter choose Paste.
  type({ENTER, KEY_DOWN, KEY_RIGHT, KEY_DOWN, ENTER});
  // The first Down only moves to Quit inside File's menu, which Right then leaves without a
  // choice. The 22 is the value of Paste passed up through the bar, while the bar's own chosen
  // item is Edit.
  EXPECT_EQ(menu_run(bar), 22);
  EXPECT_EQ(bar->chosen, edit);
  EXPECT_EQ(bar->highlighted, nullptr);
  EXPECT_EQ(menu_window(file_menu), nullptr) << "submenus close after their run";
  EXPECT_EQ(menu_window(edit_menu), nullptr);
  const std::vector<std::string> expected = {"edit opens Paste"};
  EXPECT_EQ(calls, expected);

  // Esc in a submenu is its exit key: the bar item's close mode ends the bar.
  type({'e', KEY_ESC});
  EXPECT_EQ(menu_run(bar), KEY_ESC);
  // With close mode 0 the bar goes on after the submenu.
  edit->close_mode = MENU_STAYS_OPEN;
  type({'e', KEY_ESC, KEY_LEFT, KEY_ESC});
  EXPECT_EQ(menu_run(bar), KEY_ESC);
  // The first Esc ends only the submenu, Left then moves the bar to File without opening its menu,
  // and the second Esc ends the bar. Edit therefore stays the chosen item.
  EXPECT_EQ(bar->chosen, edit);
  EXPECT_EQ(bar->highlighted, nullptr) << "the bar is taken off after a run";
}

TEST_F(Menus, AMenuThatIsItsOwnSubmenuIsRefused) {
  Menu* m = column_menu();
  m->first_item->submenu = m;
  ASSERT_NE(menu_open(m), nullptr);
  type({ENTER});
  // The submenu is opened like any other menu, and this one is open already, so the error comes
  // from there. The choice itself still counts and returns the item's value.
  EXPECT_EQ(menu_run(m), 1) << "the item is chosen; its submenu does not run";
  EXPECT_EQ(winlib_state.last_error, ERR_MENU_OPEN);
  EXPECT_EQ(m->running, 0);
  type({KEY_DOWN, ENTER});
  EXPECT_EQ(menu_run(m), 2) << "the menu runs again afterwards";
}

// --- The mouse ---------------------------------------------------------------------

TEST_F(Menus, TheMouseMovesTheBarAndAReleaseOnTheLabelChooses) {
  // With the release in the accept list, letting the button go over a label works like Enter.
  const std::uint16_t accept[] = {ENTER, MOUSE_LEFT_RELEASE, 0};
  Menu* m = column_menu({"Alpha", "Beta", "Gamma"});
  m->accept_keys = accept;
  ASSERT_NE(menu_open(m), nullptr);
  pc_mouse_move(0, 0);
  ASSERT_EQ(mouse_init(), 0);
  // The menu's content starts at (10, 5); Gamma is at row 7, columns 11-15.
  front.mouse_move_to_cell(12, 7).mouse_click(0);
  EXPECT_EQ(menu_run(m), 3);

  // A release beside the label moves nothing and chooses nothing.
  front.mouse_move_to_cell(18, 6).mouse_click(0).key(KEY_ESC);
  EXPECT_EQ(menu_run(m), KEY_ESC);
  EXPECT_EQ(m->chosen, nullptr);
}

TEST_F(Menus, APressOutsideTheMenuEndsItAndIsPutBack) {
  Menu* m = column_menu();
  ASSERT_NE(menu_open(m), nullptr);
  ASSERT_EQ(mouse_init(), 0);
  // Cells are 8 pixels wide and high, and the added 4 aims at the middle: cell (40, 20) is pixel
  // (324, 164). The menu covers only columns 10 to 19 and rows 5 to 9.
  point_at(40 * 8 + 4, 20 * 8 + 4);
  front.mouse_press(0);
  EXPECT_EQ(menu_run(m), MOUSE_LEFT_PRESS);
  EXPECT_EQ(mouse_queue_count(), 1) << "the press waits for the caller";
  InputEvent e;
  ASSERT_EQ(mouse_take_event(&e), 1);
  EXPECT_EQ(e.code, MOUSE_LEFT_PRESS);

  winlib_set(SET_PRESS_OUTSIDE_ENDS, 0);
  // The button is still down from the first part, so it has to be released before it can be
  // pressed again.
  front.mouse_release(0).mouse_press(0).key(KEY_ESC);
  EXPECT_EQ(menu_run(m), KEY_ESC) << "with setting 76 at 0 the press is ignored";
}

TEST_F(Menus, APressOnAChildOfTheMenuWindowGoesToItsRegions) {
  Menu* m = column_menu();
  ASSERT_NE(menu_open(m), nullptr);
  // The child is at columns 30 to 33, outside the menu's own area. Being attached to the menu
  // window, it keeps a press there from counting as a press outside.
  Window* child = window_create(30, 5, 4, 2, 4, 2, nullptr, 0x1F, 0, 1);
  ASSERT_EQ(window_attach(menu_window(m), child, nullptr), 0);
  ASSERT_EQ(
      region_add(
          child, 0, 0, 3, 1, [](InputEvent*) { calls.push_back("region"); }, MOUSE_LEFT_PRESS),
      0);
  ASSERT_EQ(mouse_init(), 0);
  point_at(31 * 8 + 4, 5 * 8 + 4);
  // The press lands on the child's cell (1, 0), inside the region. It does not end the run, so Esc
  // has to.
  front.mouse_press(0).key(KEY_ESC);
  EXPECT_EQ(menu_run(m), KEY_ESC);
  const std::vector<std::string> expected = {"region"};
  EXPECT_EQ(calls, expected);
}

}  // namespace

namespace {

TEST_F(Menus, ADragBelowTheViewScrollsTheMenu) {
  Menu* m = menu(10, 5, 10, 3);
  m->content_height = 10;
  for (int i = 0; i < 10; ++i) add(m, "item", 1, i, i + 1);
  ASSERT_NE(menu_open(m), nullptr);
  ASSERT_EQ(mouse_init(), 0);
  point_at(12 * 8 + 4, 5 * 8 + 4);
  // The view ends at row 7 and the pointer is held at row 12, so the scrolling goes on during the
  // idle time. The release stops it, and only then does Esc arrive.
  front.mouse_press(0).mouse_move_to_cell(12, 12).idle(100).mouse_release(0).key(KEY_ESC);
  EXPECT_EQ(menu_run(m), KEY_ESC);
  EXPECT_GT(menu_window(m)->geometry->origin_y, 0) << "the view scrolled toward the pointer";
}

}  // namespace

namespace {

TEST_F(Menus, TheDescriptionIsHiddenWhileAProcedureOrASubmenuRuns) {
  Menu* m = column_menu({"One", "Two"});
  m->description_x = 0;
  m->description_y = 24;
  m->first_item->description = "first";
  m->first_item->close_mode = MENU_STAYS_OPEN;
  m->first_item->procedure = [] { calls.push_back("procedure:" + screen_row(24).substr(0, 5)); };
  Menu* sub = menu(30, 10, 10, 1);
  add(sub, "Sub", 1, 0, 9);
  sub->run_procedure = [](Menu*, int starting) {
    if (starting) calls.push_back("submenu:" + screen_row(24).substr(0, 5));
  };
  m->first_item->next->description = "second";
  m->first_item->next->submenu = sub;
  m->first_item->next->close_mode = MENU_STAYS_OPEN;
  m->highlight_procedure = [](int arriving, Menu*, MenuItem* item) {
    if (arriving) calls.push_back(std::string(item->text) + ":" + screen_row(24).substr(0, 5));
  };
  ASSERT_NE(menu_open(m), nullptr);
  // Enter runs the procedure of One, and the menu stays open. Down and Enter open the submenu of
  // Two; the first Esc ends that and the second ends the menu.
  type({ENTER, KEY_DOWN, ENTER, KEY_ESC, KEY_ESC});
  EXPECT_EQ(menu_run(m), KEY_ESC);
  // The blank cells are those read while the procedure and the submenu ran. "Two:secon" shows that
  // descriptions are drawn again after the procedure; only five cells are compared.
  const std::vector<std::string> expected = {"One:first", "procedure:     ", "Two:secon",
                                             "submenu:     "};
  EXPECT_EQ(calls, expected);
}

}  // namespace

namespace {

struct Restart {};

// The program's restart points are exceptions: a procedure that leaves by
// one does not leave the menu marked as running.
TEST_F(Menus, AProcedureLeavingByAnExceptionLetsTheMenuRunAgain) {
  Menu* m = column_menu();
  m->first_item->procedure = [] { throw Restart{}; };
  ASSERT_NE(menu_open(m), nullptr);
  type({ENTER});
  EXPECT_THROW(menu_run(m), Restart);
  // menu_run does not return normally here, so the flag has to be cleared while the exception
  // passes through it.
  EXPECT_EQ(m->running, 0);
  // The window stayed open through the exception, so the second run needs no menu_open.
  type({KEY_DOWN, ENTER});
  EXPECT_EQ(menu_run(m), 2);
}

}  // namespace

namespace {

// The procedure is a lambda without captures, so it finds the menu through this pointer.
Menu* closing_menu = nullptr;

// An item's procedure may close the menu (a "Quit" item of a menu that
// stays open): the run ends there with the code of the choice.
TEST_F(Menus, AProcedureThatClosesTheMenuEndsTheRun) {
  Menu* m = column_menu();
  closing_menu = m;
  m->first_item->close_mode = MENU_STAYS_OPEN;
  m->first_item->procedure = [] { menu_close(closing_menu); };
  ASSERT_NE(menu_open(m), nullptr);
  type({ENTER});
  // The item's value is 1, but with the window gone the run gives back the key code. The Menu
  // object itself still exists, so its result can be read afterwards.
  EXPECT_EQ(menu_run(m), ENTER);
  EXPECT_EQ(menu_window(m), nullptr);
  EXPECT_EQ(m->result, ENTER);
}

}  // namespace
