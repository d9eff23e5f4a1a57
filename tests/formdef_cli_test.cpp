/*
 * Starts the built varnel-form program as a separate process on form files written to a temporary
 * folder, and checks its exit code, its JSON output and its error text. Each test writes raw
 * bytes, runs the program and parses what it printed, so the code page of the file and the UTF-8
 * of the output are both covered. A form with faults still exits with 0 and lists them as
 * warnings; a path that cannot be read exits with 1 and prints no JSON.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <random>

#include "formdef/form_reader.h"
#include "text/cp1254.h"

using namespace varnel;

namespace {

struct InspectorRun {
    // Stays -1 when the program did not start, did not finish in time or crashed, which keeps
    // those apart from its own failure code 1.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

InspectorRun runInspector(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(VARNEL_BINARY_DIR "/formdef/varnel-form"), args);
    InspectorRun r;
    // Also false when the program could not be started. After 30 seconds the run is given up with
    // empty output, and destroying the QProcess kills the child.
    if (!p.waitForFinished(30000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Unreadable output is recorded as a failure and gives an empty object, so the lookups that follow
// fail too instead of crashing.
QJsonObject parseJson(const QByteArray& out) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(FormInspector, PrintsHeaderWindowsAndTurkishLettersInUtf8) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sinav.FMT"));
    // The quotes and the backslash must be escaped in JSON, and the Turkish letters must be
    // converted from Windows-1254 to UTF-8.
    const QString name = QStringLiteral("Öğrencinin Adı \"Soyadı\"\\ĞÜŞİÖÇ");
    writeBytes(path,
               "40=48=12=T=#==\r\n"
               "05=14=03=06=x=D2=0123456789=E1=" +
                   toCp1254(name) +
                   "=\r\n"
                   "/30=31=01=04=x=y=Evet~Hay\xFDr~=B1=1=50=xx=Toplam\r\n");
    const InspectorRun r = runInspector({dir.filePath(QStringLiteral("sinav.fmt"))});  // any case
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Öğrencinin Adı").toUtf8()));
    const QJsonObject o = parseJson(r.out);

    const QStringList headerKeys = {
        u"ReadingLineCount"_qs, u"ColumnCount"_qs, u"ThresholdHex"_qs, u"FormDirection"_qs,
        u"MultiMarkSymbol"_qs,  u"BlankSymbol"_qs, u"WindowCount"_qs,  u"FirstBackWindow"_qs,
        u"KeyWindow"_qs,        u"windows"_qs,     u"warnings"_qs};
    // Extra header keys would pass here; the keys of a window are also counted further down.
    for (const QString& key : headerKeys) EXPECT_TRUE(o.contains(key)) << key.toStdString();
    EXPECT_EQ(o[u"ReadingLineCount"].toInt(), 40);
    EXPECT_EQ(o[u"ThresholdHex"].toString(), u"C");
    EXPECT_EQ(o[u"MultiMarkSymbol"].toString(), u"#");
    // The header's last value is empty, and an empty blank symbol is given out as a space.
    EXPECT_EQ(o[u"BlankSymbol"].toString(), u" ");
    EXPECT_EQ(o[u"WindowCount"].toInt(), 2);
    EXPECT_EQ(o[u"FirstBackWindow"].toInt(), 2);
    EXPECT_EQ(o[u"KeyWindow"].toInt(), 1);

    const QJsonArray windows = o[u"windows"].toArray();
    ASSERT_EQ(windows.size(), 2);
    const QJsonObject w1 = windows[0].toObject();
    EXPECT_EQ(w1[u"FieldName"].toString(), name);
    EXPECT_TRUE(w1[u"x1"].isDouble());
    // These values are strings so that the leading zero survives: positions 3 to 6 are four,
    // written "04".
    EXPECT_TRUE(w1[u"FieldSize"].isString());
    EXPECT_TRUE(w1[u"LabelColumns"].isString());
    EXPECT_EQ(w1[u"FieldSize"].toString(), u"04");
    EXPECT_EQ(w1[u"Araligi"].toInt(), 3);
    EXPECT_EQ(w1[u"Win"].toString(), u"051003030401");
    const QJsonObject w2 = windows[1].toObject();
    EXPECT_EQ(w2[u"Cozx"].toString(), u"Evet~Hayır~");
    EXPECT_EQ(w2[u"LabelColumns"].toString(), u"04");
    EXPECT_EQ(w2[u"FieldName"].toString(), u"Toplam");
    EXPECT_EQ(w2[u"MinValue"].toString(), u"1");
    EXPECT_EQ(w2[u"MaxValue"].toString(), u"50");
    EXPECT_EQ(w2[u"Win"].toString(), u"/300201010401");
    const QStringList windowKeys = {
        u"x1"_qs,        u"x2"_qs,       u"y1"_qs,           u"y2"_qs,
        u"Layout"_qs,    u"Araligi"_qs,  u"Tip"_qs,          u"OutWidth"_qs,
        u"FieldSize"_qs, u"Cozx"_qs,     u"LabelColumns"_qs, u"FieldCode"_qs,
        u"FieldName"_qs, u"MinValue"_qs, u"MaxValue"_qs,     u"Win"_qs};
    // The equal count together with the loop proves that the window has exactly these keys.
    EXPECT_EQ(w1.keys().size(), windowKeys.size());
    for (const QString& key : windowKeys) EXPECT_TRUE(w1.contains(key)) << key.toStdString();
    EXPECT_TRUE(o[u"warnings"].toArray().isEmpty());
}

TEST(FormInspector, ListsWarnings) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("buyuk.fmt"));
    QByteArray text = "40=48=5=D=\r\n150=160=45=50=x=Y=ABCDE=T=Cevap=\r\n";
    // Gives 601 windows with the one above, of which 500 are kept.
    for (int i = 0; i < 600; ++i) text += "01=01=01=05=x=Y=ABCDE=T=Cevap=\r\n";
    writeBytes(path, text);
    const InspectorRun r = runInspector({path});
    ASSERT_EQ(r.exitCode, 0);
    const QJsonObject o = parseJson(r.out);
    EXPECT_EQ(o[u"WindowCount"].toInt(), 500);
    EXPECT_EQ(o[u"windows"].toArray().size(), 500);
    const QJsonArray warnings = o[u"warnings"].toArray();
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_TRUE(warnings[0].toString().contains(u"500"));
    EXPECT_TRUE(warnings[1].toString().contains(u"155"));
    EXPECT_TRUE(warnings[2].toString().contains(u"48"));
}

// What the batch start refuses a form for is a warning here.
TEST(FormInspector, WarnsOfADamagedForm) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("utf8.fmt"));
    writeBytes(path, "40=48=5=D===\r\n00=03=01=10=x=Y=ABC=E1=\xC3\x96\xC4\x9Frenci=\r\n");
    const InspectorRun r = runInspector({path});
    // Damage does not make the run fail; a caller has to look at the warnings.
    ASSERT_EQ(r.exitCode, 0);
    const QJsonArray warnings = parseJson(r.out)[u"warnings"].toArray();
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].toString().startsWith(u"Form dosyası UTF-8 olarak kaydedilmiş"_qs));
    EXPECT_TRUE(warnings[1].toString().startsWith(u"1 nolu pencerenin satırı"_qs));
}

TEST(FormInspector, ControlCharactersAndGarbageStayValidJson) {
    QTemporaryDir dir;
    // A fixed seed repeats the same bytes on every run, so a failure can be reproduced.
    std::mt19937 random(48);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 5; ++round) {
        QByteArray garbage = "40=48=5=D=\x01\t\"\\=\x7F=\r\n";
        for (int i = 0; i < 5000; ++i) {
            const char c = static_cast<char>(byte(random));
            // Line ends and NUL are replaced so that the garbage keeps its lines of 80 bytes: 62
            // full lines and a rest of 40.
            garbage.append(c == '\r' || c == '\n' || c == '\0' ? '=' : c);
            if (i % 80 == 79) garbage.append("\r\n");
        }
        const QString path = dir.filePath(QStringLiteral("g%1.fmt").arg(round));
        writeBytes(path, garbage);
        const InspectorRun r = runInspector({path});
        ASSERT_EQ(r.exitCode, 0);
        const QJsonObject o = parseJson(r.out);
        EXPECT_EQ(o[u"BlankSymbol"].toString(), u"\x7F");
        // Nobody can say beforehand how many windows garbage gives, so the reader called in this
        // process supplies the number.
        EXPECT_EQ(o[u"windows"].toArray().size(), readFormDefinition(path)->WindowCount);
    }
}

TEST(FormInspector, FailsWithAMessageWhenTheFileCannotBeRead) {
    QTemporaryDir dir;
    for (const QStringList& args :
         {QStringList{dir.filePath(QStringLiteral("yok.fmt"))}, QStringList{dir.path()}}) {
        const InspectorRun r = runInspector(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST(FormInspector, ReadsEverySampleForm) {
    const QDir samples(QStringLiteral(VARNEL_SOURCE_DIR "/samples"));
    // Without subfolders, so the templates below this folder are not run here.
    const QStringList forms = samples.entryList({u"*.fmt"_qs}, QDir::Files);
    ASSERT_FALSE(forms.isEmpty());
    for (const QString& form : forms) {
        const InspectorRun r = runInspector({samples.filePath(form)});
        ASSERT_EQ(r.exitCode, 0) << form.toStdString();
        const QJsonObject o = parseJson(r.out);
        EXPECT_GT(o[u"WindowCount"].toInt(), 0) << form.toStdString();
        EXPECT_TRUE(o[u"warnings"].toArray().isEmpty()) << form.toStdString();
    }
}
