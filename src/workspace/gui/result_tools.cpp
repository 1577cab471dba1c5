/*
 * Builds the tool row under the result boxes: a checkable highlight toggle that drives
 * ChangeMarks, copy and save buttons, and a plain-text rate label, all at fixed places on the
 * window. show_changes, clear and show_old take comparisons made elsewhere and pass them to the
 * marks and the rate label; show_changes and clear both emit changes_shown. Copying puts the after
 * box's text on the clipboard and shows a notice that goes back to the earlier status after two
 * seconds. Saving asks for a path, or takes the test override, then writes GBK bytes with CRLF
 * line breaks and remembers the folder for the next proposal.
 */
#include "workspace/gui/result_tools.h"

#include <filesystem>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>

#include "shell/code_pages.h"
#include "shell/gui/accessible_labels.h"
#include "shell/gui/message_box.h"
#include "shell/gui/qt_text.h"
#include "shell/overridable_setting.h"
#include "workspace/article_rules.h"
#include "workspace/gui/change_marks.h"
#include "workspace/result_export.h"
#include "workspace/result_save.h"

namespace workspace {

namespace {

// How long the copied notice stays before the earlier status comes back, in milliseconds.
constexpr int kCopiedNoticeMs = 2000;

// A function-local static, so the setting exists on first use; a null function means the real file
// dialog is shown.
shell::OverridableSetting<std::function<SaveChoice()>>& save_dialog_override() {
  static shell::OverridableSetting<std::function<SaveChoice()>> setting{nullptr};
  return setting;
}

// The button belongs to the window and sits at the given fixed rectangle; every tool button shares
// this style.
QPushButton* tool_button(QWidget* window, const char* name, const char* caption, QRect place) {
  auto* button = new QPushButton(QString::fromUtf8(caption), window);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(place);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral(
      "QPushButton { color: #2563EB; background: #EEF3FD; border: 1px solid #C7D7FA; border-radius: 4px; "
      "font-size: 12px; }"
      "QPushButton:checked { background: #DBEAFE; border-color: #93B4F5; }"
      "QPushButton:pressed { background: #DBEAFE; }"));
  return button;
}

// Runs the dialog modally; with_before is true only when the comparison filter was the one chosen.
SaveChoice ask_where_to_save(QWidget* parent, const QString& proposed_path) {
  const QString result_only = QStringLiteral("改写结果 (*.txt)");
  const QString both = QStringLiteral("改写前后对照 (*.txt)");
  QFileDialog dialog(parent, QStringLiteral("保存改写结果"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({result_only, both});
  // A name typed without an extension becomes a text file, and the overwrite question is
  // asked about that file.
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  // A full path here opens the dialog in that folder with the file name already filled in.
  dialog.selectFile(proposed_path);
  // Cancelling, or accepting with no file, gives an empty path, which save_result reads as
  // cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return SaveChoice{};
  return SaveChoice{dialog.selectedFiles().constFirst(), dialog.selectedNameFilter() == both};
}

}  // namespace

// The tools object is parented to the window, so it is deleted with the window, as are the buttons
// and the label.
ResultTools::ResultTools(QWidget* window, QPlainTextEdit* before, QPlainTextEdit* after, QLabel* status)
    : QObject(window), before_(before), after_(after), status_(status) {
  highlight_ = tool_button(window, "按钮_高亮", "高亮", {616, 411, 44, 20});
  highlight_->setCheckable(true);
  // Checked before the toggled connection below exists, so this first check calls no slot.
  highlight_->setChecked(true);
  highlight_->setToolTip(QStringLiteral("标出改写前后改动的词语"));
  marks_ = new ChangeMarks(before, after, this);
  copy_ = tool_button(window, "按钮_复制", "复制", {664, 411, 44, 20});
  copy_->setToolTip(QStringLiteral("复制改写结果（Ctrl+Shift+C）"));
  save_ = tool_button(window, "按钮_保存", "保存", {712, 411, 44, 20});
  save_->setToolTip(QStringLiteral("把改写结果保存为文本文件"));
  rate_ = new QLabel(window);
  rate_->setObjectName(QStringLiteral("透明标签_改写率"));
  // Plain text, so the rate caption is never read as rich text.
  rate_->setTextFormat(Qt::PlainText);
  rate_->setGeometry(758, 409, 76, 24);
  rate_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  rate_->setStyleSheet(QStringLiteral("color: #6B7280;"));

  connect(highlight_, &QPushButton::toggled, this, &ResultTools::apply_highlight);
  connect(copy_, &QPushButton::clicked, this, &ResultTools::copy_result);
  connect(save_, &QPushButton::clicked, this, &ResultTools::save_result);
  // The shortcut belongs to the window with the default window context, so Ctrl+Shift+C copies
  // whichever widget has focus.
  auto* copy_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), window);
  connect(copy_key, &QShortcut::activated, this, &ResultTools::copy_result);
}

