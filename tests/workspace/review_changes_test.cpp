// Reviewing a rewrite change by change, in the real window against a private reference
// service: both boxes marked with a tooltip for the other side, a change put back (and
// undone), every change of names and figures put back, the comparison after a hand edit,
// sentences rewritten again, protected words, and the history window's marks.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>
#include <memory>

#include "shell/code_pages.h"
#include "shell/gui/application.h"
#include "shell/gui/qt_text.h"
#include "shell/gui/return_path.h"
#include "signed_in_session.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/reference_service.h"
#include "support/temp_folder.h"
#include "web/service_api.h"
#include "workspace/draft_store.h"
#include "workspace/gui/history_service.h"
#include "workspace/gui/history_window.h"
#include "workspace/gui/review_tools.h"
#include "workspace/gui/workspace_window.h"
#include "workspace/history_store.h"
#include "workspace/protected_words_store.h"

using testsupport::control;
using workspace::WorkspaceWindow;

namespace {

// This is the upper bound, in milliseconds, on waits for the reference service's replies and for
// background history writes.
constexpr int kWaitMs = 20000;

// These helpers look each control up on every call, so tests hold no stale pointers between steps.
// The status label is where rewrite and protected-word messages appear.
QString status_of(QWidget* window) { return control<QLabel>(window, "透明标签4")->text(); }
QPlainTextEdit* before_box(QWidget* window) { return control<QPlainTextEdit>(window, "超级编辑框2"); }
QPlainTextEdit* after_box(QWidget* window) { return control<QPlainTextEdit>(window, "超级编辑框3"); }
QString rate_of(QWidget* window) { return control<QLabel>(window, "透明标签_改写率")->text(); }

// The texts under a box's marks, in order; `underlined`: only the partner's strong mark.
QStringList marked(const QPlainTextEdit* box, bool underlined = false) {
  QStringList texts;
  for (const QTextEdit::ExtraSelection& mark : box->extraSelections()) {
    // The partner highlight is the only underlined mark. Skipping non-underlined marks leaves just
    // the side matched to the hovered change.
    if (underlined && !mark.format.fontUnderline()) continue;
    texts.append(mark.cursor.selectedText());
  }
  return texts;
}

// A point on the `occurrence`-th character of `word` in the box (viewport coordinates).
QPoint point_on(QPlainTextEdit* box, const QString& word) {
  // indexOf finds only the first occurrence. qFatal ends the whole run rather than one case, so
  // callers must pass words that are in the box. The point is 3 pixels right of the character's
  // left edge at mid-height, so it lies on that character.
  const int at = static_cast<int>(box->toPlainText().indexOf(word));
  if (at < 0) qFatal("not in the box: %s", qPrintable(word));
  QTextCursor cursor(box->document());
  cursor.setPosition(at);
  const QRect place = box->cursorRect(cursor);
  return {place.left() + 3, place.center().y()};
}

// Hovers the box at the word as the tooltip timer would; the tooltip's text.
QString hover(QPlainTextEdit* box, const QString& word) {
  const QPoint point = point_on(box, word);
  // Hiding the last tooltip and waiting for it to go makes the visibility read below reflect this
  // hover only. Without that, a tip left from the previous hover would be taken for this one's.
  QToolTip::hideText();
  if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) qWarning("the last tooltip stays");
  // The help event carries the viewport position and its global equivalent. Sending it directly
  // stands in for the tooltip delay, so the result is known as soon as sendEvent returns.
  QHelpEvent help(QEvent::ToolTip, point, box->viewport()->mapToGlobal(point));
  QApplication::sendEvent(box->viewport(), &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Opens the box's context menu at the word (no waiting: the menu pops up) and triggers the
// action whose caption starts with `caption`; false when it is missing or disabled.
bool choose_from_menu(QPlainTextEdit* box, const QString& word, const QString& caption) {
  // Emitting the signal runs the window's handler at once. An empty word uses (4,4), near the
  // viewport's top-left, for menu items that need no particular change. The menu is then found as
  // a visible top-level widget named "review_menu".
  emit box->customContextMenuRequested(word.isEmpty() ? QPoint(4, 4) : point_on(box, word));
  QMenu* menu = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QStringLiteral("review_menu") && widget->isVisible()) menu = qobject_cast<QMenu*>(widget);
  }
  if (menu == nullptr) return false;
  bool done = false;
  for (QAction* action : menu->actions()) {
    // The menu is closed before the action fires, so a dialog the action opens does not compete
    // with an open menu. `done` makes only the first enabled action with a matching caption fire.
    if (!done && action->text().startsWith(caption) && action->isEnabled()) {
      menu->close();
      action->trigger();
      done = true;
    }
  }
  // The menu is closed on a miss too, so it cannot be found again by the next call.
  if (!done) menu->close();
  return done;
}

