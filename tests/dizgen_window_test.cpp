// The designer's window: forms opened and saved byte for byte, property edits written as the
// form file's syntax says, the question before saving a form the reading program refuses, the
// templates of "Yeni" and the sample sheet's data-file line.

#include "dizgen/dizgen_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "dizgen/line_preview.h"
#include "dizgen/sample_line.h"
#include "formdef/form_reader.h"
#include "settings/settings_file.h"
#include "tests/ui_driver.h"

using namespace varnel;
using namespace varnel::dizgen;

namespace {

// The file is opened without text mode, so CR and LF reach the comparisons untouched. ASSERT
// cannot be used in a function that returns a value, so a failed open is recorded and an empty
// array comes back.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString sample(const char* name) {
    return QStringLiteral(VARNEL_SOURCE_DIR "/samples/") + QString::fromLatin1(name);
}

// Member order matters: the application exists before any widget, the folder before the window
// that is given its path, and at the end the window goes before the folder is deleted. Working on
// a copy keeps saves out of the samples.
struct Open {
    QApplication& app = varnel::testing::app();
    QTemporaryDir dir;
    DizgenWindow window{dir.path()};
    QString path;
    QByteArray original;
    // A copy of `source` in the program folder, opened.
    explicit Open(const QString& source, const QByteArray& bytes = {}) {
        path = dir.filePath(QStringLiteral("form.fmt"));
        // With `bytes` given, `source` is not read, so such callers pass an empty QString. An
        // empty array means "use the source", so an empty form cannot be tested through this
        // constructor.
        original = bytes.isEmpty() ? bytesOf(source) : bytes;
        writeBytes(path, original);
        EXPECT_TRUE(window.openForm(path));
        window.show();
        QApplication::setActiveWindow(&window);
    }
    template <class W>
    W* find(const char16_t* name) {
        W* w = window.findChild<W*>(QString::fromUtf16(name));
        EXPECT_TRUE(w) << QString::fromUtf16(name).toStdString();
        return w;
    }
    // Selecting all first makes the typed text replace the old value. Return ends the edit as a
    // user would; setting the text from code would not emit editingFinished.
    void type(const char16_t* box, const QString& text) {
        auto* edit = find<QLineEdit>(box);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void choose(const char16_t* box, const QString& data) {
        auto* combo = find<QComboBox>(box);
        const int at = combo->findData(data);
        ASSERT_GE(at, 0) << data.toStdString();
        combo->setCurrentIndex(at);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        Q_EMIT combo->activated(at);
    }
    QByteArray saved() {
        EXPECT_TRUE(window.saveForm());
        return bytesOf(path);
    }
};

}  // namespace