// rate_caption gives GBK text, which is converted before it reaches the label.
void ResultTools::show_changes(const RewriteChanges& changes) {
  marks_->show(changes);
  rate_->setText(shell::from_gbk(rate_caption(changes.rate_percent)));
  emit changes_shown();
}

// Also emits changes_shown, so a comparison of older texts that is still pending is dropped here
// too.
void ResultTools::clear() {
  marks_->clear();
  rate_->clear();
  emit changes_shown();
}

// A paler rate colour while a new pass runs; the marks are told the same.
void ResultTools::show_old(bool old) {
  old_ = old;
  rate_->setStyleSheet(old ? QStringLiteral("color: #C4C9D1;") : QStringLiteral("color: #6B7280;"));
  marks_->set_old(old);
}

void ResultTools::apply_highlight() { marks_->set_drawn(highlight_->isChecked()); }

// An empty after box copies nothing and leaves the status as it is.
void ResultTools::copy_result() {
  const QString text = after_->toPlainText();
  if (text.isEmpty()) return;
  QGuiApplication::clipboard()->setText(text);
  const QString previous = status_->text();
  status_->setText(QStringLiteral("已复制改写结果"));
  shell::announce_status(status_);
  // The timer belongs to the status label, so it dies with the label; the earlier text comes back
  // only if the notice is still showing, so a newer status set within the two seconds stays.
  QTimer::singleShot(kCopiedNoticeMs, status_, [status = status_, previous] {
    if (status->text() == QStringLiteral("已复制改写结果")) status->setText(previous);
  });
}

// For example, with no save yet and a Documents path that does not exist, the proposal becomes the
// home folder plus the fixed file name.
QString ResultTools::proposed_save_path() const {
  QString folder = last_save_folder_;
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  return QDir(folder).filePath(QStringLiteral("改写结果.txt"));
}

// An empty result opens no dialog.
void ResultTools::save_result() {
  if (after_->toPlainText().isEmpty()) return;
  const std::function<SaveChoice()> answer = save_dialog_override().get();
  // The override is read on every save, so a test can set or clear it between calls.
  const SaveChoice choice = answer ? answer() : ask_where_to_save(after_->window(), proposed_save_path());
  if (choice.path.isEmpty()) return;
  // The folder is remembered as soon as a path is chosen, before the write is tried.
  last_save_folder_ = QFileInfo(choice.path).absolutePath();
  // Both boxes are turned into GBK, then given CRLF line breaks; with_before decides whether the
  // before text goes into the file.
  const std::string bytes =
      result_file_bytes(with_crlf_line_breaks(shell::to_gbk(before_->toPlainText())),
                        with_crlf_line_breaks(shell::to_gbk(after_->toPlainText())), choice.with_before);
  // The chosen name as the file system has it (UTF-16 on Windows), never through a code page
  // that may lack some of its characters.
  const shell::SaveResult saved = save_result_file(std::filesystem::path(choice.path.toStdU16String()), bytes);
  // On failure, a message box explains the outcome and the status label stays as it was.
  if (!saved.saved()) {
    shell::info_box(save_failure_message(saved.outcome));
    return;
  }
  status_->setText(QStringLiteral("已保存"));
  shell::announce_status(status_);
}

// Static: it affects every ResultTools, because the setting is shared.
void ResultTools::set_save_dialog_for_testing(std::function<SaveChoice()> answer) {
  save_dialog_override().override_for_testing(std::move(answer));
}

}  // namespace workspace
