// Mouse regions: rectangles of a window's content that call a procedure when
// one kind of mouse event falls into them.
#include "winlib/input/scrollbar_internal.h"

namespace {

void release_region(MouseRegion* r) {
  delete r;
  pc_near_free(sizeof(MouseRegion));
}

// Frees a released window's regions; a scroll bar's own record goes with
// them, since a bar always carries its two regions.
void release_window_regions(Window* window) {
  for (MouseRegion* r = window->regions; r != nullptr;) {
    MouseRegion* next = r->next;
    release_region(r);
    r = next;
  }
  window->regions = nullptr;
  if (window->geometry != nullptr && window->geometry->kind == KIND_BAR) {
    release_bar_record(window);
  }
}

struct Rect {
  int x1, y1, x2, y2;
};

// Corners in order; a coordinate at or beyond the content's size (but below
// the relative range) stands for the border.
Rect normalise(const Window* window, int x1, int y1, int x2, int y2) {
  Rect r{x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
  const ViewGeometry* g = window->geometry;
  auto border = [](int& v, int content) {
    if (v >= content && v < REGION_RELATIVE) v = REGION_BORDER;
  };
  border(r.x1, g->content_w);
  border(r.x2, g->content_w);
  border(r.y1, g->content_h);
  border(r.y2, g->content_h);
  return r;
}

int add_region(Window* window, Rect r, RegionProcedure procedure, int code, int value) {
  if (!pc_near_alloc(sizeof(MouseRegion))) {
    set_error(ERR_NEAR_MEMORY);
    return -1;
  }
  auto* region = new MouseRegion;
  region->x1 = static_cast<std::int16_t>(r.x1);
  region->y1 = static_cast<std::int16_t>(r.y1);
  region->x2 = static_cast<std::int16_t>(r.x2);
  region->y2 = static_cast<std::int16_t>(r.y2);
  region->code = static_cast<std::uint16_t>(code);
  region->value = static_cast<std::int16_t>(value);
  region->procedure = procedure;
  region->next = window->regions;
  window->regions = region;
  window_release_regions = release_window_regions;
  return 0;
}

// A region coordinate as a content cell. `shift` adds the origin to ordinary
// coordinates: regions meant for the borders are given in view coordinates.
int resolve(int v, int view, int origin, int content, bool shift) {
  if (v == REGION_BORDER) return content;
  if (v >= REGION_RELATIVE) return v - REGION_BORDER + view + origin;
  if (v >= 0 && shift) return v + origin;
  return v;
}

bool region_in_list(const Window* window, const MouseRegion* region) {
  for (const MouseRegion* r = window->regions; r != nullptr; r = r->next) {
    if (r == region) return true;
  }
  return false;
}

}  // namespace

int region_add(Window* window, int x1, int y1, int x2, int y2, RegionProcedure procedure,
               int code) {
  begin_operation(OP_REGION_ADD);
  if (!window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  if (procedure == nullptr) {
    set_error(ERR_NULL_PROCEDURE);
    return -1;
  }
  return add_region(window, normalise(window, x1, y1, x2, y2), procedure, code, 0);
}

int region_add(Window* window, int x1, int y1, int x2, int y2, RegionProcedure procedure, int code,
               int value) {
  if (window == nullptr) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  return add_region(window, normalise(window, x1, y1, x2, y2), procedure, code, value);
}

int region_remove(Window* window, int x1, int y1, int x2, int y2, int code) {
  if (!window_is_valid(window)) {
    set_error(ERR_NOT_WINDOW);
    return -1;
  }
  const Rect r = normalise(window, x1, y1, x2, y2);
  int removed = 0;
  for (MouseRegion** link = &window->regions; *link != nullptr;) {
    MouseRegion* region = *link;
    if (region->x1 == r.x1 && region->y1 == r.y1 && region->x2 == r.x2 && region->y2 == r.y2 &&
        (code == 0 || region->code == static_cast<std::uint16_t>(code))) {
      *link = region->next;
      release_region(region);
      ++removed;
      if (code != 0) break;
      continue;
    }
    link = &region->next;
  }
  return removed > 0 ? 0 : -1;
}

MouseRegion* region_find(InputEvent* event) {
  Window* window = event->window;
  if (window == nullptr || !window_is_valid(window)) return nullptr;
  const ViewGeometry* g = window->geometry;
  const int dx = event->col - g->origin_x;
  const int dy = event->row - g->origin_y;
  const bool outside_columns = dx < 0 || dx >= g->view_w;
  const bool outside_rows = dy < 0 || dy >= g->view_h;
  for (MouseRegion* r = window->regions; r != nullptr; r = r->next) {
    if (r->code != event->code || r->busy) continue;
    const int x1 = resolve(r->x1, g->view_w, g->origin_x, g->content_w, outside_rows);
    const int x2 = resolve(r->x2, g->view_w, g->origin_x, g->content_w, outside_rows);
    const int y1 = resolve(r->y1, g->view_h, g->origin_y, g->content_h, outside_columns);
    const int y2 = resolve(r->y2, g->view_h, g->origin_y, g->content_h, outside_columns);
    if (x1 <= event->col && event->col <= x2 && y1 <= event->row && event->row <= y2) {
      event->region_value = r->value;
      return r;
    }
  }
  return nullptr;
}

int region_dispatch(InputEvent* event) {
  MouseRegion* region = region_find(event);
  if (region == nullptr || region->procedure == nullptr || region->busy) return 0;
  Window* window = event->window;
  if (!within_scope(window)) return 0;
  // The busy mark is taken off also when the procedure leaves by an
  // exception (a restart point). The procedure may have closed its window or
  // removed its region: touch nothing that may be gone.
  struct ClearBusy {
    Window* window;
    MouseRegion* region;
    std::uint16_t busy;
    RegionProcedure procedure;
    ~ClearBusy() {
      if (!window_is_valid(window)) return;
      if (region_in_list(window, region) && region->busy == busy &&
          region->procedure == procedure) {
        --region->busy;
      }
    }
  } clear{window, region, ++region->busy, region->procedure};
  clear.procedure(event);
  return 1;
}
