/*
 * Drives the program's main window through its own controls and checks what the operator would see
 * and what lands in its folder. Each window gets a fresh temporary folder, so a settings file one
 * test writes can't reach another. Modal dialogs block the call that opens them, so a test queues
 * its answers in a DialogHand first, then clicks, and reads the list of dialogs seen afterwards.
 * Results are read from three places: the widgets, the form's settings and state, and the lines of
 * "sekonic.ini" that "&Tamam" and the exit button write. Many cases lean on the defaults of a
 * fresh window, which one test near the end pins down.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include "batch/program_state.h"
#include "tests/ui_driver.h"
#include "text/textfile.h"
#include "ui/dizgen_launch.h"
#include "ui/main_form.h"
#include "ui/picture_box.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

// Holds one running window and the folder it works in. The folder is declared before the form, so
// the form is destroyed first and the folder is removed only when nothing uses it any more.
struct Window {
    QTemporaryDir dir;
    std::unique_ptr<MainForm> form;
    // Stays -1 until the form calls onEnd, so a test can tell "not ended" from an end with status
    // 0.
    int endCode = -1;

    // The prepare function gets the folder's path and runs before the form is constructed: what it
    // writes there is in place when the form first looks at its folder.
    explicit Window(const std::function<void(const QString&)>& prepare = {}) {
        app();
        if (prepare) prepare(dir.path());
        form = std::make_unique<MainForm>(dir.path());
        // Set after construction, so an end inside the constructor isn't recorded here. The lambda
        // keeps a pointer to this object, which therefore has to stay where it was built.
        form->onEnd = [this](int code) { endCode = code; };
        form->show();
        // Lets the events posted by show() be handled, so that the tests start from a window that
        // has settled.
        QCoreApplication::processEvents();
    }
    // A wrong name is reported by a check that does not stop the test, and the caller still gets
    // the null pointer back. The name is in the output before anything uses the pointer.
    QAbstractButton* b(const char16_t* name) const {
        QAbstractButton* button = form->button(QString::fromUtf16(name));
        EXPECT_NE(button, nullptr) << QString::fromUtf16(name).toStdString();
        return button;
    }
    QWidget* c(const char16_t* name) const {
        QWidget* w = form->control(QString::fromUtf16(name));
        EXPECT_NE(w, nullptr) << QString::fromUtf16(name).toStdString();
        return w;
    }
    bool on(const char16_t* name) const { return c(name)->isEnabled(); }
    bool checked(const char16_t* name) const { return b(name)->isChecked(); }
};

}  // namespace

// The captions are compared in a window whose panel has never been opened, so they are the
// design-time texts and not the result of a click.
TEST(MainWindow, ShowsEveryCaptionOfTheProgram) {
    Window w;
    EXPECT_EQ(w.form->windowTitle(), u"Varnel USB Sürüm 5.09"_qs);
    // An inch has 1440 twips, so at 96 dpi a pixel is 15 twips: 15270 / 15 = 1018 and 9285 / 15 =
    // 619.
    EXPECT_EQ(w.form->size(), QSize(1018, 619));  // 15270 x 9285 twips at 96 dpi
    struct Case {
        const char16_t* name;
        const char16_t* caption;
        bool visible;
    } cases[] = {
        {u"Label5", u"Form Dosyası ", true},
        {u"Label8", u"Veri Dosyası ", true},
        {u"Label14", u"Makine Adı", true},
        {u"Label2_1", u"Kağıt Sayısı", true},
        {u"Label2_0", u"0", true},
        {u"LabelMerkez", u"", false},  // only with "merkez.ini"
        {u"Label2_2", u"Hatalı Sayısı", false},
        {u"Label2_3", u"0", false},
        {u"Label2_4", u"Telefonlar :", true},
        // No made-up number that someone might have: the maker's numbers go there.
        {u"Label2_5", u"", true},
        {u"Label2_6", u"", true},
        {u"Command6", u"Besle", true},
        {u"Command5", u"Formlar", true},
        {u"Command13", u"&Sil", true},
        {u"Command12", u"&Dur", true},
        {u"Command1", u"&Oku", true},
        {u"Command3", u"&Ayarlar", true},
        {u"Command2", u"Çı&kış", true},
        {u"Command9", u"K&omut", false},
        {u"Command8", u"Command8", false},
        {u"Check6", u"Kullanılsın", false},
        {u"Option1_0", u"Com1", false},
        {u"Option1_3", u"USB 731", false},
        {u"Option2_0", u"38400", false},
        {u"Option2_1", u"19200", false},
        {u"Option2_2", u"Var", false},
        {u"Option2_3", u"Yok", false},
        {u"Option2_4", u"Evet", false},
        {u"Option2_5", u"Hayır", false},
        {u"Option2_6", u"Evet", false},
        {u"Option2_7", u"Hayır", false},
        {u"Option2_8", u"Nanhao", false},
        {u"Option2_9", u"Sekonic", false},
        {u"Check7", u"SR-410", false},
        {u"Check9", u"Kullanılsın", false},
        {u"Check2", u"Dursun", false},
        {u"Check3", u"Var", false},
        {u"Check4", u"Kullanılsın", false},
        {u"Check5_0", u"Sıra No", false},
        {u"Check5_1", u"Okundu", false},
        {u"Check5_2", u"Tarih && Saat", false},
        {u"Label15", u"Pozisyon (mm)", false},
        {u"Label3", u"Dosya Uzantısı", false},
        {u"Label4", u"Form Bekleme Süresi (sn)", false},
        {u"Label6", u"Kullanılacak mı?", false},
        {u"Label7", u"Üst Sınır", false},
        {u"Command4_3", u"&Tamam", false},
    };
    for (const Case& c : cases) {
        QWidget* widget = w.c(c.name);
        // c() has already reported the missing name; skipping it lets the rest of the table be
        // checked in the same run.
        if (!widget) continue;
        QString caption;
        // text() gives the raw string with its mnemonic marks, which is why the table holds "&Sil"
        // and, for a visible ampersand, "Tarih && Saat".
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) caption = button->text();
        if (auto* label = qobject_cast<QLabel*>(widget)) caption = label->text();
        EXPECT_EQ(caption, QString::fromUtf16(c.caption))
            << QString::fromUtf16(c.name).toStdString();
        // isVisible() is false for a child of a hidden parent too. The controls on the closed
        // panel are therefore listed as false although their captions are already set.
        EXPECT_EQ(widget->isVisible(), c.visible) << QString::fromUtf16(c.name).toStdString();
    }
    EXPECT_EQ(w.form->SSTab1()->tabText(0), u"Genel"_qs);
    QStringList frames;
    // The search goes through all levels and includes hidden widgets, so frames are found on
    // whichever tab page they stand.
    for (QGroupBox* g : w.form->SSTab1()->findChildren<QGroupBox*>()) frames.append(g->title());
    for (const char16_t* title :
         {u"Bağlantı Noktası", u"Optik Okuyucu Seçimi", u"SR 410", u"Ayırma", u"Okuma Sürati",
          u"Çift Çıkış Tepsisi", u"Çift Yüzlü Makine", u"Çift Yüzlü Kağıt", u"Hata Durumunda",
          u"Barkod", u"Printer", u"Elle Besleme Optik Okuyucu", u"Koyuluk Ayarı"})
        EXPECT_TRUE(frames.contains(QString::fromUtf16(title)))
            << QString::fromUtf16(title).toStdString();
}

// The steps share one window and build on each other: the second opens the panel and the third
// closes it again, which must bring back exactly the row of the start.
TEST(MainWindow, EnablingFollowsThePanel) {
    Window w;
    const char16_t* controls[] = {u"Command1", u"Command2",  u"Command3", u"Command13",
                                  u"Command5", u"Command12", u"Command6", u"Combo1"};
    struct Step {
        const char* state;
        std::function<void(Window&)> act;
        // In the order of controls above. Column six, "Command12", is off in each row because no
        // batch runs; column seven, "Command6", stays on even while the panel is open.
        bool expected[8];
    } steps[] = {
        {"start", [](Window&) {}, {true, true, true, true, true, false, true, true}},
        {"panel open",
         [](Window& x) { x.b(u"Command3")->click(); },
         {false, false, false, false, false, false, true, false}},
        {"after Tamam",
         [](Window& x) { x.b(u"Command4_3")->click(); },
         {true, true, true, true, true, false, true, true}},
    };
    for (const Step& s : steps) {
        s.act(w);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(w.on(controls[i]), s.expected[i])
                << s.state << " " << QString::fromUtf16(controls[i]).toStdString();
    }
}

// The default button is the one Enter presses, so it has to move with the panel: "Command1" while
// the panel is closed, "Command4_3" while it is open.
TEST(MainWindow, PanelOpensInPlaceWithTamamAsDefaultButton) {
    Window w;
    EXPECT_FALSE(w.form->SSTab1()->isVisible());
    EXPECT_EQ(w.form->defaultButton(), w.b(u"Command1"));
    w.b(u"Command3")->click();
    EXPECT_TRUE(w.form->SSTab1()->isVisible());
    EXPECT_EQ(w.form->SSTab1()->pos(), QPoint(16, 192));  // 240, 2880 twips
    EXPECT_EQ(w.form->defaultButton(), w.b(u"Command4_3"));
    w.b(u"Command4_3")->click();
    EXPECT_FALSE(w.form->SSTab1()->isVisible());
}

TEST(MainWindow, OptionRules) {
    // Each case starts from a fresh window (design-time selections) and clicks in order.
    struct Case {
        const char* what;
        // A fresh window already has Option2_5 checked. The first case therefore clicks Option2_4
        // before it, so that the last click really changes the machine and the rule has something
        // to do.
        std::vector<const char16_t*> clicks;
        // Both lists are read once, after the last click; a control that is left out is not
        // checked in that case.
        std::vector<std::pair<const char16_t*, bool>> enabled;
        std::vector<std::pair<const char16_t*, bool>> checkedAfter;
    } cases[] = {
        {"one-sided machine disables the paper",
         {u"Option2_4", u"Option2_5"},
         {{u"FrameKagit", false}, {u"Option2_6", false}, {u"Option2_7", false}},
         {}},
        {"two-sided machine enables paper and error frame",
         {u"Option2_5", u"Option2_4"},
         {{u"FrameKagit", true}, {u"Option2_6", true}, {u"Option2_7", true}, {u"FrameHata", true}},
         {}},
        {"Nanhao selects USB and disables the serial ports",
         {u"Option2_8"},
         {{u"Option1_0", false},
          {u"Option1_1", false},
          {u"Option1_3", false},
          {u"Option1_2", true},
          {u"FrameSR410", false},
          {u"Check7", false}},
         {{u"Option1_2", true}}},
        {"with Nanhao a click on Com1 selects USB at once",
         {u"Option2_8", u"Option1_0"},
         {},
         {{u"Option1_2", true}, {u"Option1_0", false}}},
        {"Sekonic again enables the ports; the paper follows the machine",
         {u"Option2_8", u"Option2_9"},
         {{u"Option1_0", true},
          {u"Option1_1", true},
          {u"Option1_3", true},
          {u"FrameSR410", true},
          {u"Check7", true},
          {u"Option2_6", false}},
         {{u"Option1_2", true}}},
        {"Sekonic with a two-sided machine enables the paper",
         {u"Option2_4", u"Option2_5", u"Option2_4", u"Option2_9"},
         {{u"Option2_6", true}, {u"FrameHata", true}},
         {}},
        {"Com2 with Sekonic stays", {u"Option1_1"}, {}, {{u"Option1_1", true}}},
        {"upper limit follows Check1", {u"Check1"}, {{u"Label7", true}, {u"Text3", true}}, {}},
        {"upper limit off again",
         {u"Check1", u"Check1"},
         {{u"Label7", false}, {u"Text3", false}},
         {}},
        {"separator box follows Check9", {u"Check9"}, {{u"Text10", true}}, {}},
    };
    for (const Case& c : cases) {
        Window w;
        w.b(u"Command3")->click();
        // click() does nothing on a disabled button, so the order matters: a click that turns a
        // control off shuts out a later click on it, and Option2_4 must come first where the
        // paper's options are wanted.
        for (const char16_t* name : c.clicks) w.b(name)->click();
        for (const auto& [name, on] : c.enabled)
            EXPECT_EQ(w.c(name)->isEnabled(), on)
                << c.what << ": " << QString::fromUtf16(name).toStdString();
        for (const auto& [name, on] : c.checkedAfter)
            EXPECT_EQ(w.checked(name), on)
                << c.what << ": " << QString::fromUtf16(name).toStdString();
    }
}

// The three controls are switched on by hand first. Their check boxes are off in a fresh window,
// so only a rule applied on opening can turn them off again; without this step the test would pass
// with no rule at all.
TEST(MainWindow, OpeningThePanelAppliesTheCheckBoxRules) {
    Window w;
    w.c(u"Label7")->setEnabled(true);
    w.c(u"Text3")->setEnabled(true);
    w.c(u"Text10")->setEnabled(true);
    w.b(u"Command3")->click();
    EXPECT_FALSE(w.on(u"Label7"));
    EXPECT_FALSE(w.on(u"Text3"));
    EXPECT_FALSE(w.on(u"Text10"));
}

// Switches the reader to Nanhao and back. The colour, the family and the label are read after
// "Command4_3" has closed the panel, not straight after the option is clicked.
TEST(MainWindow, ThemeColourTellsTheReaderFamilies) {
    Window w;
    EXPECT_EQ(w.form->themeColour(), QColor(192, 192, 255));
    EXPECT_EQ(w.form->readerFamily(), u"Sekonic"_qs);
    EXPECT_EQ(w.form->palette().color(QPalette::Window), QColor(192, 192, 255));
    EXPECT_EQ(w.form->DBGrid1()->palette().color(QPalette::Base), QColor(0, 255, 255));
    w.b(u"Command3")->click();
    w.b(u"Option2_8")->click();
    w.b(u"Command4_3")->click();
    EXPECT_EQ(w.form->readerFamily(), u"Nanhao"_qs);
    EXPECT_EQ(w.form->themeColour(), QColor(255, 192, 128));
    // The colour has to reach the child widgets as well as the form, since a label with its own
    // background would otherwise stand out as a patch.
    EXPECT_EQ(w.c(u"Label5")->palette().color(QPalette::Window), QColor(255, 192, 128));
    EXPECT_EQ(qobject_cast<QLabel*>(w.c(u"Label12"))->text(), u"Nanhao"_qs);
    w.b(u"Command3")->click();
    w.b(u"Option2_9")->click();
    w.b(u"Command4_3")->click();
    // Only the other family is named in the window: with Sekonic the label goes back to empty.
    EXPECT_EQ(qobject_cast<QLabel*>(w.c(u"Label12"))->text(), QString());
    EXPECT_EQ(w.form->themeColour(), QColor(192, 192, 255));
}

// The order of clicks carries the test. Option2_4 makes the machine two-sided and so enables the
// paper, Option2_6 then takes effect, and going back to Option2_5 must undo it: Option2_7 ends up
// checked without having been clicked.
TEST(MainWindow, TamamMakesTheVariablesFollowTheControls) {
    Window w;
    w.b(u"Command3")->click();
    w.b(u"Option2_4")->click();
    w.b(u"Option2_6")->click();
    w.b(u"Option2_5")->click();  // back to one-sided: the paper goes to "Hayır"
    // A single digit is filled up to two, so "5" is kept as "05".
    qobject_cast<QLineEdit*>(w.c(u"Text2"))->setText(u"5"_qs);
    qobject_cast<QLineEdit*>(w.c(u"Text1"))->setText(u"txt"_qs);
    w.b(u"Command4_3")->click();
    EXPECT_TRUE(w.checked(u"Option2_7"));
    EXPECT_FALSE(w.form->settings().duplexPaper);
    EXPECT_FALSE(w.form->settings().TwoSidedReading);
    EXPECT_EQ(w.form->settings().FeedWaitSeconds, u"05"_qs);
    EXPECT_EQ(w.form->settings().DataExtension, u"txt"_qs);
}

// The limit holds for keys only. QLineEdit's own maxLength would cut setText() as well, so it
// can't serve here: a longer text from the settings must stay whole.
TEST(MainWindow, TypingIsLimitedButLongerSettingsShowWhole) {
    Window w;
    auto* text1 = qobject_cast<QLineEdit*>(w.c(u"Text1"));
    w.b(u"Command3")->click();
    text1->setFocus();
    // The field starts with "dat", which already fills the limit of three. With the text selected
    // the first key replaces it, and the fourth letter, "d", is the one refused.
    text1->selectAll();
    for (QChar ch : u"abcd"_qs) {
        // The event carries the letter as its text and no key code. It is sent straight to the
        // field, so the test does not depend on which window the desktop has made active.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(text1, &press);
    }
    EXPECT_EQ(text1->text(), u"abc"_qs);
    text1->setText(u"abcd"_qs);
    EXPECT_EQ(text1->text(), u"abcd"_qs);
}

TEST(MainWindow, ClosingIsRefused) {
    Window w;
    DialogHand hand;
    // Queued before close(), because the message is shown inside that call and has to be answered
    // before it returns.
    hand.answer(u"Tamam"_qs);
    w.form->close();
    ASSERT_EQ(hand.seen().size(), 1u);
    EXPECT_EQ(hand.seen()[0].text, u"Çıkış düğmesini kullanın lütfen"_qs);
    EXPECT_EQ(hand.seen()[0].buttons, QStringList{u"Tamam"_qs});
    EXPECT_TRUE(w.form->isVisible());
    // onEnd was not called: a refused close must not end the program behind the message.
    EXPECT_EQ(w.endCode, -1);
}

// The first window has no such program in its folder and must say so. The second, not built on
// Windows, gets a shell script in its place and shows the folder and the argument it was started
// with.
TEST(MainWindow, FormlarStartsDizgenOrSaysItIsMissing) {
    {
        Window w;
        DialogHand hand;
        hand.answer(u"Tamam"_qs);
        w.b(u"Command5")->click();
        ASSERT_EQ(hand.seen().size(), 1u);
        EXPECT_EQ(hand.seen()[0].text, u"Dizgen Programı bulunamadı."_qs);
    }
#ifndef _WIN32
    Window w([](const QString& dir) {
        // Found whatever the case of its name; it notes its folder and what it was given.
        const QString script = dir + u"/DIZGEN"_qs;
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script writes under a temporary name and renames it at the end. The loop below waits
        // for "started" to exist, so the file is complete by the time it is read.
        file.write(
            "#!/bin/sh\npwd -P > started.tmp\necho \"$@\" >> started.tmp\n"
            "mv started.tmp started\n");
        file.close();
        // Without the execute right the script is not taken for a program and would be passed
        // over.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeTextLines(dir + u"/sinav.fmt"_qs, {u"40=48=5=D="_qs});
    });
    DialogHand hand;
    // Typed in capitals while the file is "sinav.fmt": the argument checked below must carry the
    // file's real name, not the typed one.
    w.form->Combo1()->setEditText(u"SINAV"_qs);
    w.b(u"Command5")->click();
    const QString started = w.dir.filePath(u"started"_qs);
    // The script runs as a process of its own, so its file comes later. 400 waits of 10 ms give it
    // about four seconds before the read below fails.
    for (int i = 0; i < 400 && !QFile::exists(started); ++i) QThread::msleep(10);
    const std::optional<QStringList> lines = readTextLines(started);
    ASSERT_TRUE(lines);
    // Started in the program folder with the listed form.
    const QDir folder(QDir(w.dir.path()).canonicalPath());
    // "pwd -P" prints the path with symbolic links resolved, so the expected folder is the
    // canonical one. On a system whose temporary folder is a link, the plain path would differ.
    EXPECT_EQ(*lines, (QStringList{folder.path(), folder.filePath(u"sinav.fmt"_qs)}));
    EXPECT_TRUE(hand.seen().empty());
#endif
}

// The four steps show the order of search: nothing anywhere gives an empty name; a program beside
// the other programs is found; a file without the execute right in the program folder does not
// hide it; once that file may be run, it comes first.
TEST(MainWindow, DizgenIsLookedForInTheProgramFolderThenBesideTheProgram) {
    QTemporaryDir folder, programs;
    // A failed ASSERT inside this lambda leaves only the lambda; the test goes on and the checks
    // after it fail in turn.
    auto place = [](const QString& dir, const QString& name, bool executable) {
        QFile file(dir + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
    };
    EXPECT_EQ(findDizgen(folder.path(), programs.path()), QString());
    place(programs.path(), dizgenFileName(), true);
    EXPECT_EQ(findDizgen(folder.path(), programs.path()), programs.filePath(dizgenFileName()));
    place(folder.path(), dizgenFileName().toUpper(), false);  // not a program: passed over
    EXPECT_EQ(findDizgen(folder.path(), programs.path()), programs.filePath(dizgenFileName()));
    // Only the rights change here. The name stays in capitals, so this step also shows that the
    // case of the name does not matter in the program folder.
    QFile::setPermissions(folder.filePath(dizgenFileName().toUpper()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(findDizgen(folder.path(), programs.path()),
              folder.filePath(dizgenFileName().toUpper()));
}

// Both keys are sent as releases to the edit field inside the list. The plain 4 goes first: the
// flag must still be off after it, or the second check would prove nothing about Ctrl.
TEST(MainWindow, CtrlFourInTheFormListTurnsOnTheRawReply) {
    Window w;
    QWidget* edit = w.form->Combo1()->lineEdit();
    QKeyEvent plain(QEvent::KeyRelease, Qt::Key_4, Qt::NoModifier, u"4"_qs);
    QCoreApplication::sendEvent(edit, &plain);
    EXPECT_FALSE(w.form->state().ShowRawReply);
    QKeyEvent ctrl(QEvent::KeyRelease, Qt::Key_4, Qt::ControlModifier);
    QCoreApplication::sendEvent(edit, &ctrl);
    EXPECT_TRUE(w.form->state().ShowRawReply);
}

TEST(MainWindow, DurAsksTheBatchToStop) {
    Window w;
    // The button is off while no batch runs, and click() on a disabled button does nothing, so it
    // is enabled by hand here.
    w.b(u"Command12")->setEnabled(true);
    w.b(u"Command12")->click();
    EXPECT_TRUE(w.form->state().batch.StopRequested);
}

TEST(MainWindow, TimersAdvanceTheTickCount) {
    Window w;
    EXPECT_FALSE(w.form->Timer1()->isActive());
    EXPECT_EQ(w.form->Timer1()->interval(), 1000);
    w.form->op().setTimer1Enabled(true);
    EXPECT_TRUE(w.form->Timer1()->isActive());
    const int before = w.form->state().ticks.TickCount;
    // At 1 ms the timer is due in nearly each pass, so the test need not sit out the normal
    // interval.
    w.form->Timer2()->setInterval(1);
    QElapsedTimer t;
    t.start();
    while (w.form->state().ticks.TickCount == before && t.elapsed() < 10000) w.form->op().yield();
    // The loop also ends after ten seconds, so a count that stands still fails here instead of
    // hanging the run.
    EXPECT_NE(w.form->state().ticks.TickCount, before);
}

// One queue of replies serves five dialogs in turn: three message boxes answered by their button's
// caption, then an input box given "42", then one cancelled with nullopt. The cancelled box must
// return nullopt and not its default "1".
TEST(MainWindow, DialogsOfTheOperatorSeam) {
    Window w;
    DialogHand hand;
    hand.answer({u"&Evet"_qs, u"&Hayır"_qs, u"Tamam"_qs, u"42"_qs, std::nullopt});
    EXPECT_EQ(w.form->op().message(u"Devam?"_qs, Buttons::YesNo, Icon::Error, std::nullopt),
              Answer::Yes);
    EXPECT_EQ(w.form->op().message(u"Tekrar?"_qs, Buttons::YesNo, Icon::None, QString()),
              Answer::No);
    EXPECT_EQ(w.form->op().message(u"Bilgi"_qs, Buttons::Ok, Icon::None, u"Başlık"_qs), Answer::Ok);
    EXPECT_EQ(w.form->op().input(u"Sınıf"_qs, u"Sabit"_qs, u"1"_qs),
              std::optional<QString>(u"42"_qs));
    EXPECT_EQ(w.form->op().input(u"Sınıf"_qs, u"Sabit"_qs, u"1"_qs), std::nullopt);
    ASSERT_EQ(hand.seen().size(), 5u);
    EXPECT_EQ(hand.seen()[0].icon, QMessageBox::Critical);
    // No title and an empty title are different things: nullopt, given in the first call, becomes
    // "Varnel", while the empty QString of the second call stays empty.
    EXPECT_EQ(hand.seen()[0].title, u"Varnel"_qs);
    EXPECT_EQ(hand.seen()[0].buttons.size(), 2);
    EXPECT_EQ(hand.seen()[1].icon, QMessageBox::NoIcon);
    EXPECT_EQ(hand.seen()[1].title, QString());
    EXPECT_EQ(hand.seen()[2].title, u"Başlık"_qs);
    EXPECT_EQ(hand.seen()[3].title, u"Sabit"_qs);
    EXPECT_EQ(hand.seen()[3].text, u"Sınıf"_qs);
}

TEST(OpenDialog, RemembersTheLastFileAndKeepsItWhenCancelled) {
    Window w;
    const QString first = w.dir.filePath(u"sonuc.dat"_qs);
    DialogHand hand;
    // Three calls use up these five replies. The first picks the file and the second cancels. The
    // third takes the last three: a file in a missing folder, "Tamam" to the message about it, and
    // a cancel when the dialog comes back.
    hand.answer({first, QString(), w.dir.filePath(u"yok/x.dat"_qs), u"Tamam"_qs, QString()});
    OpenFileRequest request{u"Dosya Aç"_qs, {}, QString(), true};
    EXPECT_EQ(w.form->op().openFile(request), QDir::toNativeSeparators(first));
    EXPECT_EQ(w.form->op().openFile(request), QString());  // cancelled
    // A cancel returns an empty name to the caller but leaves the remembered one alone; the next
    // dialog starts from it.
    EXPECT_EQ(w.form->clsDialog().FileName, QDir::toNativeSeparators(first));
    // A folder that does not exist is refused and the dialog comes back.
    EXPECT_EQ(w.form->op().openFile(request), QString());
    ASSERT_EQ(hand.seen().size(), 5u);
    EXPECT_EQ(hand.seen()[0].title, u"Dosya Aç"_qs);
    EXPECT_EQ(hand.seen()[0].filters.front(), u"Veri Dosyaları (*.dat)"_qs);
    // With the extension "txt" text files come first.
    w.form->state().settings.DataExtension = u"txt"_qs;
    hand.answer(QString());
    w.form->op().openFile(request);
    ASSERT_EQ(hand.seen().size(), 6u);
    EXPECT_EQ(hand.seen()[5].filters.front(), u"Metin Dosyaları (*.txt)"_qs);
    // The second dialog was opened on the file picked in the first one.
    EXPECT_EQ(QFileInfo(hand.seen()[1].startFile).fileName(), u"sonuc.dat"_qs);
    // Entry 3 is the refusal and entry 4 the dialog shown again after it, both from the third
    // call.
    EXPECT_EQ(hand.seen()[3].kind, u"message"_qs);
    EXPECT_EQ(hand.seen()[4].kind, u"file"_qs);
}

// Takes the settings the whole way round: controls to file in the first window, file to controls
// in the second. The file's text is compared in between, so a mistake in writing can't be hidden
// by the same mistake in reading.
TEST(SettingsPanel, TamamSavesWhatTheNextStartShows) {
    QTemporaryDir dir;
    app();
    {
        // The braces destroy the first window before the second is made on the same folder; a
        // folder that is still held would end the second one at once.
        MainForm form(dir.path());
        form.onEnd = [](int) {};
        form.show();
        form.button(u"Command3"_qs)->click();
        // Option2_4 stands before Option2_6 on purpose, since the paper's options are enabled only
        // for a two-sided machine.
        for (const char16_t* name :
             {u"Option1_1", u"Option2_1", u"Option2_2", u"Option2_4", u"Option2_6", u"Check1",
              u"Check2", u"Check3", u"Check4", u"Check5_0", u"Check5_2", u"Check7", u"Check9"})
            form.button(QString::fromUtf16(name))->click();
        const std::pair<const char16_t*, const char16_t*> texts[] = {{u"Text1", u"txt"},
                                                                     {u"Text2", u"7"},
                                                                     {u"Text3", u"9"},
                                                                     {u"Text5", u"12"},
                                                                     {u"Text10", u";"}};
        for (const auto& [name, text] : texts)
            qobject_cast<QLineEdit*>(form.control(QString::fromUtf16(name)))
                ->setText(QString::fromUtf16(text));
        form.button(u"Command4_3"_qs)->click();
    }
    const std::optional<QStringList> lines = readTextLines(dir.filePath(u"sekonic.ini"_qs));
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (QStringList{u" 1 "_qs,    u" 1 "_qs, u" 1 "_qs, u" 1 "_qs, u" 1 "_qs,
                                   u"txt"_qs,    u"07"_qs,  u" 1 "_qs, u"9"_qs,   u" 1 "_qs,
                                   u" 1000 "_qs, u" 1 "_qs, u" 1 "_qs, u"12"_qs,  u" 1 "_qs,
                                   u" 0 "_qs,    u" 1 "_qs, u" 0 "_qs, u" 1 "_qs, u"02"_qs,
                                   u" 0 "_qs,    u" 1 "_qs, u"28"_qs,  u" 1 "_qs, u";"_qs}));

    MainForm again(dir.path());
    again.onEnd = [](int) {};
    auto checked = [&](const char16_t* name) {
        return again.button(QString::fromUtf16(name))->isChecked();
    };
    for (const char16_t* name : {u"Option1_1", u"Option2_1", u"Option2_2", u"Option2_4",
                                 u"Option2_6", u"Check1", u"Check2", u"Check3", u"Check4",
                                 u"Check5_0", u"Check5_2", u"Check7", u"Check9", u"Option2_9"})
        EXPECT_TRUE(checked(name)) << QString::fromUtf16(name).toStdString();
    // The one box of its three that was not clicked: each of them has to be stored for itself.
    EXPECT_FALSE(checked(u"Check5_1"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(again.control(u"Text2"_qs))->text(), u"07"_qs);
    EXPECT_EQ(qobject_cast<QLineEdit*>(again.control(u"Text10"_qs))->text(), u";"_qs);
    EXPECT_TRUE(again.settings().TwoSidedReading);
    EXPECT_EQ(again.settings().DataExtension, u"txt"_qs);
    // The field follows the check box as read from the file, before the panel is opened in this
    // window.
    EXPECT_TRUE(again.control(u"Text3"_qs)->isEnabled());
}

TEST(SettingsPanel, OneSidedMachineWritesOneSidedPaper) {
    Window w;
    w.b(u"Command3")->click();
    w.b(u"Option2_4")->click();
    w.b(u"Option2_6")->click();
    w.b(u"Option2_5")->click();
    w.b(u"Command4_3")->click();
    const QStringList lines = readTextLines(w.dir.filePath(u"sekonic.ini"_qs)).value();
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[3], u" 0 "_qs);
    EXPECT_EQ(lines[4], u" 0 "_qs);
    EXPECT_TRUE(w.checked(u"Option2_7"));
}

TEST(SettingsPanel, NanhaoFromTheFileIsReachedOverUsb) {
    Window w([](const QString& dir) {
        // Lines left empty must not upset the reading; only the two set below say anything.
        QStringList lines(25, QString());
        // The file contradicts itself on purpose: Nanhao with a serial port. The reader's family
        // wins, so the connection becomes USB and the serial port is disabled.
        lines[0] = u" 0 "_qs;   // Com1
        lines[17] = u" 1 "_qs;  // Nanhao
        writeTextLines(dir + u"/SEKONIC.INI"_qs, lines);
    });
    EXPECT_TRUE(w.checked(u"Option1_2"));
    EXPECT_EQ(w.form->settings().connection, Connection::Usb);
    EXPECT_EQ(w.form->readerFamily(), u"Nanhao"_qs);
    EXPECT_FALSE(w.on(u"Option1_0"));
}

// "&Tamam" on a stopped batch: the serial ports are one reader, so Com1 keeps "Devam"; USB is
// another reader, and the batch ends.
TEST(SettingsPanel, AnotherReaderEndsTheStoppedBatch) {
    Window w;
    ProgramState& state = w.form->state();
    state.batch.reader = &chosenReader(state);  // a batch on the serial reader ("USB 731")
    batchStopped(state, BatchPhase::Stopped);
    // Both passes use the same stopped batch, so their order matters: once USB has ended it, there
    // would be nothing left for the other port to keep.
    for (const auto& [option, caption] :
         {std::pair{u"Option1_0", u"&Devam"}, std::pair{u"Option1_2", u"&Oku"}}) {
        w.b(u"Command3")->click();
        w.b(option)->click();
        w.b(u"Command4_3")->click();
        EXPECT_EQ(w.b(u"Command1")->text(), QString::fromUtf16(caption));
    }
}

// The exit adds the name in the form list as one more line after the 25 of the settings, so
// "SINAV" gives 26. An empty field adds nothing, not even an empty line.
TEST(ProgramExit, AppendsTheFormNameAndEnds) {
    struct Case {
        const char16_t* form;
        int lines;
    } cases[] = {{u"SINAV", 26}, {u"", 25}};
    for (const Case& c : cases) {
        Window w;
        w.b(u"Command3")->click();
        // Writes the settings first, so the count below shows what the exit itself added.
        w.b(u"Command4_3")->click();
        w.form->Combo1()->setEditText(QString::fromUtf16(c.form));
        w.b(u"Command2")->click();
        EXPECT_EQ(w.endCode, 0);
        EXPECT_TRUE(w.form->ended());
        const QStringList lines = readTextLines(w.dir.filePath(u"sekonic.ini"_qs)).value();
        EXPECT_EQ(lines.size(), c.lines);
        if (c.lines == 26) {
            EXPECT_EQ(lines.back(), u"SINAV"_qs);
        }
    }
}

// Both cases stop the start of a batch partway, after "&Oku" has been pressed, and the buttons
// must come back as they were. "Command12" in particular must be off again.
TEST(BatchStart, GivingUpLeavesTheWindowAsAfterABatch) {
    struct Case {
        const char* what;
        const char16_t* form;  // typed into the form list
        std::vector<Reply> replies;
        // An empty entry stands for a dialog that must appear but whose text isn't compared, as
        // with the file dialog of the second case. The number of entries is the number of dialogs
        // expected.
        QStringList messages;
    } cases[] = {
        {"no such form",
         u"YOK",
         {u"Tamam"_qs},
         {u"Dosya bulunamadı. Lütfen başka dosya ismi girin ya da yeni form hazırlayınız."_qs}},
        {"data file dialog cancelled", u"SINAV", {QString()}, {QString()}},
    };
    for (const Case& c : cases) {
        Window w([](const QString& dir) {
            // A form that can be read, so the second case gets past the form and reaches the data
            // file dialog.
            writeTextLines(dir + u"/sinav.fmt"_qs, {u"40=48=5=D="_qs, u"01=01=01=02=x=Y=AB=Q="_qs});
        });
        DialogHand hand;
        for (const Reply& r : c.replies) hand.answer(r);
        w.form->Combo1()->setEditText(QString::fromUtf16(c.form));
        // Enter presses the default button "&Oku", also from the form list.
        w.form->Combo1()->lineEdit()->setFocus();
        // Returns only after the dialogs opened by the key have been answered from the queue.
        QTest::keyClick(w.form->Combo1()->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(hand.done()) << c.what;
        ASSERT_EQ(hand.seen().size(), static_cast<std::size_t>(c.messages.size())) << c.what;
        if (!c.messages.front().isEmpty()) {
            EXPECT_EQ(hand.texts(), c.messages) << c.what;
        }
        for (const char16_t* on : {u"Command1", u"Command2", u"Command3", u"Command13", u"Combo1"})
            EXPECT_TRUE(w.on(on)) << c.what << " " << QString::fromUtf16(on).toStdString();
        EXPECT_FALSE(w.on(u"Command12")) << c.what;
        EXPECT_EQ(w.b(u"Command1")->text(), u"&Oku"_qs) << c.what;
    }
}

// The temporary folder is empty, so these values come from the program alone. Other tests click
// away from them: if a default changes, check the click lists of those tests too.
TEST(MainWindow, StartsWithTheDefaultsWithoutASettingsFile) {
    Window w;
    EXPECT_EQ(w.form->Timer2()->interval(), 750);
    EXPECT_TRUE(w.form->Timer2()->isActive());
    for (const char16_t* on :
         {u"Option1_0", u"Option2_0", u"Option2_3", u"Option2_5", u"Option2_7", u"Option2_9"})
        EXPECT_TRUE(w.checked(on)) << QString::fromUtf16(on).toStdString();
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.c(u"Text1"))->text(), u"dat"_qs);
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.c(u"Text2"))->text(), u"00"_qs);
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.c(u"Text10"))->text(), QString());
    EXPECT_EQ(w.form->Data1Caption()->text(), u"Sayac: 0 / 0"_qs);
}

TEST(MainWindow, DisabledControlsLookDisabled) {
    Window w;
    w.b(u"Command3")->click();
    // The rules have turned these off: the paper of a one-sided machine, the upper limit
    // without its check box, the separator box; and "&Dur" while no batch runs.
    const char16_t* off[] = {u"FrameKagit", u"Option2_6", u"Option2_7", u"Label7",
                             u"Text3",      u"Text10",    u"Command12", u"Command1"};
    for (const char16_t* name : off) {
        QWidget* c = w.c(name);
        // The colours below say nothing about a control that is still enabled, so the test stops
        // here if a rule has not turned it off.
        ASSERT_FALSE(c->isEnabled()) << QString::fromUtf16(name).toStdString();
        // A line edit draws its contents with the Text role; the other widgets name the role of
        // their foreground themselves.
        const QPalette::ColorRole role =
            qobject_cast<QLineEdit*>(c) ? QPalette::Text : c->foregroundRole();
        // Two conditions together: the disabled colour differs from the enabled one, and it is the
        // application's own disabled colour. Setting the black for all states of a control would
        // break both.
        EXPECT_NE(c->palette().color(QPalette::Disabled, role),
                  c->palette().color(QPalette::Active, role))
            << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(c->palette().color(QPalette::Disabled, role),
                  QApplication::palette(c).color(QPalette::Disabled, role))
            << QString::fromUtf16(name).toStdString();
    }
    // Enabled captions keep the program's black.
    for (const char16_t* name : {u"Option2_4", u"Option2_5", u"Check1", u"Label5"})
        EXPECT_EQ(w.c(name)->palette().color(QPalette::Active, QPalette::WindowText),
                  QColor(Qt::black))
            << QString::fromUtf16(name).toStdString();
}

TEST(MainWindow, TheOpenPanelHidesTheGridsNavigationBar) {
    Window w;
    QWidget* bar = w.c(u"Data1");
    EXPECT_TRUE(bar->isVisible());
    w.b(u"Command3")->click();
    const QRect panel = w.form->SSTab1()->geometry();
    // The bar may be hidden or lie wholly under the panel; both leave nothing of it to be seen.
    EXPECT_TRUE(!bar->isVisible() || panel.contains(bar->geometry()));
    w.b(u"Command4_3")->click();
    EXPECT_TRUE(bar->isVisible());
}

// The panel stands on the window's colour: the grid's and the display's cyan, larger than
// the panel, does not show around it.
TEST(MainWindow, TheOpenPanelShowsNoCyanAroundIt) {
    Window w;
    w.b(u"Command3")->click();
    const QRect panel = w.form->SSTab1()->geometry();
    // grab() draws the window with its children into a picture. Its pixels are compared with the
    // panel's geometry directly, which fits a device pixel ratio of 1.
    const QImage shot = w.form->grab().toImage();
    int cyan = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            cyan += !panel.contains(x, y) && shot.pixelColor(x, y) == QColor(0x00, 0xFF, 0xFF);
    EXPECT_EQ(cyan, 0);
    // The cyan parts must be back after closing, so the panel may cover or hide them but not take
    // them away for good.
    w.b(u"Command4_3")->click();
    for (const char16_t* name : {u"DBGrid1", u"Data1", u"Picture3"})
        EXPECT_TRUE(w.c(name)->isVisible()) << QString::fromUtf16(name).toStdString();
}

// "Besle" looks like the other buttons of its row (but "&Oku", the default button, which the
// style marks as such).
TEST(MainWindow, TheButtonRowLooksAlike) {
    Window w;
    const auto face = [&](const char16_t* name) {
        // One pixel, an eighth of the width in and halfway down, stands for the face of the
        // button, clear of its edge.
        const QImage shot = w.b(name)->grab().toImage();
        return shot.pixelColor(shot.width() / 8, shot.height() / 2);
    };
    for (const char16_t* name : {u"Command5", u"Command13", u"Command3", u"Command2"})
        EXPECT_EQ(face(u"Command6"), face(name)) << QString::fromUtf16(name).toStdString();
}

// Every button the operator answers has an Alt key: "Devam" on the window, "İptal" in the
// message boxes and the input box.
TEST(MainWindow, DevamAndIptalHaveAccessKeys) {
    Window w;
    // The text is given without a mark, and the button must still end up with one: mnemonic()
    // reads Alt+D from the text it really shows.
    w.form->op().setText(Control::Command1, u"Devam"_qs);
    EXPECT_EQ(QKeySequence::mnemonic(w.b(u"Command1")->text()), QKeySequence(Qt::ALT | Qt::Key_D));
    QStringList cancels;
    DialogHand hand;
    // Runs while each dialog is still open, when it is the active modal widget and its buttons can
    // be searched.
    hand.onDialog = [&](const SeenDialog&) {
        // The mark is removed from a copy for the comparison; the list keeps the text with it,
        // since the key is read from there.
        for (QAbstractButton* b :
             QApplication::activeModalWidget()->findChildren<QAbstractButton*>())
            if (b->text().remove(u'&') == u"İptal") cancels << b->text();
    };
    hand.answer({u"&Evet"_qs, std::nullopt});
    w.form->op().message(u"Sürdürülsün mü?"_qs, Buttons::YesNoCancel, Icon::None, std::nullopt);
    w.form->op().input(u"Sınıf"_qs, u"Sabit"_qs, QString());
    // One from the message box and one from the input box. The count keeps the loop below from
    // passing on an empty list.
    ASSERT_EQ(cancels.size(), 2);
    for (const QString& cancel : cancels)
        EXPECT_EQ(QKeySequence::mnemonic(cancel), QKeySequence(Qt::ALT | Qt::Key_P))
            << cancel.toStdString();
}

// Looks for Qt's English captions and expects none, so the exact Turkish wording stays free.
// Captions are tried with and without the mark, as either form would be a miss.
TEST(MainWindow, QtsOwnDialogsSpeakTurkish) {
    Window w;
    QStringList texts;
    DialogHand hand;
    hand.onDialog = [&](const SeenDialog&) {
        QWidget* dialog = QApplication::activeModalWidget();
        for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) texts << b->text();
    };
    hand.answer(QString());
    w.form->op().openFile(OpenFileRequest{u"Dosya Aç"_qs, {}, QString(), true});
    // With no text collected each check below would pass without having looked at a dialog.
    ASSERT_FALSE(texts.isEmpty());
    for (const char16_t* english :
         {u"Look in:", u"File name:", u"Files of type:", u"&Open", u"Open", u"Cancel", u"&Cancel"})
        EXPECT_FALSE(texts.contains(QString::fromUtf16(english)))
            << QString::fromUtf16(english).toStdString() << " in "
            << texts.join(u'|').toStdString();
}

// The data-file dialog at its first size shows every column of its list whole, and names a
// folder's and a file's type in Turkish whatever the system's language.
TEST(MainWindow, TheFileDialogsListIsWholeAndTurkish) {
    Window w([](const QString& dir) {
        QDir(dir).mkdir(u"arsiv"_qs);
        writeTextLines(dir + u"/eski.dat"_qs, {u"x"_qs});
    });
    // Gathered while the dialog is open and judged after it has closed, so a problem in one column
    // does not keep the others from being reported.
    QStringList problems;
    DialogHand hand;
    hand.onDialog = [&](const SeenDialog&) {
        // "treeView" is the object name Qt's own file dialog gives its detailed list.
        auto* list = QApplication::activeModalWidget()->findChild<QTreeView*>(u"treeView"_qs);
        if (!list) {
            problems << u"no detailed list"_qs;
            return;
        }
        QAbstractItemModel* model = list->model();
        // Finds the row by the name in column 0 and returns its type from column 2. An empty
        // result means that the row or its type is not there yet, which the wait below relies on.
        const auto typeOf = [&](const QString& name) {
            for (int r = 0; r < model->rowCount(list->rootIndex()); ++r)
                if (model->index(r, 0, list->rootIndex()).data().toString() == name)
                    return model->index(r, 2, list->rootIndex()).data().toString();
            return QString();
        };
        // The list is read in a thread of its own.
        if (!QTest::qWaitFor([&] { return !typeOf(u"eski.dat"_qs).isEmpty(); }, 10000))
            problems << u"the list stays empty"_qs;
        if (typeOf(u"arsiv"_qs) != u"Klasör") problems << u"arsiv: "_qs + typeOf(u"arsiv"_qs);
        if (typeOf(u"eski.dat"_qs) != u"DAT Dosyası")
            problems << u"eski.dat: "_qs + typeOf(u"eski.dat"_qs);
        const QHeaderView* header = list->header();
        int total = 0;
        for (int c = 0; c < header->count(); ++c) {
            // A column needs the wider of its heading and its widest entry; for the names in
            // column 0 only the heading counts, since a long file name has no limit. The cast is
            // needed because sizeHintForColumn() is public in QAbstractItemView but protected in
            // QTreeView.
            const int needed = std::max(
                header->sectionSizeHint(c),
                c == 0 ? 0 : static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(c));
            if (header->sectionSize(c) < needed)
                problems << QStringLiteral("column %1: %2 < %3")
                                .arg(c)
                                .arg(header->sectionSize(c))
                                .arg(needed);
            total += header->sectionSize(c);
        }
        // Columns that are each wide enough could still push the last one out of view, so their
        // sum has to fit too.
        if (total > list->viewport()->width()) problems << u"wider than the list"_qs;
    };
    hand.answer(QString());
    w.form->op().openFile(OpenFileRequest{u"Dosya Aç"_qs, {}, QString(), true});
    ASSERT_EQ(hand.seen().size(), 1u);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST(MainWindow, EveryFontFamilyHasALegibleStandIn) {
    Window w;
    // The families the window names, and what stands in where they are missing.
    struct Case {
        const char16_t* control;
        QStringList families;
    } cases[] = {
        {u"Command1", {u"Comic Sans MS"_qs, u"Comic Neue"_qs, u"DejaVu Sans"_qs}},
        {u"Label5", {u"Arial"_qs, u"Liberation Sans"_qs, u"DejaVu Sans"_qs}},
        {u"DBGrid1", {u"Courier New"_qs, u"Liberation Mono"_qs, u"DejaVu Sans Mono"_qs}},
    };
    for (const Case& c : cases) {
        const QFont font = w.c(c.control)->font();
        // A substitute does not change the font's own name: family() stays the one asked for,
        // whatever is drawn.
        EXPECT_EQ(font.family(), c.families.front());
        // Qt keeps the names of substitutes in lower case.
        QStringList standIns = c.families.mid(1);
        for (QString& f : standIns) f = f.toLower();
        EXPECT_EQ(QFont::substitutes(c.families.front()), standIns);
        // On a machine with any of them, one of them is what is drawn.
        const QStringList installed = QFontDatabase::families();
        // Where none of the families is installed, the system picks something else and the last
        // check can't hold, so it is left out there.
        const bool any = std::any_of(c.families.begin(), c.families.end(),
                                     [&](const QString& f) { return installed.contains(f); });
        if (any) {
            // QFontInfo tells which font is really used, while QFont only repeats the request.
            EXPECT_TRUE(c.families.contains(QFontInfo(font).family()))
                << QFontInfo(font).family().toStdString();
        }
    }
}

TEST(ProgramStart, AFolderAnotherProgramHoldsEndsTheWindowTouchingNothing) {
    app();
    QTemporaryDir dir;
    FolderLock holder;
    // The lock is taken in this same process before the form exists, so the form meets a folder
    // that is already held.
    ASSERT_EQ(holder.lock(dir.path()), FolderLock::Result::Held);
    DialogHand hand;
    // The message comes up inside the form's constructor, so its answer has to be waiting before
    // that.
    hand.answer(u"Tamam"_qs);
    MainForm form(dir.path());
    EXPECT_TRUE(form.ended());
    ASSERT_EQ(hand.seen().size(), 1u);
    EXPECT_EQ(hand.seen()[0].icon, QMessageBox::Critical);
    // The number is that of the process holding the folder, here the test's own, because the
    // holder lives in it.
    EXPECT_TRUE(hand.seen()[0].text.startsWith(
        u"Bu program klasörü başka bir çalışan program tarafından kullanılıyor (işlem numarası "_qs +
        QString::number(QCoreApplication::applicationPid()) + u")"_qs));
    // Only the holder's lock file may be there: a window turned away must not leave a settings
    // file in a folder that another program is using.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{kFolderLockName});
    // A batch whose window has ended (a handler run inside one of its event passes ended the
    // program) reads no further sheet: its next pass ends it too.
    EXPECT_THROW(form.op().yield(), ProgramEnd);
    EXPECT_THROW(form.op().waitForEvents(), ProgramEnd);
}
