// Push buttons: creation, drawing, the press and activation, width and
// alignment.
#include <cstring>

#include "winlib/controls/items_internal.h"

namespace {

// Either side counts. A shadow always costs one column and one row of the item's size.
bool has_shadow(const ControlItem* item) {
  return item->flags & (BUTTON_SHADOW_LEFT | BUTTON_SHADOW_RIGHT);
}

// Line n of a label whose lines are joined by line feeds.
const char* label_line(const char* label, int n, int* length) {
  const char* p = label != nullptr ? label : "";
  while (n-- > 0) {
    const char* feed = std::strchr(p, '\n');
    if (feed == nullptr) {
      *length = 0;
      return "";
    }
    p = feed + 1;
  }
  const char* feed = std::strchr(p, '\n');
  *length = feed != nullptr ? static_cast<int>(feed - p) : static_cast<int>(std::strlen(p));
  return p;
}

// Counts line feeds plus one, so a null or empty label still has one line and a trailing feed adds
// an empty one.
int label_line_count(const char* label) {
  int n = 1;
  for (const char* p = label != nullptr ? label : ""; *p != '\0'; ++p) n += *p == '\n';
  return n;
}

// Stored flags: the defaults for the mouse and tracking, without 1000h and
// 8000h.
std::uint16_t button_flags(int flags) {
  if (flags == 0) flags = BUTTON_DEFAULT_FLAGS;
  // Any single bit of this group set by the caller keeps the defaults out. Which default is added
  // depends on whether the button has a shadow.
  if ((flags & 0x37) == 0) {
    flags |= (flags & (BUTTON_SHADOW_LEFT | BUTTON_SHADOW_RIGHT)) ? 0x21 : 0x11;
  }
  return static_cast<std::uint16_t>(flags & ~0x9000);
}

// The callback decides what is posted: -1 posts nothing, anything else is cut to 16 bits, so -2
// becomes FFFEh. Without a callback the item's key is posted. The item is not touched after the
// callback, which may have closed its window.
void click(ControlItem* item, InputEvent* event) {
  if (item->callback != nullptr) {
    const int result = item_call_back(item, event, item->key);
    if (result != -1) item_post(result & 0xFFFF);
    return;
  }
  item_post(item->key);
}

void press(ControlItem* item, int code, InputEvent* event) {
  if (item_press_counts(item, code, true)) click(item, event);
}

}  // namespace

