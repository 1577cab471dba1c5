// SHA-256 of a stream, computed on a thread of its own so that hashing overlaps the network
// and the disk. The producer fills fixed chunk buffers from a small ring and hands them over;
// memory is bounded by the ring whatever the stream's length.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "updater/update_signature.h"

namespace updater {

class PipelinedSha256 {
 public:
  static constexpr size_t kSlots = 32;
  // The hashing thread is woken once this many slots wait, not for every slot: one wake-up
  // per slot costs more than the hashing of a slot.
  static constexpr size_t kWakeBatch = kSlots / 2;

  explicit PipelinedSha256(size_t chunk_bytes);
  ~PipelinedSha256();
  PipelinedSha256(const PipelinedSha256&) = delete;
  PipelinedSha256& operator=(const PipelinedSha256&) = delete;

  size_t chunk_bytes() const { return chunk_bytes_; }
  // The buffer to fill next (chunk_bytes long); waits while every slot is still queued.
  char* slot_to_fill();
  // Hands the slot returned by slot_to_fill, holding `size` bytes, to the hashing thread.
  void publish(size_t size);
  // Waits until every published byte is hashed; lower-case hex. Call once.
  std::string finish_hex();

 private:
  void hash_published();

  const size_t chunk_bytes_;
  std::vector<char> storage_;
  std::array<size_t, kSlots> sizes_{};
  std::mutex lock_;
  std::condition_variable slot_freed_;
  std::condition_variable slot_published_;
  size_t produced_ = 0;  // slots published so far
  size_t consumed_ = 0;  // slots hashed so far
  bool closing_ = false;
  Sha256Stream digest_;
  std::thread hasher_;
};

}  // namespace updater
