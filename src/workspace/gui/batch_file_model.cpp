/*
 * Serves the batch file list to a Qt table view from a vector of queued files, plus a map from
 * file id to row so that a run's reports touch only one row. reset_files replaces every row and
 * rebuilds that map. update_file replaces the row of a known id or appends a new one.
 * set_current_part records a part number per id, which data() passes to the state caption until
 * update_file sees the file leave the Working state.
 */
#include "workspace/gui/batch_file_model.h"

#include "workspace/batch/batch_run.h"
#include "workspace/batch/file_preparation.h"

namespace workspace {
namespace {

// Reduces a stored path to its last component and turns it into UTF-8 text; an empty stored path
// gives an empty string instead of a parsed path.
QString file_name(const std::string& stored) {
  if (stored.empty()) return {};
  const std::string name = batch::stored_path(batch::path_from_stored(stored).filename());
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

int BatchFileModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(files_.size());
}

int BatchFileModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BatchFileModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(files_.size())) return {};
  const batch::QueuedFile& file = files_[static_cast<std::size_t>(index.row())];
  // The Name tooltip shows the whole stored source path, while the cell shows only the file name.
  if (role == Qt::ToolTipRole && index.column() == Name) return utf8(file.source);
  if (role == Qt::ToolTipRole && index.column() == State) return data(index, Qt::DisplayRole);
  if (role == Qt::TextAlignmentRole && (index.column() == Chars || index.column() == Parts))
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case Name: return file_name(file.source);
    // Chars and Parts stay blank while part_count is 0, so a file that was never split shows
    // nothing rather than 0.
    case Chars: return file.part_count > 0 ? QVariant(static_cast<qlonglong>(file.chars)) : QVariant();
    case Parts: return file.part_count > 0 ? QVariant(file.part_count) : QVariant();
    case State: {
      // A file with no recorded part gets 0 as its current part.
      const auto current = current_part_.find(file.id);
      return utf8(batch::state_caption(file, current == current_part_.end() ? 0 : current->second));
    }
    case Output: {
      if (!file.output.empty()) return file_name(file.output);
      // With no output yet, an unfinished file shows the name its output is planned to get from
      // its source and output folder; a finished file with no output shows nothing.
      if (!batch::unfinished(file.state)) return {};
      const std::filesystem::path planned = batch::output_path(batch::path_from_stored(file.source),
                                                               batch::path_from_stored(file.output_folder));
      return file_name(batch::stored_path(planned));
    }
    default: return {};
  }
}

QVariant BatchFileModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Name: return QStringLiteral("文件");
    case Chars: return QStringLiteral("字数");
    case Parts: return QStringLiteral("段数");
    case State: return QStringLiteral("状态");
    case Output: return QStringLiteral("输出文件");
    default: return {};
  }
}

void BatchFileModel::reset_files(std::vector<batch::QueuedFile> files) {
  beginResetModel();
  files_ = std::move(files);
  row_of_.clear();
  // The id-to-row map is rebuilt from scratch because every row may have moved; if two files share
  // an id, the later row wins.
  for (std::size_t i = 0; i < files_.size(); ++i) row_of_[files_[i].id] = static_cast<int>(i);
  endResetModel();
}

void BatchFileModel::update_file(const batch::QueuedFile& file) {
  const auto found = row_of_.find(file.id);
  // An id not seen before becomes a new last row, announced through the insert calls so the view
  // keeps its selection and scroll position.
  if (found == row_of_.end()) {
    const int row = static_cast<int>(files_.size());
    beginInsertRows({}, row, row);
    files_.push_back(file);
    row_of_[file.id] = row;
    endInsertRows();
    return;
  }
  files_[static_cast<std::size_t>(found->second)] = file;
  // The recorded part is dropped once the file is no longer Working, so a later run starts without
  // a stale part number.
  if (file.state != batch::FileState::Working) current_part_.erase(file.id);
  emit dataChanged(index(found->second, 0), index(found->second, ColumnCount - 1));
}

void BatchFileModel::set_current_part(long long id, int part) {
  // The part is kept even for an id with no row yet, so a row that update_file appends later still
  // shows it.
  current_part_[id] = part;
  const auto found = row_of_.find(id);
  if (found == row_of_.end()) return;
  batch::QueuedFile& file = files_[static_cast<std::size_t>(found->second)];
  // The row is marked Working at once so its caption reflects the part before the file's own
  // report arrives; only the State cell is repainted.
  file.state = batch::FileState::Working;
  emit dataChanged(index(found->second, State), index(found->second, State));
}

long long BatchFileModel::id_at(int row) const {
  // Returns 0 for a row outside the list.
  return row >= 0 && row < static_cast<int>(files_.size()) ? files_[static_cast<std::size_t>(row)].id : 0;
}

}  // namespace workspace
