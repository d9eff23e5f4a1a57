#pragma once
// Shared by the results database tests: forms of any size, a program folder of their own,
// and a look into the tables as SQLite holds them.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "batch/results_db.h"
#include "formdef/form.h"

namespace varnel::testing {

// Qt SQL loads its driver through the application object.
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "batch_results_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// A form of `windows` windows; window i has the field size sizeOf(i) and the name "Ad<i>".
inline FormDefinition makeForm(
    int windows, int keyWindow = 0, const std::function<int(int)>& sizeOf = [](int) { return 2; }) {
    FormDefinition form;
    form.WindowCount = windows;
    form.KeyWindow = keyWindow;
    for (int i = 1; i <= windows; ++i) {
        WindowDef w;
        w.FieldSize = QString::number(sizeOf(i));
        w.FieldName = QStringLiteral("Ad") + QString::number(i);
        w.OutWidth = sizeOf(i);
        form.windows.push_back(w);
    }
    return form;
}

// Texts for sheet n: window 1 holds the sheet number, so that every line is told apart, and
// window i the last digit of i.
inline QStringList sheetTexts(int windows, qint64 n) {
    QStringList texts;
    for (int i = 1; i <= windows; ++i)
        texts << (i == 1 ? QString::number(n) : QString::number(i % 10));
    return texts;
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

struct Column {
    QString name;
    QString type;
    bool operator==(const Column&) const = default;
};

inline std::vector<Column> columnsOf(const QSqlDatabase& db, const QString& table) {
    std::vector<Column> columns;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA table_info(\"") + table + QStringLiteral("\")"));
    while (q.next()) columns.push_back({q.value(1).toString(), q.value(2).toString()});
    return columns;
}

// name -> indexed columns of every index on `table`.
inline std::map<QString, QStringList> indexesOf(const QSqlDatabase& db, const QString& table) {
    std::map<QString, QStringList> indexes;
    QSqlQuery list(db);
    list.exec(QStringLiteral("PRAGMA index_list(\"") + table + QStringLiteral("\")"));
    while (list.next()) {
        const QString name = list.value(1).toString();
        QSqlQuery info(db);
        info.exec(QStringLiteral("PRAGMA index_info(\"") + name + QStringLiteral("\")"));
        QStringList columns;
        while (info.next()) columns << info.value(2).toString();
        indexes[name] = columns;
    }
    return indexes;
}

inline qint64 rowsIn(const QSqlDatabase& db, const QString& table) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"") + table + u'"') || !q.next()) return -1;
    return q.value(0).toLongLong();
}

class ResultsDbTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(db.open(dir.path()), ResultsDb::OpenStatus::Created)
            << db.lastError().toStdString();
    }
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    ResultsDb db;
};

}  // namespace varnel::testing
