#pragma once
// What the report's tests share: running varnel-report, files as bytes, and the page as
// python3's XML parser reads it (tests/report_html_figures.py).

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>
#include <vector>

#include "formdef/form_reader.h"
#include "sim/answer_sheets.h"
#include "tests/support/tool_run.h"
#include "text/textfile.h"

// Failures show the texts, not their bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{' << l.join(u"|").toStdString() << '}';
}
QT_END_NAMESPACE

namespace varnel::testing {

inline const QString kReport = QStringLiteral(VARNEL_BINARY_DIR "/report/varnel-report");
inline const QString kFixtures = QStringLiteral(VARNEL_SOURCE_DIR "/tests/fixtures/report/");

inline ToolRun runReport(const QStringList& args) {
    return runTool(kReport, args);
}

inline QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The page as python3's XML parser reads it (tests/report_html_figures.py): it must be
// well-formed, and its figures come back as JSON.
inline QJsonObject figures(const QString& html) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3 is not installed";
        return {};
    }
    const ToolRun r =
        runTool(python, {QStringLiteral(VARNEL_SOURCE_DIR "/tests/report_html_figures.py"), html});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

inline QStringList strings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& e : v.toArray()) out << e.toString();
    return out;
}

inline QStringList rowCells(const QJsonObject& table, const QString& row) {
    return strings(table[QStringLiteral("rows")].toObject()[row].toObject()[u"cells"_qs]);
}

inline QString rowClass(const QJsonObject& table, const QString& row) {
    return table[QStringLiteral("rows")].toObject()[row].toObject()[u"class"_qs].toString();
}

// The rows of a table that have no id (the figures' rows, not a total's), in order.
inline std::vector<QStringList> plainRows(const QJsonObject& table) {
    std::vector<QStringList> rows;
    const QJsonObject all = table[QStringLiteral("rows")].toObject();
    for (const QJsonValue& key : table[QStringLiteral("order")].toArray())
        if (!all[key.toString()].toObject()[u"named"_qs].toBool())
            rows.push_back(rowCells(table, key.toString()));
    return rows;
}

// The data-file lines the program makes of an answer set of the demo exam (samples/sinav.fmt):
// "answers/sinav.txt" (seven sheets), "keys/sinav.txt" (the keys of booklets A and B).
inline QStringList sinavLines(const char* answers) {
    const auto form = readFormDefinition(QStringLiteral(VARNEL_SOURCE_DIR "/samples/sinav.fmt"));
    const auto text =
        readTextLines(QStringLiteral(VARNEL_SOURCE_DIR "/samples/") + QString::fromUtf8(answers));
    const sim::AnswerParse parsed = sim::parseAnswerSheets(text.value_or(QStringList{}));
    if (!form || !parsed.batch) return {};
    return sim::generateBatch(*form, *parsed.batch).dataLines;
}

// The demo exam's "sinav.dat" and "anahtar.dat" in `dir`.
inline bool writeDemoExam(const QTemporaryDir& dir) {
    return writeTextLines(dir.filePath(QStringLiteral("sinav.dat")),
                          sinavLines("answers/sinav.txt")) &&
           writeTextLines(dir.filePath(QStringLiteral("anahtar.dat")),
                          sinavLines("keys/sinav.txt"));
}

}  // namespace varnel::testing