// The item's rectangle covers face, frame and shadow, and its size stays the same when pressed;
// only the face shifts inside it. The shadow goes first, then the frame, then the label.
void button_draw(ControlItem* item) {
  Window* w = item->window;
  const int x0 = item->column, y0 = item->row;
  const int width = item->width, height = item->height;
  const bool shadow = has_shadow(item);
  const bool left = item->flags & BUTTON_SHADOW_LEFT;
  const bool frame = item->flags & BUTTON_FRAME;
  const std::uint8_t bg_ch = static_cast<std::uint8_t>(item->glyphs[GLYPH_BACKGROUND]);
  const std::uint8_t bg_attr = item->attributes[BATTR_BACKGROUND];
  const std::uint8_t shadow_attr = item->attributes[BATTR_SHADOW];
  // Paired with the call at the end, so there must be no early return in between.
  hook_pointer_guard(1);

  int face_x = x0;
  const int face_w = shadow ? width - 1 : width;
  const int face_h = shadow ? height - 1 : height;
  if (shadow) {
    const int shadow_col = left ? x0 : x0 + width - 1;
    const int away_col = left ? x0 + width - 1 : x0;
    const int bottom = y0 + height - 1;
    // With x0 10, width 7 and a right shadow, the raised face covers columns 10 to 15 and the
    // shadow column 16. Pressed, the face moves to 11 to 16, over the shadow, and column 10 and
    // the bottom row get the background.
    if (!item->pressed) {
      window_put_cell(w, shadow_col, y0, static_cast<std::uint8_t>(item->glyphs[GLYPH_SHADOW_TOP]),
                      shadow_attr);
      // A button of one text row without a frame is two rows high, so this loop has nothing to do
      // and only the top glyph is drawn.
      for (int y = y0 + 1; y < bottom; ++y) {
        window_put_cell(w, shadow_col, y,
                        static_cast<std::uint8_t>(item->glyphs[GLYPH_SHADOW_SIDE]), shadow_attr);
      }
      for (int x = x0; x < x0 + width; ++x) {
        if (x == away_col) {
          window_put_cell(w, x, bottom, bg_ch, bg_attr);
        } else {
          window_put_cell(w, x, bottom,
                          static_cast<std::uint8_t>(item->glyphs[GLYPH_SHADOW_BOTTOM]),
                          shadow_attr);
        }
      }
      face_x = left ? x0 + 1 : x0;
    } else {
      for (int x = x0; x < x0 + width; ++x) window_put_cell(w, x, bottom, bg_ch, bg_attr);
      for (int y = y0; y < bottom; ++y) window_put_cell(w, away_col, y, bg_ch, bg_attr);
      face_x = left ? x0 : x0 + 1;
    }
  }

  std::uint8_t attr = item->attributes[BATTR_NORMAL];
  // Disabled wins over focus and press, and a disabled button does not mark its hotkey either.
  if (item->disabled) {
    attr = item->attributes[BATTR_DISABLED];
  } else if (item->focused && item->pressed) {
    attr = item->attributes[BATTR_FOCUSED_PRESSED];
  } else if (item->focused) {
    attr = item->attributes[BATTR_FOCUSED];
  } else if (item->pressed) {
    attr = item->attributes[BATTR_PRESSED];
  }

  int text_x = face_x, text_y = y0;
  if (frame) {
    ViewGeometry* g = w->geometry;
    const std::uint8_t saved = g->attr;
    // The box is drawn with the window's current attribute, so it is swapped for this one call and
    // put back.
    g->attr = item->attributes[BATTR_FRAME_WINDOW];
    const int style = item->focused ? item->style_focused_or_mark : item->style_or_group;
    window_draw_box(w, style * 256, face_x, y0, face_x + face_w - 1, y0 + face_h - 1);
    g->attr = saved;
    ++text_x;
    ++text_y;
  }
  // The cells left for text: a width of 10 with frame and shadow leaves 7. A label of 4 is then
  // centred with 1 blank on the left and 2 on the right.
  const int space = width - (frame ? 2 : 0) - (shadow ? 1 : 0);
  const int lines = label_line_count(item->label);
  for (int n = 0; n < lines; ++n) {
    int length = 0;
    const char* line = label_line(item->label, n, &length);
    // A longer line loses its end. This also keeps the padding below from going negative.
    if (length > space) length = space;
    int pad_left = 0;
    if (item->flags & BUTTON_ALIGN_LEFT) {
      pad_left = 0;
    } else if (item->flags & BUTTON_ALIGN_RIGHT) {
      pad_left = space - length;
    } else {
      pad_left = (space - length) / 2;
    }
    const int y = text_y + n;
    // Blanks are written too, so nothing of an earlier, differently placed face remains in the
    // row.
    for (int x = 0; x < space; ++x) {
      const int i = x - pad_left;
      const auto ch = static_cast<std::uint8_t>(i >= 0 && i < length ? line[i] : ' ');
      std::uint8_t a = attr;
      if (!item->disabled && n == item->hotkey_line && i >= item->hotkey_start &&
          i < item->hotkey_end && i < length) {
        a = item->attributes[BATTR_HOTKEY];
      }
      window_put_cell(w, text_x + x, y, ch, a);
    }
  }
  hook_pointer_guard(0);
}

int button_handler(ControlItem* item, int message, InputEvent* event) {
  switch (message) {
    case MSG_ERASE:
    case MSG_BEFORE_MOVE:
    case MSG_DELETE:
    case MSG_DRAW:
      return item_common_message(item, message);
    case MSG_ACTIVATE:
      if (!item->disabled) click(item, event);
      // The callback may have closed the item's window.
      if (item_is_valid(item)) item->pressed = 0;
      return 0;
    case MOUSE_LEFT_PRESS:
    case MOUSE_RIGHT_PRESS:
    case MOUSE_MIDDLE_PRESS:
      press(item, message, event);
      return 0;
    default:
      return 0;  // E100h, E106h, E108h
  }
}