void select_text(QPlainTextEdit* box, const QString& text) {
  const int at = static_cast<int>(box->toPlainText().indexOf(text));
  if (at < 0) qFatal("not in the box: %s", qPrintable(text));
  QTextCursor cursor(box->document());
  cursor.setPosition(at);
  // KeepAnchor extends the selection from `at` across the text's length. Setting it as the box's
  // cursor means typed keys replace exactly that text.
  cursor.setPosition(at + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
  box->setTextCursor(cursor);
}

// Returns the visible top-level widget with that object name, or nullptr when there is none or the
// cast to T fails.
template <typename T>
T* top_level(const char* name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QString::fromUtf8(name) && widget->isVisible()) return qobject_cast<T*>(widget);
  }
  return nullptr;
}

}  // namespace

// The reference service and the message-box recorder are set up once for all tests. Each test gets
// a fresh temp folder and fresh store paths from init(), and cleanup() deletes every top-level
// widget it opened.
class ReviewChangesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::ReferenceService> svc_;
  // init() replaces this for each test, so the previous test's files go with the old TempFolder.
  std::unique_ptr<testsupport::TempFolder> folder_;
  // This collects the texts of message boxes the window raises, which the tests read through
  // texts(). It is cleared in init() and before checks that expect new boxes.
  testsupport::BoxRecorder boxes_;

  // Signs in as the VIP account against the reference service, and sets the account name the
  // window uses for per-account data such as protected words.
  std::unique_ptr<WorkspaceWindow> open_vip_window() {
    auto window = std::make_unique<WorkspaceWindow>(
        workspace_test::new_signed_in_session(*svc_, testsupport::kVipUser, testsupport::kVipPassword));
    window->set_user_name(testsupport::kVipUser);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
    return window;
  }

  // Chooses the mode, sets the article and clicks rewrite. Button 1 is hidden while a rewrite is
  // busy, so waiting until it is visible and enabled again is how the test knows the reply
  // arrived.
  void rewrite(QWidget* window, const QString& article, int mode = 0) {
    control<QComboBox>(window, "组合框1")->setCurrentIndex(mode);
    control<QPlainTextEdit>(window, "超级编辑框1")->setPlainText(article);
    QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(window, "按钮1")->isVisible() &&
                                 control<QPushButton>(window, "按钮1")->isEnabled(),
                             kWaitMs);
  }

  // The entries the history holds for the VIP account, once every pending write is done.
  std::vector<workspace::HistoryEntry> history_entries(QWidget* window) {
    // after_pending calls back once the queued history writes for this window are done. Only then
    // does a separate HistoryStore on the same file see the entry. An empty filter with a limit of
    // 50 lists every entry these tests create.
    bool done = false;
    workspace::HistoryService::instance().after_pending(shell::ReturnPath(window), [&] { done = true; });
    if (!QTest::qWaitFor([&] { return done; }, kWaitMs)) qWarning("history writes still pending");
    workspace::HistoryStore store(folder_->file("history.sqlite"));
    return store.list(testsupport::kVipUser, "", 50);
  }

 private slots:
  // The origin override routes every service request to the local reference service. The recorder
  // is installed before any window exists.
  void initTestCase() {
    shell::apply_application_look();
    svc_ = std::make_unique<testsupport::ReferenceService>();
    web::service::override_origin_for_testing(svc_->origin());
    boxes_.install();
  }

  // Clearing faults and topping the VIP account up to 100000 points keeps one test's state from
  // leaking into the next. The store paths are overridden before any window opens, so new windows
  // use the fresh folder.
  void init() {
    boxes_.clear();
    svc_->clear_faults();
    svc_->set_points(testsupport::kVipUser, 100000);
    folder_ = std::make_unique<testsupport::TempFolder>("review-changes");
    workspace::override_draft_store_path_for_testing(folder_->file("drafts.sqlite"));
    workspace::override_history_store_path_for_testing(folder_->file("history.sqlite"));
    workspace::override_protected_words_path_for_testing(folder_->file("protected_words.sqlite"));
  }

  void cleanup() {
    // Deleting one window may take others with it (its dialog); Qt keeps its tooltip.
    QToolTip::hideText();
    // Top-level widgets are collected as QPointers before any deletion. When deleting one also
    // deletes another, that QPointer turns null, and deleting null does nothing. The tooltip label
    // is left alone because Qt owns it.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() != QStringLiteral("qtooltip_label")) windows.append(widget);
    }
    for (const QPointer<QWidget>& widget : windows) delete widget.data();
  }

  // The reference service turns 今天, 天气 and 非常 into 今日, 气候 and 十分. The before box marks three
  // separate words, while the after box shows the adjacent replacements as the single mark 今日气候十分.
  void bothBoxesAreMarkedAndAHoveredChangeShowsItsOtherSide() {
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("今天天气非常好，我们一起去公园散步。"));
    QCOMPARE(after_box(window.get())->toPlainText(), QStringLiteral("今日气候十分好，我们一起去公园散步。"));
    QCOMPARE(marked(before_box(window.get())), (QStringList{QStringLiteral("今天"), QStringLiteral("天气"),
                                                           QStringLiteral("非常")}));
    QCOMPARE(marked(after_box(window.get())), QStringList{QStringLiteral("今日气候十分")});
    QVERIFY(window->grab().save(QStringLiteral(SCREENSHOT_DIR "/review-marks.png")));

    const struct {
      bool over_after;
      const char* word;
      const char* tooltip;
      const char* partner;
    } hovers[] = {
        {true, "气候", "原文：天气", "天气"},
        {false, "非常", "改为：十分", "十分"},
        {true, "今日", "原文：今天", "今天"},
    };
    // Hovering a change over the after box shows "原文：" and its before text; over the before box it
    // shows "改为：" and its after text. The matching text in the other box gets the underlined
    // partner mark.
    for (const auto& h : hovers) {
      QPlainTextEdit* box = h.over_after ? after_box(window.get()) : before_box(window.get());
      QPlainTextEdit* other = h.over_after ? before_box(window.get()) : after_box(window.get());
      QCOMPARE(hover(box, QString::fromUtf8(h.word)), QString::fromUtf8(h.tooltip));
      QCOMPARE(marked(other, true), QStringList{QString::fromUtf8(h.partner)});
    }
    // The tooltip over the window, as the writer sees it.
    QCOMPARE(hover(after_box(window.get()), QStringLiteral("气候")), QStringLiteral("原文：天气"));
    // The tooltip is a separate top-level window. It is painted onto the window's grab at its
    // offset so the screenshot shows both together, and the menu is composed the same way below.
    QWidget* tip = top_level<QWidget>("qtooltip_label");
    QVERIFY(tip != nullptr);
    QPixmap shot = window->grab();
    {
      QPainter painter(&shot);
      painter.drawPixmap(tip->pos() - window->pos(), tip->grab());
    }
    QVERIFY(shot.save(QStringLiteral(SCREENSHOT_DIR "/review-tooltip.png")));
    // The after box's menu on a change, over the window.
    emit after_box(window.get())->customContextMenuRequested(point_on(after_box(window.get()), QStringLiteral("气候")));
    QMenu* menu = top_level<QMenu>("review_menu");
    QVERIFY(menu != nullptr);
    QPixmap with_menu = window->grab();
    {
      QPainter painter(&with_menu);
      painter.drawPixmap(menu->pos() - window->pos(), menu->grab());
    }
    QVERIFY(with_menu.save(QStringLiteral(SCREENSHOT_DIR "/review-menu.png")));
    menu->close();
    // Nothing marked under the pointer: no tooltip, no partner.
    QCOMPARE(hover(after_box(window.get()), QStringLiteral("公园")), QString());
    QCOMPARE(marked(before_box(window.get()), true), QStringList{});
  }

  // Putting back 气候 restores 天气 and drops that pair's marks on both sides, and the rate changes.
  // After all three put-backs the after box equals the before box and the rate reads 0%. A place
  // without a change offers nothing to put back.
  void aChangeIsPutBackWithItsRateAndCountAndCtrlZUndoesIt() {
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("今天天气非常好，我们一起去公园散步。"));
    QPlainTextEdit* after = after_box(window.get());
    const QString rewritten = after->toPlainText();
    const QString rate = rate_of(window.get());
    QVERIFY(choose_from_menu(after, QStringLiteral("气候"), QStringLiteral("恢复原文")));
    QCOMPARE(after->toPlainText(), QStringLiteral("今日天气十分好，我们一起去公园散步。"));
    QCOMPARE(marked(before_box(window.get())), (QStringList{QStringLiteral("今天"), QStringLiteral("非常")}));
    QCOMPARE(marked(after), (QStringList{QStringLiteral("今日"), QStringLiteral("十分")}));
    QVERIFY(rate_of(window.get()) != rate);
    // Put back everywhere, nothing is left changed.
    QVERIFY(choose_from_menu(after, QStringLiteral("今日"), QStringLiteral("恢复原文")));
    QVERIFY(choose_from_menu(after, QStringLiteral("十分"), QStringLiteral("恢复原文")));
    QCOMPARE(after->toPlainText(), before_box(window.get())->toPlainText());
    QCOMPARE(rate_of(window.get()), QStringLiteral("改写率 0%"));
    QVERIFY(marked(after).isEmpty() && marked(before_box(window.get())).isEmpty());
    // A place with no change offers nothing to put back.
    QVERIFY(!choose_from_menu(after, QStringLiteral("公园"), QStringLiteral("恢复原文")));

    // Ctrl+Z takes the last put-back away, and the marks follow.
    QSignalSpy recompared(window->findChild<workspace::ReviewTools*>(), &workspace::ReviewTools::recompared);
    after->setFocus();
    QTest::keyClick(after, Qt::Key_Z, Qt::ControlModifier);
    // Each Ctrl+Z takes back one put-back, so the three put-backs need three presses to reach the
    // rewritten text again. The text changes at once, while the marks and rate follow only once
    // recompared fires.
    QCOMPARE(after->toPlainText(), QStringLiteral("今天天气十分好，我们一起去公园散步。"));
    QTRY_VERIFY_WITH_TIMEOUT(recompared.count() > 0, kWaitMs);
    QCOMPARE(marked(after), QStringList{QStringLiteral("十分")});
    QTest::keyClick(after, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(after, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(after->toPlainText(), rewritten);
    QTRY_COMPARE_WITH_TIMEOUT(rate_of(window.get()), rate, kWaitMs);
    // The count follows the after box.
    QCOMPARE(control<QLabel>(window.get(), "透明标签_之后")->text(), QString::number(rewritten.size()));
  }

  // Typing over Python and 2023 leaves the service's marks unchanged and fires no recompared at
  // first. The recomparison comes later on its own, after which Java and 2024 are marked.
  void aHandEditKeepsTheOtherMarksAndTheComparisonFollowsOnItsOwn() {
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("我们今天用Python写了2023行代码，非常快乐。"));
    QPlainTextEdit* after = after_box(window.get());
    QCOMPARE(after->toPlainText(), QStringLiteral("我们今日用Python写了2023行代码，十分愉快。"));
    auto* review = window->findChild<workspace::ReviewTools*>();
    QSignalSpy recompared(review, &workspace::ReviewTools::recompared);

    // The writer changes the name and the figure by hand: the service's marks stay meanwhile.
    const QStringList service_marks = marked(after);
    select_text(after, QStringLiteral("Python"));
    QTest::keyClicks(after, QStringLiteral("Java"));
    select_text(after, QStringLiteral("2023"));
    QTest::keyClicks(after, QStringLiteral("2024"));
    QCOMPARE(marked(after), service_marks);
    QCOMPARE(recompared.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(recompared.count() > 0, kWaitMs);
    QVERIFY2(marked(after).contains(QStringLiteral("Java")) && marked(after).contains(QStringLiteral("2024")),
             qPrintable(marked(after).join(QLatin1Char('|'))));

    // Every change of names and figures back in one step; the service's own changes stay.
    QVERIFY(choose_from_menu(after, QString(), QStringLiteral("恢复所有数字和英文")));
    QCOMPARE(after->toPlainText(), QStringLiteral("我们今日用Python写了2023行代码，十分愉快。"));
    QCOMPARE(marked(after), service_marks);
    QTest::keyClick(after, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(after->toPlainText(), QStringLiteral("我们今日用Java写了2024行代码，十分愉快。"));
    // Nothing of the kind left: the menu offers it disabled.
    QTRY_VERIFY_WITH_TIMEOUT(marked(after).contains(QStringLiteral("Java")), kWaitMs);
    QVERIFY(choose_from_menu(after, QString(), QStringLiteral("恢复所有数字和英文")));
    QVERIFY(!choose_from_menu(after, QString(), QStringLiteral("恢复所有数字和英文")));
  }

  // Ctrl+R with nothing selected sends no request and raises no box. Selecting just 公 widens to
  // its whole sentence 我们去公园。, 6 characters, as the confirmation shows. The V2 mode rewrites only
  // that sentence and costs 1 point. The existing history entry is updated rather than a second
  // one added.
  void selectedSentencesAreRewrittenAgainAloneAndTheHistoryEntryFollows() {
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("我们去公园。天气非常好。"));
    QPlainTextEdit* after = after_box(window.get());
    QCOMPARE(after->toPlainText(), QStringLiteral("我们去公园。气候十分好。"));
    QCOMPARE(history_entries(window.get()).size(), 1u);

    // Nothing selected: nothing is sent.
    const long points = svc_->points(testsupport::kVipUser);
    after->setFocus();
    QTest::keyClick(after, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(boxes_.texts().isEmpty());

    // Part of a word in the first sentence chooses the whole sentence; V2 rewrites it.
    control<QComboBox>(window.get(), "组合框1")->setCurrentIndex(1);
    select_text(after, QStringLiteral("公"));
    QTest::keyClick(after, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(boxes_.texts(), QStringList{QStringLiteral("所选 6 字，将发送 1 次改写请求（按字数扣除积分），是否继续？")});
    QVERIFY(!control<QPushButton>(window.get(), "按钮1")->isVisible());  // the busy state of a rewrite
    QTRY_COMPARE_WITH_TIMEOUT(status_of(window.get()), QStringLiteral("转换成功"), kWaitMs);
    QCOMPARE(after->toPlainText(), QStringLiteral("咱们去公园。气候十分好。"));
    QCOMPARE(svc_->points(testsupport::kVipUser), points - 1);
    QVERIFY(marked(after).contains(QStringLiteral("咱们")));
    QVERIFY(marked(before_box(window.get())).contains(QStringLiteral("我们")));
    QCOMPARE(control<QLabel>(window.get(), "透明标签_之后")->text(), QStringLiteral("12"));
    const std::vector<workspace::HistoryEntry> entries = history_entries(window.get());
    QCOMPARE(entries.size(), 1u);
    QCOMPARE(shell::from_gbk(entries[0].after), QStringLiteral("咱们去公园。气候十分好。"));
    QVERIFY(entries[0].rate_percent > 0);

    // The context menu does the same; more than one request's limit is refused as an article is.
    boxes_.clear();
    QString long_text;
    // 260 repeats of an 8-character sentence make 2080 characters, over the 2000 limit. The
    // request is refused with the same message as an over-long article, and no further points are
    // charged.
    for (int i = 0; i < 260; ++i) long_text += QStringLiteral("天气非常好好好。");
    after->setPlainText(long_text);
    after->selectAll();
    QVERIFY(choose_from_menu(after, QString(), QStringLiteral("重新改写所选")));
    QCOMPARE(boxes_.texts(), QStringList{QStringLiteral("亲,你输入的文字过多,为保证重写质量请低于2000字！")});
    QCOMPARE(svc_->points(testsupport::kVipUser), points - 1);
  }

  // Return adds the typed word and keeps the dialog open. " 天气 " trims to a duplicate of 天气, so
  // the list holds 2. Removing row 1 drops 公园, and OK saves. Acme is then added from the article's
  // menu. The store keeps the words in the order they were added.
  void protectedWordsArePutBackAfterARewriteAndKeptForTheAccount() {
    auto window = open_vip_window();
    // Chosen in the dialog from the after box's menu...
    QVERIFY(choose_from_menu(after_box(window.get()), QString(), QStringLiteral("保护词…")));
    QTRY_VERIFY(top_level<QDialog>("ProtectedWordsDialog") != nullptr);
    auto* dialog = top_level<QDialog>("ProtectedWordsDialog");
    auto* word = control<QLineEdit>(dialog, "protected_word");
    for (const QString& typed : {QStringLiteral("天气"), QStringLiteral("公园"), QStringLiteral(" 天气 ")}) {
      word->setText(typed);
      QTest::keyClick(word, Qt::Key_Return);  // adds, never closes
    }
    QVERIFY(dialog->isVisible());
    auto* list = control<QListWidget>(dialog, "protected_list");
    QCOMPARE(list->count(), 2);
    QVERIFY(dialog->grab().save(QStringLiteral(SCREENSHOT_DIR "/review-protected-words-dialog.png")));
    list->setCurrentRow(1);
    QTest::mouseClick(control<QPushButton>(dialog, "protected_remove"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(dialog, "protected_ok"), Qt::LeftButton);
    QTRY_VERIFY(top_level<QDialog>("ProtectedWordsDialog") == nullptr);

    // ...and one word picked in the article.
    auto* article = control<QPlainTextEdit>(window.get(), "超级编辑框1");
    article->setPlainText(QStringLiteral("Acme 的新品"));
    select_text(article, QStringLiteral("Acme"));
    QVERIFY(choose_from_menu(article, QStringLiteral("Acme"), QStringLiteral("保护此词")));
    QCOMPARE(workspace::ProtectedWordsStore(folder_->file("protected_words.sqlite")).load(testsupport::kVipUser),
             (std::vector<std::string>{text::gbk("天气"), "Acme"}));

    // The service changes both occurrences of 天气, and both are put back, hence 2 places. The
    // before box no longer marks 天气 because the comparison follows the restored text, and the
    // history entry stores that text too.
    rewrite(window.get(), QStringLiteral("今天天气非常好，天气也不冷，我们去公园。"));
    QCOMPARE(after_box(window.get())->toPlainText(), QStringLiteral("今日天气十分好，天气也不冷，我们去公园。"));
    QCOMPARE(status_of(window.get()), QStringLiteral("已恢复 2 处保护词"));
    QVERIFY(!marked(before_box(window.get())).contains(QStringLiteral("天气")));
    const std::vector<workspace::HistoryEntry> entries = history_entries(window.get());
    QCOMPARE(entries.size(), 1u);
    QCOMPARE(shell::from_gbk(entries[0].after), QStringLiteral("今日天气十分好，天气也不冷，我们去公园。"));

    // Another account's window does not see them.
    auto other = std::make_unique<WorkspaceWindow>(
        workspace_test::new_signed_in_session(*svc_, testsupport::kDemoUser, "demo123"));
    other->set_user_name(testsupport::kDemoUser);
    QCOMPARE(workspace::ProtectedWordsStore(folder_->file("protected_words.sqlite")).load(testsupport::kDemoUser),
             std::vector<std::string>{});
  }

  // Ctrl+H on the workspace window opens the history window for the latest entry. Its boxes are
  // filled and marked after it opens, hence the waits. The marks, tooltip and rate must match what
  // the workspace window showed for the same rewrite.
  void theHistoryWindowMarksAnEntrysChangesOnBothSides() {
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("今天天气非常好，我们一起去公园散步。"));
    QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(top_level<workspace::HistoryWindow>("HistoryWindow") != nullptr);
    auto* history = top_level<workspace::HistoryWindow>("HistoryWindow");
    auto* before = control<QPlainTextEdit>(history, "history_before");
    auto* after = control<QPlainTextEdit>(history, "history_after");
    QTRY_VERIFY(!after->toPlainText().isEmpty());
    QTRY_VERIFY(!marked(after).isEmpty());
    QCOMPARE(marked(before), (QStringList{QStringLiteral("今天"), QStringLiteral("天气"), QStringLiteral("非常")}));
    QCOMPARE(marked(after), QStringList{QStringLiteral("今日气候十分")});
    QVERIFY(control<QLabel>(history, "history_details")->text().contains(rate_of(window.get())));
    QCOMPARE(hover(after, QStringLiteral("十分")), QStringLiteral("原文：非常"));
    QVERIFY(history->grab().save(QStringLiteral(SCREENSHOT_DIR "/review-history-marks.png")));
  }
};

QTEST_MAIN(ReviewChangesTest)
#include "review_changes_test.moc"
