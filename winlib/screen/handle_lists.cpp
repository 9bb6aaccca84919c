// The handle lists: singly linked lists of object pointers on the near heap,
// against which the menu and forms modules check their handles.
#include "winlib/screen/screen.h"

namespace {
struct HandleNode {
  void* object;
  HandleNode* next;
};

struct HandleList {
  HandleNode* head = nullptr;
  HandleNode* tail = nullptr;
};

// Lists 0, 2, 3 and 4 exist; 1 does not.
HandleList lists[5];

HandleList* find_list(int list) {
  if (list < 0 || list > 4 || list == 1) return nullptr;
  return &lists[list];
}
}  // namespace

int handle_list_add(int list, void* object) {
  HandleList* l = find_list(list);
  if (l == nullptr) return 0;
  if (!pc_near_alloc(sizeof(HandleNode))) {
    set_error(ERR_NEAR_MEMORY);
    return 0;
  }
  HandleNode* node = new HandleNode{object, nullptr};
  if (l->tail != nullptr) {
    l->tail->next = node;
  } else {
    l->head = node;
  }
  l->tail = node;
  return 1;
}

int handle_list_contains(int list, const void* object) {
  HandleList* l = find_list(list);
  if (l == nullptr) return 0;
  for (HandleNode* n = l->head; n != nullptr; n = n->next) {
    if (n->object == object) return 1;
  }
  return 0;
}

int handle_list_remove(int list, const void* object) {
  HandleList* l = find_list(list);
  if (l == nullptr) return 0;
  HandleNode* before = nullptr;
  for (HandleNode* n = l->head; n != nullptr; before = n, n = n->next) {
    if (n->object != object) continue;
    if (before != nullptr) {
      before->next = n->next;
    } else {
      l->head = n->next;
    }
    if (l->tail == n) l->tail = before;
    delete n;
    pc_near_free(sizeof(HandleNode));
    return 1;
  }
  return 0;
}