// Column and row name the first label cell; frame and shadow are placed around it. The size must
// be known before the item is created, so the label is measured first and handed over once the
// item exists.
ControlItem* button_add(Window* window, const char* label, int column, int row, int key,
                        int flags) {
  begin_operation(OP_BUTTON_ADD);
  if (!window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return nullptr;
  }
  int text_width = 0, lines = 1;
  // The size first: a throwaway record keeps the label's measure.
  ControlItem measure{};
  if (!item_keep_label(&measure, label, &text_width, &lines)) {
    set_error(ERR_NEAR_MEMORY);
    return nullptr;
  }
  // Only the near memory count is given back here; the string lives on and is charged again after
  // the item has been created.
  pc_near_free(std::strlen(measure.label) + 1);
  const std::uint16_t stored = button_flags(flags);
  int width = text_width, height = lines;
  if (stored & (BUTTON_SHADOW_LEFT | BUTTON_SHADOW_RIGHT)) {
    ++width;
    ++height;
  }
  if (stored & BUTTON_FRAME) {
    width += 2;
    height += 2;
    --column;
    --row;
  }
  // For a label 4 wide at 10,5 with frame and left shadow, the item starts at 8,4 and is 7 by 4.
  // Drawing adds the two columns and one row again.
  if (stored & BUTTON_SHADOW_LEFT) --column;
  ControlItem* item = item_create(window, ITEM_BUTTON, column, row, width, height, button_handler);
  if (item == nullptr) {
    delete[] measure.label;
    return nullptr;
  }
  if (!pc_near_alloc(std::strlen(measure.label) + 1)) {
    // The item does not own the label yet, so the string is deleted separately from it.
    delete[] measure.label;
    item_free(item);
    set_error(ERR_NEAR_MEMORY);
    return nullptr;
  }
  // From here on the item owns the string.
  item->label = measure.label;
  item->hotkey_start = measure.hotkey_start;
  item->hotkey_end = measure.hotkey_end;
  item->hotkey_line = measure.hotkey_line;
  item->flags = stored;
  item->attributes[BATTR_NORMAL] = static_cast<std::uint8_t>(setting(SET_BUTTON_ATTR));
  item->attributes[BATTR_PRESSED] = static_cast<std::uint8_t>(setting(SET_BUTTON_PRESSED_ATTR));
  item->attributes[BATTR_FOCUSED] = static_cast<std::uint8_t>(setting(SET_BUTTON_FOCUS_ATTR));
  item->attributes[BATTR_FOCUSED_PRESSED] =
      static_cast<std::uint8_t>(setting(SET_BUTTON_FOCUS_PRESSED_ATTR));
  item->attributes[BATTR_HOTKEY] = static_cast<std::uint8_t>(setting(SET_BUTTON_HOTKEY_ATTR));
  // A setting of -1 means that the shadow takes the window's own attribute.
  item->attributes[BATTR_SHADOW] = static_cast<std::uint8_t>(setting(SET_BUTTON_SHADOW_ATTR) == -1
                                                                 ? window->geometry->attr
                                                                 : setting(SET_BUTTON_SHADOW_ATTR));
  item->attributes[BATTR_FRAME_WINDOW] = static_cast<std::uint8_t>(setting(SET_BUTTON_ATTR));
  item->attributes[BATTR_DISABLED] = static_cast<std::uint8_t>(setting(SET_DISABLED_ATTR));
  item->glyphs[GLYPH_SHADOW_TOP] = 220;
  item->glyphs[GLYPH_SHADOW_SIDE] = 219;
  item->glyphs[GLYPH_SHADOW_BOTTOM] = 223;
  item->style_or_group = 0;
  item->style_focused_or_mark = 0;
  // Must come before the first draw, which overwrites these cells.
  item_save_background(item);
  item->key = static_cast<std::uint16_t>(key);
  item->draw = button_draw;
  button_draw(item);
  item_add_regions(item);
  return item;
}

// The width counts label cells, as in button_add: 10 with frame and shadow makes an item of 13.
// Zero or less keeps the width, and an alignment of -1 keeps the alignment. The left edge stays,
// so the button grows or shrinks on the right.
int button_set_width(ControlItem* item, int width, int alignment) {
  begin_operation(OP_BUTTON_SET_WIDTH);
  if (!item_is_valid(item)) {
    set_error(ERR_NOT_ITEM);
    return -1;
  }
  if (width > 0) {
    if (has_shadow(item)) ++width;
    if (item->flags & BUTTON_FRAME) width += 2;
    // Erasing and removing the regions must happen while the old width is still set; otherwise a
    // narrower button would leave cells behind.
    item_erase(item);
    item_remove_regions(item);
    item->width = static_cast<std::int16_t>(width);
    item_add_regions(item);
  }
  if (alignment != -1) {
    // Both bits are cleared first, so any value other than start or end centres the label.
    item->flags &= static_cast<std::uint16_t>(~(BUTTON_ALIGN_LEFT | BUTTON_ALIGN_RIGHT));
    if (alignment == ALIGN_START) item->flags |= BUTTON_ALIGN_LEFT;
    if (alignment == ALIGN_END) item->flags |= BUTTON_ALIGN_RIGHT;
  }
  item_send(item, MSG_DRAW, nullptr);
  return 0;
}
