// Hint texts, judged by the pixels the boxes show: grey (128,128,128) while empty, with or
// without focus, gone with the first character, back when emptied.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include "account/gui/hint_text.h"
#include "shell/code_pages.h"

namespace {

// Pixels of exactly this colour in the widget as it is shown now.
int pixels_of(QWidget* widget, QColor colour, QRect area = {}) {
  // RGB32 pixels are opaque, so rgb() compares equal to an opaque QColor; grab() paints the widget
  // as it stands now.
  const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // A null rectangle, the default, means the whole shot; QRect edges are inclusive, so {180, 0,
  // 180, 40} covers x 180 to 359.
  const QRect where = area.isNull() ? shot.rect() : area;
  int count = 0;
  for (int y = where.top(); y <= where.bottom(); ++y) {
    for (int x = where.left(); x <= where.right(); ++x) {
      if (shot.pixelColor(x, y).rgb() == colour.rgb()) ++count;
    }
  }
  return count;
}

// Boxes on white, typed text in blue: no pixel of the typed text is ever neutral grey.
template <typename Box>
Box* make_box(QWidget* parent, QRect place) {
  // The box is a child of parent, so deleting the window in cleanup frees it too.
  auto* box = new Box(parent);
  box->setGeometry(place);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::blue);
  box->setPalette(palette);
  QFont font = box->font();
  // A fixed 16-pixel font keeps line positions predictable for the row bands the tests check, such
  // as rows 0-19 and 22-43.
  font.setPixelSize(16);
  box->setFont(font);
  return box;
}

const QColor kGrey{128, 128, 128};

}  // namespace

class HintTextTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init before each test slot and cleanup after it, so every slot starts with a
  // fresh 400x300 window.
  void init() {
    window_ = new QWidget;
    window_->resize(400, 300);
  }
  void cleanup() { delete window_; }

  void empty_box_shows_grey_hint_with_and_without_focus_and_typing_removes_it() {
    auto* box = make_box<QLineEdit>(window_, {10, 10, 300, 30});
    auto* other = make_box<QLineEdit>(window_, {10, 60, 300, 30});
    QVERIFY(account::attach_hint_text(window_, box, text::gbk("请输入账号")));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    // Moving the focus to the other box first makes this check the hint shown without focus.
    other->setFocus();
    // QTRY_VERIFY retries until painting catches up; more than 20 grey pixels is taken as the hint
    // being drawn.
    QTRY_VERIFY(pixels_of(box, kGrey) > 20);

    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // The short wait lets any repaint after the focus change happen before a plain, non-retrying
    // check.
    QTest::qWait(20);
    QVERIFY2(pixels_of(box, kGrey) > 20, "the hint stays while the empty box has the focus");

    QTest::keyClicks(box, "a");
    QTRY_COMPARE(pixels_of(box, kGrey), 0);
    QVERIFY(!account::hint_shown(box));

    QTest::keyClick(box, Qt::Key_Backspace);
    QTRY_VERIFY(pixels_of(box, kGrey) > 20);
    QVERIFY(account::hint_shown(box));

    // Text set by the program, not typed, must hide the hint as well.
    box->setText(QStringLiteral("set by the program"));
    QTRY_COMPARE(pixels_of(box, kGrey), 0);
  }

  void hint_is_vertically_centred_and_follows_the_alignment() {
    auto* left = make_box<QLineEdit>(window_, {10, 10, 360, 40});
    auto* right = make_box<QLineEdit>(window_, {10, 60, 360, 40});
    // Both boxes are 360 wide and are split at x 180: the left-aligned hint must fall only in the
    // left half and the right-aligned hint only in the right half.
    right->setAlignment(Qt::AlignRight);
    account::attach_hint_text(window_, left, text::gbk("提示"));
    account::attach_hint_text(window_, right, text::gbk("提示"));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QTRY_VERIFY(pixels_of(left, kGrey) > 5);
    QCOMPARE(pixels_of(left, kGrey, {180, 0, 180, 40}), 0);
    QVERIFY(pixels_of(left, kGrey, {0, 0, 180, 40}) > 5);
    QCOMPARE(pixels_of(right, kGrey, {0, 0, 180, 40}), 0);
    QVERIFY(pixels_of(right, kGrey, {180, 0, 180, 40}) > 5);
    // Centred vertically: nothing in the top and bottom quarters.
    QCOMPARE(pixels_of(left, kGrey, {0, 0, 360, 8}), 0);
    // Rows 32-39 are the bottom band of the 40-pixel-high box.
    QCOMPARE(pixels_of(left, kGrey, {0, 32, 360, 8}), 0);
  }

  void multi_line_box_wraps_the_hint_from_the_top_left() {
    auto* box = make_box<QPlainTextEdit>(window_, {10, 10, 120, 200});
    // With no frame, the text starts at the box's top edge, so the row bands below line up with
    // the hint's lines.
    box->setFrameShape(QFrame::NoFrame);
    // The hint is far wider than the 120-pixel box, so it has to wrap.
    account::attach_hint_text(window_, box, text::gbk("一段很长的提示文字会在这里换行显示"));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QTRY_VERIFY(pixels_of(box, kGrey) > 20);
    // Wrapped onto a second line (rows 22-44), nothing in the lower half.
    QVERIFY(pixels_of(box, kGrey, {0, 0, 120, 20}) > 5);
    QVERIFY(pixels_of(box, kGrey, {0, 22, 120, 22}) > 5);
    // Rows 100-199 are the lower half of the 200-pixel box.
    QCOMPARE(pixels_of(box, kGrey, {0, 100, 120, 100}), 0);
    box->setFocus();
    QTest::keyClicks(box, "x");
    QTRY_COMPARE(pixels_of(box, kGrey), 0);
    // clear() empties the box without any typing, and the hint must come back.
    box->clear();
    QTRY_VERIFY(pixels_of(box, kGrey) > 20);
  }

  void attaching_again_replaces_text_and_colour_and_the_parent_is_prepared_once() {
    QList<QLineEdit*> boxes;
    // Four boxes share one parent, so the test can show the parent object is created only once.
    for (int i = 0; i < 4; ++i) boxes << make_box<QLineEdit>(window_, {10, 10 + 40 * i, 300, 30});
    for (QLineEdit* box : boxes) account::attach_hint_text(window_, box, text::gbk("第一次"));
    const QColor red{200, 0, 0};
    // Only boxes[0] is attached again, in red; boxes[1] must keep the first grey hint.
    account::attach_hint_text(window_, boxes[0], text::gbk("第二次"), red, true);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QTRY_VERIFY(pixels_of(boxes[0], red) > 10);
    QCOMPARE(pixels_of(boxes[0], kGrey), 0);
    QVERIFY(pixels_of(boxes[1], kGrey) > 10);
    // Counts only direct children of the window, so each HintParent counted sits right under it.
    QCOMPARE(window_->findChildren<account::HintParent*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // One filter per box: the box still paints exactly one hint after the second call.
    QCOMPARE(boxes[0]->findChildren<account::HintEditFilter*>().size(), 1);
  }

  void empty_hint_or_a_colour_left_out() {
    auto* silent = make_box<QLineEdit>(window_, {10, 10, 300, 30});
    auto* defaulted = make_box<QLineEdit>(window_, {10, 60, 300, 30});
    // An empty hint still attaches successfully.
    QVERIFY(account::attach_hint_text(window_, silent, ""));
    // With the flag false, the colour given is not used and the hint is drawn grey, as the check
    // below shows.
    QVERIFY(account::attach_hint_text(window_, defaulted, text::gbk("默认颜色"), QColor(1, 2, 3), false));
    // The window is not an edit box, so attaching to it fails.
    QVERIFY(!account::attach_hint_text(window_, window_, text::gbk("不是编辑框")));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QTRY_VERIFY(pixels_of(defaulted, kGrey) > 10);
    QCOMPARE(pixels_of(silent, kGrey), 0);
    // Drawing on request with an empty hint still leaves no grey, and hint_shown stays false.
    account::draw_hint(silent);
    QTest::qWait(20);
    QCOMPARE(pixels_of(silent, kGrey), 0);
    QVERIFY(!account::hint_shown(silent));
  }

 private:
  // Parent of every box a slot makes; it is created in init and deleted in cleanup.
  QWidget* window_ = nullptr;
};

// QTEST_MAIN supplies main and the application object that widgets need; the .moc include compiles
// the Q_OBJECT code for a class defined in this .cpp file.
QTEST_MAIN(HintTextTest)
#include "hint_text_test.moc"
