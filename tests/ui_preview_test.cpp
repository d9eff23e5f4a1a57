#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "batch/program_state.h"
#include "tests/ui_driver.h"
#include "text/textfile.h"
#include "ui/main_form.h"
#include "ui/picture_box.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

const QColor kPurple(128, 0, 128);

// The folder is declared before the form, so the form is destroyed first and the folder removed
// after it.
struct PreviewWindow {
    QTemporaryDir dir;
    std::unique_ptr<MainForm> form;

    PreviewWindow() {
        app();
        // One window on lines 5-6, position 3; "DUZ" upright, "TERS" turned; "UZUN" has 20.
        writeTextLines(dir.filePath(u"duz.fmt"_qs), {u"40=48=5=D=*= ="_qs, u"05=06=03=03=x=D="_qs});
        // The mixed-case name is deliberate input: the list must offer this file as "TERS", and
        // typing "TERS" must find it.
        writeTextLines(dir.filePath(u"Ters.FMT"_qs),
                       {u"40=48=5=T=*= ="_qs, u"05=06=03=03=x=D="_qs});
        QStringList many{u"40=48=5=D="_qs};
        // arg() replaces both %1, so i = 0 gives "1=1=01=02=x=D=" and each window gets a line of
        // its own.
        for (int i = 0; i < 20; ++i) many.append(QStringLiteral("%1=%1=01=02=x=D=").arg(i + 1));
        writeTextLines(dir.filePath(u"uzun.fmt"_qs), many);
        QStringList few{u"40=48=5=D="_qs};
        for (int i = 0; i < 10; ++i) few.append(QStringLiteral("%1=%1=01=02=x=D=").arg(i + 1));
        writeTextLines(dir.filePath(u"kisa.fmt"_qs), few);
        form = std::make_unique<MainForm>(dir.path());
        form->show();
    }
    // The points of the picture that are not white.
    std::vector<std::tuple<int, int, QColor>> drawn() const {
        std::vector<std::tuple<int, int, QColor>> out;
        const QImage& image = form->Picture1()->image();
        // Scans row by row, so expected lists must be ordered by y first and then by x.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    out.emplace_back(x, y, image.pixelColor(x, y));
        return out;
    }
    void type(const QString& text) {
        form->Combo1()->lineEdit()->clear();
        QTest::keyClicks(form->Combo1()->lineEdit(), text);
    }
    // As the operator types: into the focused list of the active window, key by key.
    void typeInFocus(const QString& text) {
        // A window must be active before its child can take the focus. The keys go to the combo
        // itself, which passes them to its line edit, as with a real keyboard.
        QApplication::setActiveWindow(form.get());
        form->Combo1()->setFocus();
        form->Combo1()->lineEdit()->clear();
        QTest::keyClicks(form->Combo1(), text);
    }
};

using Points = std::vector<std::tuple<int, int, QColor>>;

}  // namespace

TEST(FormPreviewWindow, ListsTheFormsOfTheProgramFolder) {
    PreviewWindow w;
    QStringList items;
    for (int i = 0; i < w.form->Combo1()->count(); ++i) items.append(w.form->Combo1()->itemText(i));
    items.sort();
    EXPECT_EQ(items, (QStringList{u"DUZ"_qs, u"KISA"_qs, u"TERS"_qs, u"UZUN"_qs}));
    EXPECT_TRUE(w.drawn().empty());
    EXPECT_EQ(w.form->Picture1()->size(), QSize(105, 153));  // 1575 x 2295 twips
}

TEST(FormPreviewWindow, DrawsStraightAndTurnedAndClearsForUnknownNames) {
    PreviewWindow w;
    struct Step {
        const char16_t* typed;
        // The turned points are a half turn of the upright ones: (6, 10) becomes (95 - 6, 143 -
        // 10) = (89, 133).
        Points points;  // pixels: 90, 150 twips -> 6, 10
    } steps[] = {
        {u"DUZ", {{6, 10, kPurple}, {6, 12, kPurple}}},
        {u"TERS", {{89, 131, kPurple}, {89, 133, kPurple}}},
        {u"DUZ", {{6, 10, kPurple}, {6, 12, kPurple}}},
        {u"YOK", {}},
    };
    // The steps share one window, so the second "DUZ" and the final "YOK" also prove that earlier
    // marks are wiped.
    for (const Step& s : steps) {
        w.type(QString::fromUtf16(s.typed));
        EXPECT_EQ(w.drawn(), s.points) << QString::fromUtf16(s.typed).toStdString();
    }
}

TEST(FormPreviewWindow, PickingFromTheListShowsThatForm) {
    PreviewWindow w;
    w.type(u"UZUN"_qs);
    EXPECT_EQ(w.form->preview().boxes.size(), 20u);
    const int kisa = w.form->Combo1()->findText(u"KISA"_qs);
    ASSERT_GE(kisa, 0);
    w.form->Combo1()->setCurrentIndex(kisa);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the user,
    // so the test sends it itself.
    Q_EMIT w.form->Combo1()->activated(kisa);
    EXPECT_EQ(w.form->preview().boxes.size(), 10u);
    // Window 11 of the long form (line 11) is gone: nothing below line 10.
    for (const auto& [x, y, colour] : w.drawn()) EXPECT_LE(y, 10 * 2) << x;
}

