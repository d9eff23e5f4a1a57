// The designer's grid driven with the mouse and the keyboard: windows drawn, moved, resized,
// deleted, and every edit undone and redone, checked on the bytes the form file gets.

#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "dizgen/dizgen_window.h"
#include "dizgen/form_grid.h"
#include "tests/ui_driver.h"

using namespace varnel;
using namespace varnel::dizgen;

namespace {

struct Designing {
    QApplication& app = varnel::testing::app();
    QTemporaryDir dir;
    DizgenWindow window{dir.path()};
    Designing() {
        window.newForm(formTemplates().back());  // empty: 63 lines by 48 positions
        window.show();
        QApplication::setActiveWindow(&window);
        grid().setFocus();
    }
    FormGrid& grid() { return window.grid(); }
    Designer& d() { return window.designer(); }
    QString line(int i) { return d().document().windowLine(i); }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(&grid(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&grid(), to);
        QTest::mouseRelease(&grid(), Qt::LeftButton, {}, to);
    }
    void drag(int line1, int position1, int line2, int position2) {
        drag(grid().cellCenter(line1, position1), grid().cellCenter(line2, position2));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}, int times = 1) {
        for (int n = 0; n < times; ++n) QTest::keyClick(&grid(), k, m);
    }
    void trigger(const char16_t* action) { window.action(QString::fromUtf16(action))->trigger(); }
};

}  // namespace

TEST(DizgenGrid, DrawMoveResizeDeleteUndoRedo) {
    Designing t;
    const QByteArray empty = t.d().document().toBytes();

    // Ten lines make a column of digits; the drag snaps to the cells it covers.
    t.drag(3, 2, 12, 11);
    ASSERT_EQ(t.d().windowCount(), 1);
    EXPECT_EQ(t.line(1), u"03=12=02=11=1=D=0123456789=T0=Yeni alan="_qs);
    EXPECT_EQ(t.d().selected(), 1);

    t.drag(5, 5, 7, 6);  // dragged by the middle: two lines down, one position right
    EXPECT_EQ(t.line(1), u"05=14=03=12=1=D=0123456789=T0=Yeni alan="_qs);
    t.key(Qt::Key_Right);
    t.key(Qt::Key_Up, {}, 10);  // stops at the first line
    EXPECT_EQ(t.line(1), u"01=10=04=13=1=D=0123456789=T0=Yeni alan="_qs);
    t.key(Qt::Key_Down, Qt::ShiftModifier, 3);
    t.key(Qt::Key_Left, Qt::ShiftModifier, 20);  // never narrower than one position
    EXPECT_EQ(t.line(1), u"01=13=04=04=1=D=0123456789=T0=Yeni alan="_qs);

    // Past the grid's edge the drag holds at the last position.
    t.drag(t.grid().cellCenter(5, 4),
           t.grid().cellCenter(5, 4) + QPoint(60 * t.grid().cellSize(), 0));
    EXPECT_EQ(t.line(1), u"01=13=48=48=1=D=0123456789=T0=Yeni alan="_qs);
    // The corner handle resizes.
    const QPoint corner = t.grid().cellCenter(13, 48) +
                          QPoint(t.grid().cellSize() / 2 - 1, t.grid().cellSize() / 2 - 1);
    t.drag(corner, t.grid().cellCenter(20, 40));
    EXPECT_EQ(t.line(1), u"01=20=48=48=1=D=0123456789=T0=Yeni alan="_qs);

    const QByteArray drawn = t.d().document().toBytes();
    t.trigger(u"deleteWindow");
    EXPECT_EQ(t.d().windowCount(), 0);
    t.trigger(u"undo");
    EXPECT_EQ(t.d().document().toBytes(), drawn);
    t.trigger(u"redo");
    EXPECT_EQ(t.d().windowCount(), 0);
    // Draw, mouse move, the key moves as one step, the key resizes, the two drags, delete.
    EXPECT_EQ(t.d().undoStack().count(), 7);
    for (int i = 0; i < 7; ++i) t.trigger(u"undo");
    EXPECT_EQ(t.d().document().toBytes(), empty);
    EXPECT_FALSE(t.d().modified());
    for (int i = 0; i < 7; ++i) t.trigger(u"redo");
    EXPECT_EQ(t.d().windowCount(), 0);
}

