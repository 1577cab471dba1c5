#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "shell/per_thread.h"

namespace shell::per_thread_slots {

struct Slot {
  DWORD index;
  void (*destroy)(void*);
};

namespace {

// A slot's value in one thread: the object and how to destroy it, since the callback that
// runs at thread end is given the value alone.
struct Held {
  void (*destroy)(void*);
  void* object;
};

void WINAPI release(void* value) {
  if (value == nullptr) return;
  const Held* held = static_cast<const Held*>(value);
  held->destroy(held->object);
  delete held;
}

}  // namespace

// Slots live as long as the process: one per kind of value.
const Slot* make(void (*destroy)(void*)) { return new Slot{FlsAlloc(&release), destroy}; }

void* get(const Slot* slot) {
  const Held* held = static_cast<const Held*>(FlsGetValue(slot->index));
  return held == nullptr ? nullptr : held->object;
}

void set(const Slot* slot, void* value) { FlsSetValue(slot->index, new Held{slot->destroy, value}); }

}  // namespace shell::per_thread_slots
