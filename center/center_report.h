#pragma once
// What the center holds of an exam, for `varnel-center status` and the coordinator's page:
// each station's sheets, the keys read more than once, and the sheets stored without the
// center's answer. An empty exam means every exam.

#include <QString>
#include <optional>
#include <vector>

namespace varnel::center {

class PgConnection;

struct StationCount {
    QString exam;  // empty when the counts are of every exam
    QString station;
    qint64 sheets = 0;
    QString first, last;  // "2025-01-02 10:00:01+03"
};

struct Reading {
    QString station;
    QString readAt;
};

// A key of one exam that the center holds more than once, read by whom and when, and whether
// every reading sent the same line (the same sheet twice, rather than two sheets of one key).
struct DuplicateKey {
    QString exam;
    QString key;
    std::vector<Reading> readings;
    bool sameLines = true;
};

struct UncheckedSheet {
    QString exam;
    QString station;
    QString key;
    QString readAt;
};

struct ExamCount {
    QString exam;
    qint64 sheets = 0;
};

// Each returns nothing with `error` when the center does not answer or refuses.
std::optional<std::vector<StationCount>> stationCounts(PgConnection& db, const QString& exam,
                                                       QString& error);
// Keys that are blank are no one's: they are left out.
std::optional<std::vector<DuplicateKey>> duplicateKeys(PgConnection& db, const QString& exam,
                                                       QString& error);
std::optional<std::vector<UncheckedSheet>> uncheckedSheets(PgConnection& db, const QString& exam,
                                                           QString& error);
std::optional<std::vector<ExamCount>> examCounts(PgConnection& db, QString& error);

// "the center holds no sheets of the exam "X"; its exams: A (120 sheets), B (3 sheets)": for a
// command given an exam of which the center has no row (a mistyped name).
QString unknownExamText(PgConnection& db, const QString& exam);

}  // namespace varnel::center
