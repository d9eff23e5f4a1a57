/*
 * Checks that lines of a form file can be taken apart into fields, edited and written back without
 * disturbing the text an edit did not mean. A line is read into WindowFields or HeaderFields, a
 * test may change members there, and writeWindowLine or writeHeaderLine builds the new line, on
 * top of the old one when that is passed and from nothing otherwise. FormDocument does the same
 * for whole files, and its bytes are compared after lines are set, inserted, moved or removed.
 * What was written is also read again, so that writer and reader must agree.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "formdef/form_document.h"
#include "formdef/form_json.h"
#include "formdef/form_lines.h"
#include "formdef/form_reader.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

// EXPECT is used because ASSERT needs a function that returns void. A file that does not open is
// reported with its path, and its bytes come back empty.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Goes from bytes to form without a FormDocument, so that a document's definition() is compared
// with a parse that does not depend on how the document keeps its lines.
FormDefinition readAsTheProgramDoes(const QByteArray& bytes) {
    return parseFormDefinition(splitTextLines(fromCp1254(bytes)));
}

// As text, two forms that differ are both printed on failure, while a comparison with == only
// reports false.
std::string json(const FormDefinition& form) {
    return formDefinitionJson(form, {}).toStdString();
}

// Every form the repository ships or fuzzes with: the sample forms, the designer's templates
// and the fuzz corpus's forms.
QStringList everyForm() {
    QStringList files;
    for (const char* dir : {"samples", "fuzz/corpus"}) {
        // The source folder is compiled in, so the forms are found whatever the working directory
        // is.
        QDirIterator it(QStringLiteral(VARNEL_SOURCE_DIR "/") + QString::fromLatin1(dir),
                        {QStringLiteral("*.fmt")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
    }
    // QDirIterator promises no order; sorting makes the runs alike.
    files.sort();
    return files;
}

// The back side comes out of parseWindowLine through the pointer and has to be handed on, or a
// line starting with a slash would lose it.
WindowFields fieldsOf(const QString& line) {
    bool back = false;
    const WindowDef w = parseWindowLine(line, &back);
    return windowFields(w, back);
}

}  // namespace

TEST(FormWriter, EveryShippedFormRoundTrips) {
    const QStringList files = everyForm();
    // With a wrong folder the list would be empty and the loop below would pass without checking
    // anything.
    ASSERT_GE(files.size(), 8);
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = fileBytes(path);
        const FormDocument doc = FormDocument::fromBytes(bytes);
        // Open and save without an edit: the same bytes, the same form.
        EXPECT_EQ(doc.toBytes(), bytes);
        EXPECT_EQ(json(doc.definition()), json(readAsTheProgramDoes(bytes)));

        // Each line written again from what it reads as: the same line, byte for byte.
        EXPECT_EQ(writeHeaderLine(headerFields(doc.header.text), doc.header.text), doc.header.text);
        // A copy, so that doc stays the reference. Its lines are replaced by ones written without
        // the old text, which may differ in bytes but must mean the same.
        FormDocument fresh = doc;
        fresh.header.text = writeHeaderLine(headerFields(doc.header.text));
        for (int i = 1; i <= doc.windowCount(); ++i) {
            const QString& line = doc.windowLine(i);
            const std::optional<WindowFields> fields = editableWindow(line);
            // ASSERT and not EXPECT, because the fields are dereferenced next.
            ASSERT_TRUE(fields) << line.toStdString();
            EXPECT_EQ(writeWindowLine(*fields, line), line);
            fresh.setWindowLine(i, writeWindowLine(*fields));
        }
        // Written from nothing, every line still reads back as the same form.
        EXPECT_EQ(json(readAsTheProgramDoes(fresh.toBytes())), json(doc.definition()));
        EXPECT_TRUE(readAsTheProgramDoes(fresh.toBytes()) == doc.definition());
    }
}

TEST(FormWriter, BytesOfLinesNotEditedStayAsTheyWere) {
    // Mixed line ends, a window line the designer cannot draw, a header with text after its
    // sixth value, lines after the empty line and no line end at the very end.
    const QByteArray bytes =
        "40=48=5=T=#=-=eski yorum=\n"
        "05=14=03=07=x=D=ABCDE=E1=Numara=\r"
        "12=10=01=02=?=Q=xy=T0=ters=\r\n"
        "/19=20=01=05=x=D1=Evet~Hay\xfdr~=B=1=50=xx=Toplam\r\n"
        "\r\n"
        "bu satir okunmaz\r\n"
        "son";
    FormDocument doc = FormDocument::fromBytes(bytes);
    // Window lines end at the empty line, so the two lines of text after it are kept as bytes but
    // not counted.
    ASSERT_EQ(doc.windowCount(), 3);
    EXPECT_FALSE(editableWindow(doc.windowLine(2)));  // lines run backwards
    EXPECT_EQ(doc.toBytes(), bytes);

    // Moving window 1 rewrites its first four values only.
    WindowFields moved = *editableWindow(doc.windowLine(1));
    // Both ends move by one, 5 to 6 and 14 to 15, so the window still covers ten lines. The result
    // is padded to two digits: 06=15.
    moved.x1 = 6;
    moved.x2 = 15;
    doc.setWindowLine(1, writeWindowLine(moved, doc.windowLine(1)));
    // A new window goes in before the empty line; the old lines keep their ends.
    WindowFields added;
    // One line, 30, with positions 1 to 5 for the five letters. The members not set here keep
    // their defaults, which the expected bytes show as 1 and Y.
    added.x1 = 30;
    added.x2 = 30;
    added.y1 = 1;
    added.y2 = 5;
    added.Cozx = QStringLiteral("ABCDE");
    added.FieldCode = QStringLiteral("T0");
    added.FieldName = QStringLiteral("Soru");
    // With three windows, 4 is one past the last, so the line is appended. It gets its own line
    // end, \r\n.
    doc.insertWindowLine(4, writeWindowLine(added));
    EXPECT_EQ(doc.toBytes(), QByteArray("40=48=5=T=#=-=eski yorum=\n"
                                        "06=15=03=07=x=D=ABCDE=E1=Numara=\r"
                                        "12=10=01=02=?=Q=xy=T0=ters=\r\n"
                                        "/19=20=01=05=x=D1=Evet~Hay\xfdr~=B=1=50=xx=Toplam\r\n"
                                        "30=30=01=05=1=Y=ABCDE=T0=Soru=\r\n"
                                        "\r\n"
                                        "bu satir okunmaz\r\n"
                                        "son"));

    // Removing and moving lines keeps every line whole, also the one without a line end.
    FormDocument lastLine = FormDocument::fromBytes(
        "40=48=5=D=\r\n01=01=01=05=1=Y=ABCDE=T0=A=\n"
        "02=02=01=05=1=Y=ABCDE=T0=B=");
    // Window 2 has no line end. Moved up it must gain one, or it would run into the line after it;
    // the other line keeps its plain \n.
    lastLine.moveWindowLine(2, 1);
    EXPECT_EQ(lastLine.toBytes(), QByteArray("40=48=5=D=\r\n02=02=01=05=1=Y=ABCDE=T0=B=\r\n"
                                             "01=01=01=05=1=Y=ABCDE=T0=A=\n"));
    lastLine.removeWindowLine(1);
    EXPECT_EQ(lastLine.definition().WindowCount, 1);
    // The same rule for a header without a line end: it gets \r\n before the first window is
    // added.
    FormDocument headerOnly = FormDocument::fromBytes("40=48=5=D=");
    headerOnly.insertWindowLine(1, writeWindowLine(added));
    EXPECT_EQ(headerOnly.toBytes(), QByteArray("40=48=5=D=\r\n30=30=01=05=1=Y=ABCDE=T0=Soru=\r\n"));
}

TEST(FormWriter, AnEditChangesTheValuesItMeansAndNoOther) {
    const QString exam = QStringLiteral("05=14=03=07=x=D=ABCDE=E1=Numara=tail");
    // Here the ninth and tenth values are the bounds 10 and 99, the eleventh repeats the 99 and
    // the name is twelfth. In exam the ninth value is the name, and the text after it survives a
    // new name but not the removal of the name.
    const QString range = QStringLiteral("03=12=01=02=1=D=0123456789=B0=10=99=99=Yaş");
    struct Case {
        const char* what;
        QString old;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*edit)(WindowFields&);
        QString expected;
    } cases[] = {
        {"nothing", exam, [](WindowFields&) {}, exam},
        {"back side", exam, [](WindowFields& f) { f.back = true; },
         QStringLiteral("/05=14=03=07=x=D=ABCDE=E1=Numara=tail")},
        {"resize keeps the first line's text", QStringLiteral("5=14=03=07=x=D==E1=A="),
         [](WindowFields& f) { f.x2 = 20; }, QStringLiteral("5=20=03=07=x=D==E1=A=")},
        {"pitch", exam, [](WindowFields& f) { f.Araligi = 3; },
         QStringLiteral("05=14=03=07=x=D2=ABCDE=E1=Numara=tail")},
        {"lower-case layout kept", QStringLiteral("01=01=01=05=1=y=ABCDE=T0=Soru="),
         [](WindowFields& f) { f.Cozx = QStringLiteral("ABCD"); },
         QStringLiteral("01=01=01=05=1=y=ABCD=T0=Soru=")},
        {"field code", exam, [](WindowFields& f) { f.FieldCode = QStringLiteral("W0"); },
         QStringLiteral("05=14=03=07=x=D=ABCDE=W0=Numara=tail")},
        {"name", exam, [](WindowFields& f) { f.FieldName = QStringLiteral("No"); },
         QStringLiteral("05=14=03=07=x=D=ABCDE=E1=No=tail")},
        {"a name that reads as a number follows the tenth value", exam,
         [](WindowFields& f) { f.FieldName = QStringLiteral("1. Soru"); },
         QStringLiteral("05=14=03=07=x=D=ABCDE=E1====1. Soru")},
        {"no name", exam, [](WindowFields& f) { f.FieldName = QStringLiteral(" "); },
         QStringLiteral("05=14=03=07=x=D=ABCDE=E1=")},
        {"range: minimum", range, [](WindowFields& f) { f.MinValue = QStringLiteral("18"); },
         QStringLiteral("03=12=01=02=1=D=0123456789=B0=18=99=99=Yaş")},
        {"range: maximum and name", range,
         [](WindowFields& f) {
             // The maximum stands in two places, so one edit turns 99=99 into 65=65.
             f.MaxValue = QStringLiteral("65");
             f.FieldName = QStringLiteral("Yaşı");
         },
         QStringLiteral("03=12=01=02=1=D=0123456789=B0=10=65=65=Yaşı")},
        {"range: no minimum puts the name in the ninth value", range,
         [](WindowFields& f) { f.MinValue.clear(); },
         QStringLiteral("03=12=01=02=1=D=0123456789=B0=Yaş=99=99=Yaş")},
        {"missing values are added", QStringLiteral("01=01=01=05=1=Y=ABCDE=T0"),
         [](WindowFields& f) { f.FieldCode = QStringLiteral("Y0"); },
         QStringLiteral("01=01=01=05=1=Y=ABCDE=Y0=T0=")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The edit starts from what the old line reads as, so the members it leaves alone must
        // come out as the old text.
        WindowFields f = fieldsOf(c.old);
        c.edit(f);
        const QString written = writeWindowLine(f, c.old);
        EXPECT_EQ(written.toStdString(), c.expected.toStdString());
        // For the case without a name this means that a line ending in E1= reads back with one
        // blank as its name, not with an empty string.
        EXPECT_EQ(fieldsOf(written), f);
    }
}

TEST(FormWriter, NamesAndBoundsReadBackAsWritten) {
    // Several of these begin like a number, which in the ninth value could be taken for the
    // minimum. Ten names with five pairs of bounds make fifty lines.
    const QString names[] = {u" "_qs,
                             u"Ad"_qs,
                             u"0"_qs,
                             u"2024"_qs,
                             u"1. Soru"_qs,
                             u"&H1F"_qs,
                             u" iki  boşluk "_qs,
                             u"  "_qs,
                             u"E1"_qs,
                             u"Öğrenci Adı"_qs};
    // Bounds are text, and either may be missing. The pair 1.5 and 0 shows that the writer does
    // not insist on a minimum below the maximum.
    const QString bounds[][2] = {
        {{}, {}}, {u"1"_qs, {}}, {{}, u"50"_qs}, {u"1.5"_qs, u"0"_qs}, {u"-3"_qs, u"12"_qs}};
    for (const QString& name : names)
        for (const auto& b : bounds) {
            WindowFields f;
            f.Cozx = QStringLiteral("ABCDE");
            f.FieldCode = QStringLiteral("B0");
            f.FieldName = name;
            f.MinValue = b[0];
            f.MaxValue = b[1];
            const QString line = writeWindowLine(f);
            EXPECT_EQ(fieldsOf(line), f) << line.toStdString();
        }
}

TEST(FormWriter, HeaderEditsKeepWhatTheyDoNotChange) {
    // The blanks around 40, the empty sixth value and the text after it must all survive. The
    // empty sixth value reads as a blank symbol of one space, yet writing it back unchanged does
    // not put that space in.
    const QString old = QStringLiteral(" 40 =48=12=T=#==not read=");
    HeaderFields f = headerFields(old);
    EXPECT_EQ(f.threshold, 12);
    EXPECT_EQ(f.BlankSymbol, u" "_qs);
    EXPECT_EQ(writeHeaderLine(f, old), old);
    f.threshold = 9;
    f.FormDirection = QStringLiteral("D");
    EXPECT_EQ(writeHeaderLine(f, old), u" 40 =48=9=D=#==not read="_qs);
    f.ReadingLineCount = 63;
    // The old line has three values only, so the other three are added from the fields. The blank
    // symbol is now written as a space, since there was no sixth value to keep.
    EXPECT_EQ(writeHeaderLine(f, QStringLiteral("40=48=5")), u"63=48=9=D=#= ="_qs);
}

TEST(FormWriter, WhatAFormValueCannotHold) {
    EXPECT_TRUE(fitsFormValue(u"Öğrenci No ?"_qs));
    // The equals sign separates values and \r and \n end lines, so a value holding one would be
    // read as something else. The check mark has no place in code page 1254.
    for (const QString& bad : {u"a=b"_qs, u"a\rb"_qs, u"a\nb"_qs, QString(QChar(0)), u"€✓"_qs})
        EXPECT_FALSE(fitsFormValue(bad)) << bad.toStdString();
}

TEST(FormWriter, SaveReplacesTheFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("form.fmt"));
    const FormDocument doc =
        FormDocument::fromBytes("63=48=5=D=*= =\r\n01=01=01=05=1=Y=ABCDE=T0=S=\r\n");
    QString error;
    ASSERT_TRUE(doc.save(path, &error)) << error.toStdString();
    EXPECT_EQ(fileBytes(path), doc.toBytes());
    // save does not create missing folders; it returns false and fills in the error text.
    EXPECT_FALSE(doc.save(dir.filePath(QStringLiteral("no/such/folder.fmt")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(FormDocument::load(dir.path()));
}