TEST(FormPreviewWindow, HighlightsUseTheBatchDirectionOverThePicture) {
    PreviewWindow w;
    w.type(u"DUZ"_qs);
    // The form's own direction is D, so its purple marks stay upright while the highlight of
    // window 1 lands on the turned points.
    w.form->state().batch.form.FormDirection = u"T"_qs;
    w.form->op().paintWindow(1, kHighlightAsk);
    w.form->op().paintWindow(2, kHighlightError);  // no second box: nothing
    const Points expected{{6, 10, kPurple},
                          {6, 12, kPurple},
                          {89, 131, QColor(16, 4, 230)},
                          {89, 133, QColor(16, 4, 230)}};
    EXPECT_EQ(w.drawn(), expected);
}

TEST(FormPreviewWindow, TypedNamesAreNotCompleted) {
    PreviewWindow w;
    // Each step types into an empty list field: the text stays as typed, nothing selected,
    // and the picture follows it ("d" and "uz" name no file).
    struct Step {
        const char16_t* typed;
        bool drawn;
    } steps[] = {{u"d", false}, {u"uz", false}, {u"duz", true}, {u"u", false}};
    for (const Step& s : steps) {
        w.typeInFocus(QString::fromUtf16(s.typed));
        EXPECT_EQ(w.form->Combo1()->currentText(), QString::fromUtf16(s.typed));
        // Inline completion would append the rest of a list name as selected text.
        EXPECT_FALSE(w.form->Combo1()->lineEdit()->hasSelectedText());
        EXPECT_EQ(!w.drawn().empty(), s.drawn) << QString::fromUtf16(s.typed).toStdString();
    }
}

TEST(FormPreviewWindow, EnterOnAPartOfANameReportsTheMissingFile) {
    PreviewWindow w;
    w.form->onEnd = [](int) {};
    DialogHand hand;
    // The reply must be queued before Enter, because the checks run as soon as keyClick() returns.
    hand.answer(u"Tamam"_qs);
    w.typeInFocus(u"uz"_qs);
    // The first Enter presses "&Oku"; it does not accept a completion.
    QTest::keyClick(w.form->Combo1(), Qt::Key_Return);
    EXPECT_TRUE(hand.done());
    EXPECT_EQ(
        hand.texts(),
        QStringList{
            u"Dosya bulunamadı. Lütfen başka dosya ismi girin ya da yeni form hazırlayınız."_qs});
    EXPECT_EQ(w.form->Combo1()->currentText(), u"uz"_qs);
}

TEST(FormPreviewWindow, ATypedNameIsAppendedAsTyped) {
    PreviewWindow w;
    int endCode = -1;
    w.form->onEnd = [&](int code) { endCode = code; };
    w.typeInFocus(u"uzun"_qs);
    // Leaving the field must not turn the typed "uzun" into the "UZUN" of the list.
    QTest::keyClick(w.form->Combo1(), Qt::Key_Tab);
    w.form->button(u"Command2"_qs)->click();
    EXPECT_EQ(endCode, 0);
    const QStringList ini = readTextLines(w.dir.filePath(u"sekonic.ini"_qs)).value();
    EXPECT_EQ(ini.back(), u"uzun"_qs);
}

TEST(FormPreviewWindow, FormsSavedWhileTheWindowWasAwayShowWhenItIsActiveAgain) {
    PreviewWindow w;
    auto activate = [&] {
        QEvent active(QEvent::WindowActivate);
        QApplication::sendEvent(w.form.get(), &active);
    };
    activate();  // the first activation is the window's own
    w.type(u"KISA"_qs);
    ASSERT_EQ(w.drawn().size(), 20u);  // ten windows of two points
    // Nothing changed: the picture is left as it is, a highlight on it too.
    w.form->Picture1()->setPoint(50, 50, Qt::red);
    activate();
    EXPECT_EQ(w.drawn().size(), 21u);

    // Dizgen saves the form with three windows and a new form beside it.
    QStringList three{u"40=48=5=D="_qs};
    for (int i = 0; i < 3; ++i) three.append(QStringLiteral("%1=%1=01=02=x=D=").arg(i + 1));
    writeTextLines(w.dir.filePath(u"kisa.fmt"_qs), three);
    writeTextLines(w.dir.filePath(u"yeni.fmt"_qs), three);
    activate();
    EXPECT_EQ(w.drawn().size(), 6u);
    EXPECT_EQ(w.form->Combo1()->currentText(), u"KISA"_qs);
    QStringList items;
    for (int i = 0; i < w.form->Combo1()->count(); ++i) items.append(w.form->Combo1()->itemText(i));
    items.sort();
    EXPECT_EQ(items, (QStringList{u"DUZ"_qs, u"KISA"_qs, u"TERS"_qs, u"UZUN"_qs, u"YENI"_qs}));
}
