// The batch window's file list as a table model: one row per queued file (name, characters,
// parts, state, output name), read from the queue's rows and changed row by row as the run
// reports, so a list of thousands of files costs the view only the rows it shows.
#pragma once

#include <QAbstractTableModel>
#include <unordered_map>
#include <vector>

#include "workspace/batch/batch_queue.h"

namespace workspace {

class BatchFileModel : public QAbstractTableModel {
 public:
  enum Column { Name, Chars, Parts, State, Output, ColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The whole list, as the queue has it now.
  void reset_files(std::vector<batch::QueuedFile> files);
  // One file's row as it is now (a new id is appended).
  void update_file(const batch::QueuedFile& file);
  // The part being sent of a file in work (1-based), for its state caption.
  void set_current_part(long long id, int part);

  const std::vector<batch::QueuedFile>& files() const { return files_; }
  long long id_at(int row) const;

 private:
  std::vector<batch::QueuedFile> files_;
  std::unordered_map<long long, int> row_of_;
  std::unordered_map<long long, int> current_part_;
};

}  // namespace workspace