TEST(DizgenWindow, OpenAndSaveWithoutAnEditKeepEveryByte) {
    QStringList forms;
    QDirIterator it(QStringLiteral(VARNEL_SOURCE_DIR "/samples"), {QStringLiteral("*.fmt")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) forms << it.next();
    // Without a lower bound, a wrong samples path would give an empty list and the loop would pass
    // having tested nothing.
    ASSERT_GE(forms.size(), 7);
    for (const QString& form : forms) {
        Open t(form);
        EXPECT_EQ(t.saved(), t.original) << form.toStdString();
    }
    // A file the designer did not write: lone line ends, a line it cannot draw, trailing text.
    Open odd(QString(),
             "40=48=5=T=#=-=not=\n05=14=03=07=x=D=ABCDE=E1=No=\r12=10=01=02=?=Q=xy==\r\n"
             "\r\nafter the empty line");
    EXPECT_EQ(odd.saved(), odd.original);
}

TEST(DizgenWindow, PropertyEditsWriteTheLineAsTheFileSyntaxSays) {
    Open t(sample("sinav.fmt"));
    Designer& d = t.window.designer();
    // Window numbers count from 1, in the order of the lines below the header.
    d.select(4);
    t.type(u"FieldName", u"Ad Soyad"_qs);
    t.choose(u"Kind", u"W"_qs);
    t.choose(u"Pitch", u"2"_qs);
    QByteArray expected = t.original;
    // Three values change: D becomes D1 (pitch 2), Y0 becomes W0 with its digit kept, and the
    // name. The text is Windows-1254, and the literal is broken after \xc7 because the D, E and F
    // that follow would be read as more hex digits. If the old line were not found, nothing would
    // be replaced and the comparison would fail.
    expected.replace(
        "14=42=01=15=1=D=ABC\xc7"
        "DEFG\xd0HI\xddJKLMNO\xd6PRS\xdeTU\xdcVYZ=Y0=Ad\xfd Soyad\xfd=",
        "14=42=01=15=1=D1=ABC\xc7"
        "DEFG\xd0HI\xddJKLMNO\xd6PRS\xdeTU\xdcVYZ=W0=Ad Soyad=");
    EXPECT_EQ(t.saved(), expected);
    // The meaning of the code is shown with it.
    EXPECT_TRUE(t.find<QLabel>(u"Derived")->text().contains(u"13–27. sütunlar"_qs));

    // Moved to the back side: the line goes after the front windows, marked "/".
    d.select(2);
    // Six windows are in the form. Taking out window 2 moves 3 to 6 down to 2 to 5, so the moved
    // line becomes 6, is the first back window, and stays selected.
    t.find<QCheckBox>(u"Back")->click();
    EXPECT_EQ(d.document().windowLine(6), u"/03=03=14=15=1=Y=AB=W0=Kitapçık Türü="_qs);
    EXPECT_EQ(d.form().FirstBackWindow, 6);
    EXPECT_EQ(d.selected(), 6);

    // Bounds of a range window, a name read as a number behind the tenth value.
    Open range(sample("kurs.fmt"));
    range.window.designer().select(4);
    range.type(u"MaxValue", u"10"_qs);
    range.type(u"FieldName", u"2024"_qs);
    EXPECT_EQ(range.window.designer().document().windowLine(4),
              u"03=12=20=21=1=D=0123456789=B0=1=10=10=2024"_qs);
    // A window line the grid cannot draw is edited as it stands.
    Open raw(QString(), "40=48=5=D=\r\n12=10=01=02=1=Y=AB=T0=\r\n");
    raw.window.designer().select(1);
    raw.type(u"RawLine", u"10=12=01=02=1=Y=AB=T0="_qs);
    EXPECT_EQ(raw.saved(), QByteArray("40=48=5=D=\r\n10=12=01=02=1=Y=AB=T0=\r\n"));
}

TEST(DizgenWindow, SavingAFormTheReadingProgramRefusesAsksFirst) {
    // The threshold is decimal in the file and hexadecimal in the message: 16 is shown as 10, one
    // above the highest allowed, 15.
    Open t(QString(), "40=48=16=D=*= =\r\n01=01=01=05=1=Y=ABCDE=T0=S=\r\n");
    t.window.designer().select(1);
    t.type(u"FieldName", u"Soru"_qs);
    varnel::testing::DialogHand hand;
    // The answer has to be set before saveForm, because the question is asked and answered inside
    // that call.
    hand.answer(u"&Hayır"_qs);
    EXPECT_FALSE(t.window.saveForm());
    // Answering no must leave the file as it was, though the form in the window has been edited.
    EXPECT_EQ(bytesOf(t.path), t.original);
    ASSERT_EQ(hand.seen().size(), 1u);
    EXPECT_TRUE(
        hand.seen()[0].text.contains(u"Formun eşik değeri (10) 0 ile 15 arasında olmalı."_qs));
    EXPECT_EQ(hand.seen()[0].buttons, (QStringList{u"&Evet"_qs, u"&Hayır"_qs}));
    hand.answer(u"&Evet"_qs);
    EXPECT_TRUE(t.window.saveForm());
    EXPECT_EQ(bytesOf(t.path), QByteArray("40=48=16=D=*= =\r\n01=01=01=05=1=Y=ABCDE=T0=Soru=\r\n"));
    EXPECT_FALSE(t.window.designer().modified());
}

TEST(DizgenWindow, TemplatesAreTheSampleFilesAndReadClean) {
    QApplication& app = varnel::testing::app();
    (void)app;
    QTemporaryDir dir;
    DizgenWindow window(dir.path());
    int files = 0;
    for (const FormTemplate& t : formTemplates()) {
        window.newForm(t);
        const Designer& d = window.designer();
        EXPECT_TRUE(d.findings().empty()) << t.title.toStdString();
        EXPECT_TRUE(d.path().isEmpty());
        // A template without a resource has no sample file to be compared with; it is checked for
        // findings and for having no path, then skipped.
        if (t.resource.isEmpty()) continue;
        const QString file =
            QStringLiteral(VARNEL_SOURCE_DIR "/samples/templates/") + t.resource.section(u'/', -1);
        EXPECT_EQ(d.document().toBytes(), bytesOf(file));
        EXPECT_GT(d.windowCount(), 3);
        ++files;
    }
    // Counts the templates that were really compared, so the test cannot pass by skipping them. A
    // new template with a resource needs this number raised.
    EXPECT_EQ(files, 3);
}

TEST(DizgenWindow, TheSampleLineIsTheBatchsLineForTheAnswers) {
    Open t(sample("sinav.fmt"));
    auto* answers = t.find<QLineEdit>(u"Answers");
    answers->setText(u"1234567890|A|C|ALİ VELİ|ABCDEABCDEABCDEABCDE|EDCBAEDCBAEDCBAEDCBA"_qs);
    // setText does not emit editingFinished, so the preview would not be told of the new answers
    // without this. The answers are split at "|", one for each window in order.
    Q_EMIT answers->editingFinished();
    // A reference, not a copy: the checks after the second edit read the preview's new result
    // through it.
    const SampleLine& line = t.find<LinePreview>(u"LinePreview")->sample();
    EXPECT_EQ(line.line,
              u"1234567890AC"
              "ALİ VELİ       "
              "ABCDEABCDEABCDEABCDE"
              "EDCBAEDCBAEDCBAEDCBA"_qs);
    ASSERT_EQ(line.places.size(), 6u);
    // The first three fields take 10 + 1 + 1 = 12 characters, so the name starts at column 13. Its
    // 8 characters are padded to the window's 15, which ends it at column 27.
    EXPECT_EQ(line.places[3].first, 13);
    EXPECT_EQ(line.places[3].last, 27);
    // An answer no bubble of the window gives is told, with the window.
    answers->setText(u"|X"_qs);
    Q_EMIT answers->editingFinished();
    // The text "|X" leaves window 1 empty and gives X to window 2, whose characters are A and B.
    // The error names window 2, and no partial line is kept beside it.
    EXPECT_TRUE(line.line.isEmpty());
    EXPECT_TRUE(line.error.startsWith(u"2 nolu pencerenin cevabı"_qs)) << line.error.toStdString();

    // The settings' separator stands between the fields; fixed values and counters show.
    const FormDefinition anket = *readFormDefinition(sample("anket.fmt"));
    const SampleLine separated = sampleLine(anket, randomAnswers(anket, 3), u";"_qs);
    EXPECT_TRUE(separated.error.isEmpty()) << separated.error.toStdString();
    EXPECT_TRUE(separated.line.startsWith(u"123456;00001;"_qs)) << separated.line.toStdString();
    // Places count the separators too: six characters and one ";" fill columns 1 to 7, so the
    // second field starts at 8.
    EXPECT_EQ(separated.places[1].first, 8);
}

TEST(DizgenWindow, TheChecksAreTheBatchStartsWithTheFoldersReader) {
    QApplication& app = varnel::testing::app();
    (void)app;
    const QByteArray tall = "160=48=5=D=*= =\r\n150=160=01=05=1=Y=ABCDE=T0=Son=\r\n";
    QByteArray sets = "40=48=5=D=*= =\r\n";  // 21 character sets: more than a Nanhao holds
    // Each window adds its own set on its own line, from AB for window 1 to AV for window 21, so
    // no two sets are equal and no two windows overlap.
    for (int i = 1; i <= 21; ++i)
        sets += QStringLiteral("%1=%1=01=02=1=Y=A%2=T0=S=\r\n")
                    .arg(i, 2, 10, QChar(u'0'))
                    .arg(QChar(u'A' + i))
                    .toLatin1();
    // The same form can be refused for one reader and merely warned about for another, so each
    // form is tried with a reader that takes it and one that does not.
    struct Case {
        ReaderKind reader;
        QByteArray form;
        QString refusal;  // what the batch start says, empty for none
        QString warning;  // what another reader could not read
    } cases[] = {
        {ReaderKind::SekonicUsb,
         tall,
         u"1 nolu pencere 155. okuma satırını aşıyor (satır 150 - 160)."_qs,
         {}},
        {ReaderKind::SekonicSerial,
         tall,
         {},
         u"Uyarı: Sekonic (USB) okuyucuda okunmaz: 1 nolu pencere 155. okuma satırını aşıyor "
         u"(satır 150 - 160)."_qs},
        {ReaderKind::SekonicUsb, sets, {}, u"Uyarı: Nanhao (USB) okuyucuda okunmaz: Formda 21"_qs},
        {ReaderKind::Nanhao, sets, u"Formda 21"_qs, {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        Settings settings;
        selectReader(settings, c.reader);
        // The settings are written before the window is built, since the folder path is the one
        // thing the window is given to find its reader by.
        ASSERT_TRUE(writeSettingsFile(dir.path(), settings));
        DizgenWindow window(dir.path());
        window.designer().reset(FormDocument::fromBytes(c.form), {});
        QStringList refusals;
        for (const Finding& f : window.designer().findings()) {
            if (f.refusal) refusals << f.text;
            if (f.text.contains(u"1 nolu pencere"_qs)) EXPECT_EQ(f.window, 1);
        }
        // Checked in both directions: a form with no expected refusal must not be marked as
        // refused.
        EXPECT_EQ(window.designer().refused(), !c.refusal.isEmpty());
        if (!c.refusal.isEmpty())
            EXPECT_TRUE(refusals.join(u'\n').contains(c.refusal))
                << refusals.join(u'\n').toStdString();
        // Warnings are looked for in the list the user sees, not in findings(). An empty expected
        // warning is not checked, so other warnings may stand there.
        auto* list = window.findChild<QListWidget*>(u"Findings"_qs);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        if (!c.warning.isEmpty())
            EXPECT_TRUE(shown.join(u'\n').contains(c.warning)) << shown.join(u'\n').toStdString();
    }
}
