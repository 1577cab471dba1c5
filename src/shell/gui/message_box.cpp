#include "shell/gui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <memory>
#include <mutex>
#include <semaphore>

#include "shell/code_pages.h"
#include "shell/gui/qt_text.h"
#include "shell/gui/ui_thread.h"

namespace shell {

namespace {

std::mutex script_mutex;
std::function<BoxAnswer(const BoxRequest&)> box_script;

QMessageBox::StandardButtons buttons_of(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::Ok: break;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon icon_of(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::None: return QMessageBox::NoIcon;
    case BoxIcon::Information: break;
  }
  return QMessageBox::Information;
}

// A box closed without a button press (Esc, close box) answers like its "no" button.
BoxAnswer answer_of(int result, BoxButtons buttons) {
  switch (result) {
    case QMessageBox::Ok: return BoxAnswer::Ok;
    case QMessageBox::Cancel: return BoxAnswer::Cancel;
    case QMessageBox::Yes: return BoxAnswer::Yes;
    case QMessageBox::No: return BoxAnswer::No;
    default: break;
  }
  switch (buttons) {
    case BoxButtons::YesNo: return BoxAnswer::No;
    case BoxButtons::OkCancel: return BoxAnswer::Cancel;
    case BoxButtons::Ok: break;
  }
  return BoxAnswer::Ok;
}

// The client speaks Chinese throughout; without Qt's translation files installed the
// standard buttons would read "Yes", "No" and "Cancel".
void name_buttons_in_chinese(QMessageBox& box) {
  const struct {
    QMessageBox::StandardButton button;
    const char* text;
  } names[] = {{QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"}, {QMessageBox::Yes, "是(&Y)"},
               {QMessageBox::No, "否(&N)"}};
  for (const auto& name : names) {
    if (QAbstractButton* button = box.button(name.button)) button->setText(QString::fromUtf8(name.text));
  }
}

// No owner window: the box is a top-level window of its own.
QMessageBox* make_box(const BoxRequest& request) {
  auto* box = new QMessageBox(icon_of(request.icon), from_gbk(request.caption),
                              box_text(request), buttons_of(request.buttons));
  box->setTextFormat(Qt::PlainText);
  box->setObjectName(QStringLiteral("standard_box"));
  name_buttons_in_chinese(*box);
  return box;
}

BoxAnswer show_on_ui_thread(const BoxRequest& request) {
  std::unique_ptr<QMessageBox> box(make_box(request));
  box->setWindowModality(Qt::ApplicationModal);
  return answer_of(box->exec(), request.buttons);
}

// A box that a worker asks for while a modal box of the UI thread is open waits its turn:
// shown beside it, it would take no clicks or keys until that one closed.
constexpr int kTurnPollMs = 100;

void show_in_turn(const std::function<void()>& show) {
  if (QApplication::activeModalWidget() == nullptr) {
    show();
    return;
  }
  QTimer::singleShot(kTurnPollMs, qApp, [show] { show_in_turn(show); });
}

// The UI thread shows the box without disabling any window; the worker waits for it.
BoxAnswer show_for_worker(const BoxRequest& request) {
  struct Wait {
    std::binary_semaphore closed{0};
    BoxAnswer answer = BoxAnswer::Ok;
  };
  auto wait = std::make_shared<Wait>();
  post_to_ui_thread([request, wait] {
    show_in_turn([request, wait] {
      QMessageBox* box = make_box(request);
      box->setWindowModality(Qt::NonModal);
      box->setAttribute(Qt::WA_DeleteOnClose);
      QObject::connect(box, &QMessageBox::finished, [wait, buttons = request.buttons](int result) {
        wait->answer = answer_of(result, buttons);
        wait->closed.release();
      });
      box->show();
    });
  });
  wait->closed.acquire();
  return wait->answer;
}

}  // namespace

BoxAnswer show_box(BoxRequest request) {
  if (request.caption.empty()) request.caption = text::gbk("信息：");
  std::function<BoxAnswer(const BoxRequest&)> script;
  {
    std::lock_guard lock(script_mutex);
    script = box_script;
  }
  if (script) return script(request);

  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return answer_of(-1, request.buttons);  // no windows in this process
  if (QThread::currentThread() == app->thread()) return show_on_ui_thread(request);
  return show_for_worker(request);
}

QString box_text(const BoxRequest& request) {
  return request.text_is_utf8 ? QString::fromStdString(request.text) : from_gbk(request.text);
}

void info_box(const std::string& gbk_text) {
  show_box(BoxRequest{gbk_text, {}, BoxButtons::Ok, BoxIcon::Information});
}

void set_box_script(std::function<BoxAnswer(const BoxRequest&)> script) {
  std::lock_guard lock(script_mutex);
  box_script = std::move(script);
}

}  // namespace shell
