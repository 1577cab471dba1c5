/*
 * Hashes a stream on a second thread through a ring of kSlots buffers: the producer alternates
 * slot_to_fill and publish, and the hasher takes published slots in batches and frees each one
 * once it is hashed. produced_ minus consumed_ is the number of queued slots.
 */
#include "updater/pipelined_digest.h"

namespace updater {

// hasher_ is declared last, so the thread starts only after the buffers and counters exist.
PipelinedSha256::PipelinedSha256(size_t chunk_bytes)
    : chunk_bytes_(chunk_bytes), storage_(chunk_bytes * kSlots), hasher_([this] { hash_published(); }) {}

PipelinedSha256::~PipelinedSha256() {
  {
    std::lock_guard guard(lock_);
    closing_ = true;
  }
  slot_published_.notify_one();
  if (hasher_.joinable()) hasher_.join();
}

char* PipelinedSha256::slot_to_fill() {
  std::unique_lock guard(lock_);
  slot_freed_.wait(guard, [this] { return produced_ - consumed_ < kSlots; });
  // For example, produced_ 33 with kSlots 32 gives slot 1, one chunk into storage_.
  return storage_.data() + (produced_ % kSlots) * chunk_bytes_;
}

void PipelinedSha256::publish(size_t size) {
  bool wake = false;
  {
    std::lock_guard guard(lock_);
    sizes_[produced_ % kSlots] = size;
    ++produced_;
    // Fewer than kWakeBatch queued slots wait for more to arrive, or for finish_hex or the
    // destructor.
    wake = produced_ - consumed_ >= kWakeBatch;
  }
  if (wake) slot_published_.notify_one();
}

void PipelinedSha256::hash_published() {
  std::unique_lock guard(lock_);
  for (;;) {
    slot_published_.wait(guard, [this] { return produced_ - consumed_ >= kWakeBatch || closing_; });
    if (consumed_ == produced_) return;  // closing with nothing left
    // Hash every slot published so far without holding the lock.
    const size_t first = consumed_;
    const size_t last = produced_;
    // While this lock is released the producer keeps filling: slots first to last are not handed
    // out again until consumed_ passes them.
    guard.unlock();
    for (size_t slot = first; slot < last; ++slot) {
      digest_.update(storage_.data() + (slot % kSlots) * chunk_bytes_, sizes_[slot % kSlots]);
      {
        std::lock_guard freed(lock_);
        consumed_ = slot + 1;
      }
      slot_freed_.notify_one();
    }
    guard.lock();
  }
}

std::string PipelinedSha256::finish_hex() {
  {
    std::lock_guard guard(lock_);
    closing_ = true;
  }
  slot_published_.notify_one();
  if (hasher_.joinable()) hasher_.join();
  return digest_.finish_hex();
}

}  // namespace updater
