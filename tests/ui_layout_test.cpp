// Every control of the window and of the open settings panel has room for itself: at least
// its size hint, inside its parent, and its text fits by the font's metrics. Run at 96 dpi
// here and, by CTest, again at 120 and 144 dpi (VARNEL_TEST_DPI names the resolution the
// screen is expected to have) and under Qt's own scaling by 1.25 and 1.5 (VARNEL_TEST_SCALE,
// the device pixel ratio), where the pictures must be drawn at the screen's resolution.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui_driver.h"
#include "text/textfile.h"
#include "ui/main_form.h"
#include "ui/picture_box.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

QString withoutMnemonics(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

bool isControl(const QWidget* w) {
    // The edit field of a combo box is part of the combo box.
    if (qobject_cast<const QComboBox*>(w->parentWidget())) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QGroupBox*>(w);
}

// The text a control must show whole, and the width it has for it.
struct Shown {
    QString text;
    int width = 0;
    int height = 0;
};

std::optional<Shown> shownText(const QWidget* w) {
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty()) return std::nullopt;
        return Shown{l->text(), l->contentsRect().width(), l->contentsRect().height()};
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty()) return std::nullopt;
        return Shown{withoutMnemonics(b->text()), b->width(), b->height()};
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return Shown{g->title(), g->width(), g->height()};
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
        // As many of the widest letter as may be typed, or the text set from the settings.
        const int limit = e->property("typingLimit").toInt();
        QString text = e->text();
        if (limit > text.size()) text = QString(limit, u'W');
        return Shown{text, e->width() - 8, e->height() - 4};
    }
    return std::nullopt;
}

// "Label7 (QLabel 40x11, needs 62x16)" for every control without room, else nothing.
QStringList crampedControls(const QWidget* root) {
    QStringList out;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || !isControl(w)) continue;
        const QString name =
            QStringLiteral("%1 (%2 %3x%4)")
                .arg(w->objectName(), QString::fromUtf8(w->metaObject()->className()))
                .arg(w->width())
                .arg(w->height());
        const QSize hint =
            w->sizeHint().expandedTo(w->minimumSizeHint()).boundedTo(w->maximumSize());
        if (w->width() < hint.width() || w->height() < hint.height())
            out << name + QStringLiteral(" is smaller than its size hint %1x%2")
                              .arg(hint.width())
                              .arg(hint.height());
        if (!w->parentWidget()->rect().contains(w->geometry()))
            out << name + QStringLiteral(" reaches out of its parent");
        if (const std::optional<Shown> shown = shownText(w)) {
            const QFontMetrics fm = w->fontMetrics();
            const int width = fm.horizontalAdvance(shown->text);
            if (width > shown->width || fm.height() > shown->height)
                out << name + QStringLiteral(" cannot show \"%1\" (%2x%3)")
                                  .arg(shown->text)
                                  .arg(width)
                                  .arg(fm.height());
        }
    }
    return out;
}

}  // namespace

TEST(Layout, EveryControlHasRoomForItself) {
    app();
    const int dpi = qEnvironmentVariableIsSet("VARNEL_TEST_DPI")
                        ? qEnvironmentVariableIntValue("VARNEL_TEST_DPI")
                        : 96;
    ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX()), dpi);
    QTemporaryDir dir;
    MainForm form(dir.path());
    form.onEnd = [](int) {};
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The longest texts the window shows by itself.
    form.op().setText(Control::Label12, QStringLiteral("Nanhao"));
    form.op().setText(Control::Label2_0, QStringLiteral("32767"));
    form.op().setText(Control::Command1, QStringLiteral("Devam"));
    form.op().setVisible(Control::Label2_2, true);
    form.op().setVisible(Control::Label2_3, true);
    const QStringList cramped = crampedControls(&form);
    EXPECT_TRUE(cramped.isEmpty()) << dpi << " dpi, window:\n" << cramped.join(u'\n').toStdString();

    form.button(QStringLiteral("Command3"))->click();
    ASSERT_TRUE(form.SSTab1()->isVisible());
    const QStringList panel = crampedControls(form.SSTab1());
    EXPECT_TRUE(panel.isEmpty()) << dpi << " dpi, settings panel:\n"
                                 << panel.join(u'\n').toStdString();
    // The panel lies inside the window, above the row of buttons.
    EXPECT_TRUE(form.rect().contains(form.SSTab1()->geometry()));
    EXPECT_LE(form.SSTab1()->geometry().bottom(),
              form.button(QStringLiteral("Command1"))->geometry().top());
}

// Under Qt's scaling (Xft.dpi, QT_SCALE_FACTOR) the preview, the sheet display and the corner
// picture are drawn at the device pixel ratio: a preview point on its own pixel of the
// screen, text at the screen's resolution, not one pixel a point blown up.
TEST(Layout, PicturesAreDrawnAtTheDevicePixelRatio) {
    app();
    const double scale = qEnvironmentVariableIsSet("VARNEL_TEST_SCALE")
                             ? qEnvironmentVariable("VARNEL_TEST_SCALE").toDouble()
                             : 1.0;
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), scale);
    QTemporaryDir dir;
    // One window on lines 5-6, position 3: points at 90 twips across, 150 and 180 down.
    ASSERT_TRUE(
        writeTextLines(dir.filePath(QStringLiteral("duz.fmt")),
                       {QStringLiteral("40=48=5=D=*= ="), QStringLiteral("05=06=03=03=x=D=")}));
    MainForm form(dir.path());
    form.onEnd = [](int) {};
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.Combo1()->lineEdit(), QStringLiteral("DUZ"));
    form.op().showDisplay(QStringLiteral("0123456789\r"));

    for (const PictureBox* picture : {form.Picture1(), form.displayPanel()}) {
        SCOPED_TRACE(picture->objectName().toStdString());
        EXPECT_EQ(picture->image().size(), picture->size() * scale);
        EXPECT_DOUBLE_EQ(picture->image().devicePixelRatio(), scale);
    }
    const QImage& preview = form.Picture1()->image();
    std::vector<QPoint> points;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            if (preview.pixelColor(x, y) != QColor(Qt::white)) points.emplace_back(x, y);
    // A point for every device pixel: 1440 twips an inch over the screen's dots per inch.
    const double twipsPerPoint =
        1440 / (QGuiApplication::primaryScreen()->logicalDotsPerInchX() * scale);
    const auto at = [twipsPerPoint](double twips) {
        return static_cast<int>(std::floor(twips / twipsPerPoint));
    };
    EXPECT_EQ(points, (std::vector<QPoint>{{at(90), at(150)}, {at(90), at(180)}}));
    int inked = 0;
    const QImage& display = form.displayPanel()->image();
    for (int y = 0; y < display.height(); ++y)
        for (int x = 0; x < display.width(); ++x) inked += display.pixelColor(x, y) == Qt::black;
    EXPECT_GT(inked, 0);

    const auto* corner = form.findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(corner, nullptr);
    const QPixmap picture = corner->pixmap();
    EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), scale);
    EXPECT_EQ(picture.size(), corner->size() * scale);
}
