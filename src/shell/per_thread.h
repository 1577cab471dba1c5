// One value of T for each thread, made on its first use there and destroyed when the thread
// ends. MinGW's emulated thread_local releases an object's storage before its destructor runs
// at thread end, so a thread_local with a destructor that touches its memory crashes there;
// on Windows the value lives in a fibre-local slot, whose callback runs at thread end.
#pragma once

namespace shell {

namespace per_thread_slots {
// A slot whose value in each thread is destroyed by `destroy` when that thread ends
// (Windows only; per_thread_win.cpp).
struct Slot;
const Slot* make(void (*destroy)(void*));
void* get(const Slot* slot);
void set(const Slot* slot, void* value);
}  // namespace per_thread_slots

template <typename T>
T& per_thread() {
#ifdef _WIN32
  static const per_thread_slots::Slot* const slot = per_thread_slots::make([](void* value) { delete static_cast<T*>(value); });
  void* value = per_thread_slots::get(slot);
  if (value == nullptr) {
    value = new T();
    per_thread_slots::set(slot, value);
  }
  return *static_cast<T*>(value);
#else
  thread_local T value;
  return value;
#endif
}

}  // namespace shell