TEST(DizgenGrid, OverlapsAreRedAndListedWindowsOutsideTheFormFlagged) {
    Designing t;
    t.drag(2, 1, 4, 5);
    t.drag(6, 1, 8, 5);
    EXPECT_EQ(t.line(1), u"02=04=01=05=1=Y=ABCDE=T0=Yeni alan="_qs);
    const QPoint inside = t.grid().cellCenter(4, 3) + QPoint(t.grid().cellSize() / 2 - 2, 0);
    const QColor before = t.grid().grab().toImage().pixelColor(inside);
    t.key(Qt::Key_Up, {}, 3);  // window 2 onto window 1
    EXPECT_EQ(t.line(2), u"03=05=01=05=1=Y=ABCDE=T0=Yeni alan="_qs);
    ASSERT_TRUE(t.d().overlapping().at(1) && t.d().overlapping().at(2));
    const QColor red = t.grid().grab().toImage().pixelColor(inside);
    EXPECT_GT(before.blue(), before.red()) << "a window is drawn blue";
    EXPECT_GT(red.red(), red.blue() + 40) << "overlapping windows are drawn red";
    auto* findings = t.window.findChild<QListWidget*>(u"Findings"_qs);
    ASSERT_EQ(findings->count(), 1);
    EXPECT_EQ(findings->item(0)->text(), u"Uyarı: 1 ve 2 nolu pencereler üst üste biniyor."_qs);
    // Choosing the finding takes up its window.
    findings->setCurrentRow(0);
    EXPECT_EQ(t.d().selected(), 1);

    // A form whose window reaches past its lines is told so; a key move brings it inside.
    t.d().reset(FormDocument::fromBytes("40=48=5=D=*= =\r\n39=41=01=05=1=Y=ABCDE=T0=Son=\r\n"), {});
    ASSERT_EQ(findings->count(), 1);
    EXPECT_EQ(
        findings->item(0)->text(),
        u"Uyarı: 1 nolu pencere formun 40 okuma satırının dışına taşıyor (satır 39 - 41)."_qs);
    t.d().select(1);
    t.key(Qt::Key_Right);
    EXPECT_EQ(t.line(1), u"38=40=02=06=1=Y=ABCDE=T0=Son="_qs);
    EXPECT_EQ(findings->count(), 0);
}

TEST(DizgenGrid, EveryActionHasAShortcutAndTheKeyboardAlonePlacesAWindow) {
    Designing t;
    for (QAction* a : t.window.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(a->shortcut().isEmpty()) << a->text().toStdString();

    QTest::keyClick(&t.grid(), Qt::Key_Insert);
    QTest::keyClick(&t.grid(), Qt::Key_Insert);
    ASSERT_EQ(t.d().windowCount(), 2);
    EXPECT_EQ(t.line(1), u"01=01=01=05=1=Y=ABCDE=T0=Yeni alan="_qs);
    EXPECT_EQ(t.line(2), u"02=02=01=05=1=Y=ABCDE=T0=Yeni alan="_qs);
    t.key(Qt::Key_Tab);  // from window 2 round to window 1
    EXPECT_EQ(t.d().selected(), 1);
    QTest::keyClick(&t.grid(), Qt::Key_D, Qt::ControlModifier);  // a copy below it
    EXPECT_EQ(t.line(3), u"02=02=01=05=1=Y=ABCDE=T0=Yeni alan="_qs);
    // On the back side a new window goes last, marked for the back.
    QTest::keyClick(&t.grid(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(t.grid().side(), Side::Back);
    QTest::keyClick(&t.grid(), Qt::Key_Insert);
    EXPECT_EQ(t.line(4), u"/01=01=01=05=1=Y=ABCDE=T0=Yeni alan="_qs);
    QTest::keyClick(&t.grid(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(t.d().windowCount(), 3);
}
