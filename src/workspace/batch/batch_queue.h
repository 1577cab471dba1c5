// The batch's queue on disk: every file with its state, and every part of its text with the
// result once received, in a SQLite file of its own ("batch.sqlite" beside the history).
// Each change reaches the disk before the call returns (WAL, synchronous FULL), so a crash,
// a power cut or a killed program loses no result that was stored, and the next run sends
// only the parts that have none.
//
// A queue is used from one thread at a time; another thread or process opens its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "workspace/batch/text_file_format.h"
#include "workspace/sqlite_database.h"

namespace workspace::batch {

enum class FileState { Waiting = 0, Working = 1, Done = 2, Failed = 3, Skipped = 4 };

// True for the states that still need requests or an output.
inline bool unfinished(FileState state) { return state == FileState::Waiting || state == FileState::Working; }

struct QueuedFile {
  long long id = 0;             // set by the queue
  std::string account;          // GBK
  std::string source;           // the path as UTF-8 (std::filesystem::path::u8string)
  std::string output_folder;    // UTF-8; empty: beside the source
  std::string output;           // UTF-8; the output decided on at the file's start
  TextFileFormat format;
  int mode = 0;                 // set when the file's first request is made
  long chars = 0;               // of the article as sent (GBK, CR LF)
  int part_count = 0;
  int parts_done = 0;           // parts with a stored result (read, not written)
  FileState state = FileState::Waiting;
  std::string message;          // UTF-8 (it may list characters GBK lacks): why it failed or was skipped
  int rate_percent = 0;
  long long history_time_ms = 0;  // the time of its history entry, noted before the entry is added
  // Of the parts still without a result (read, not written):
  long requests_left = 0;
  long chars_left = 0;
  long points_left = 0;  // 1 point per started 100 characters of each request
};

struct QueuedPart {
  std::string text;                   // GBK, CR LF
  std::optional<std::string> result;  // GBK, once received
  int sends = 0;                      // requests made for it, counted before each one
};

class BatchQueue {
 public:
  explicit BatchQueue(std::string path);

  // Opens (making folders and file) on first use; a file SQLite cannot use is moved aside
  // and a fresh one started. Every call opens when needed; nothing throws.
  bool open();

  // The file and its parts in one transaction; the new id, or 0 on failure. A file that
  // failed before it was queued (unreadable, empty, characters GBK lacks) has no parts.
  long long add(const QueuedFile& file, const std::vector<std::string>& parts);
  // Many files in one transaction (one wait for the disk); their ids, or none on failure.
  std::vector<long long> add_all(const std::vector<std::pair<QueuedFile, std::vector<std::string>>>& files);
  // In the order added.
  std::vector<QueuedFile> files(const std::string& account);
  std::optional<QueuedFile> file(long long id);
  std::vector<QueuedPart> parts(long long file_id);
  // Files of the account still waiting or half done.
  int unfinished_count(const std::string& account);

  // The file's output and mode, decided before its first request; the file is then Working.
  bool start_file(long long file_id, const std::string& output, int mode);
  // Counted before the request for the part goes out.
  bool mark_sending(long long file_id, int part);
  bool store_result(long long file_id, int part, const std::string& result);
  // Noted before the history entry goes in, so a run that ended between the two finds the
  // entry instead of adding it again.
  bool note_history_time(long long file_id, long long time_ms);
  bool finish_file(long long file_id, FileState state, const std::string& message, int rate_percent);
  // Back to Waiting, for a file that failed and is tried again (its stored results stay).
  bool retry_file(long long file_id);

  bool remove(long long file_id);
  // Done, failed and skipped files of the account.
  bool clear_finished(const std::string& account);

  const std::string& path() const { return db_.path(); }

 private:
  SqliteDatabase db_;
};

// "$data/batch.sqlite", or the test's file.
std::string batch_queue_path();
void override_batch_queue_path_for_testing(const std::string& path);

}  // namespace workspace::batch
