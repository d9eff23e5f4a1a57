#pragma once
// Scoring the sheets of a batch against their key and the statistics of every question.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "formdef/form.h"
#include "report/line_layout.h"
#include "report/statistics.h"

namespace varnel::report {

// What is scored and what names a student, as window indexes (0: none).
struct ScoringPlan {
    std::vector<int> scoredWindows;
    int idWindow = 0;
    int nameWindow = 0;
    int bookletWindow = 0;  // 0: one key for everyone
    double points = 1;
};

// One character of a scored window.
struct Question {
    int number = 0;  // from 1, through all scored windows
    int window = 0;
    int position = 0;  // from 1 within the window's field
};

// A line of the data file or of the key file, with its number in the file (from 1).
struct NumberedLine {
    int number = 0;
    QString text;
};

enum class Dropped { No, BlankKey, MultipleKey };

struct QuestionResult {
    QChar key;
    Dropped dropped = Dropped::No;
    std::vector<int> optionCounts;  // one per character of Analysis::options
    int blank = 0, multiple = 0, other = 0;
    ItemSums sums;
    std::optional<double> difficulty;      // share right; nothing for a dropped question
    std::optional<double> discrimination;  // point-biserial
    bool flagged = false;                  // discrimination below 0.2, negative or none
};

// The students of one key (one booklet, or everyone).
struct GroupResult {
    QString booklet;
    int keyLine = 0;
    int scoredCount = 0;  // questions not dropped
    Summary scores;       // rights times points
    std::optional<double> kr20;
    std::vector<QuestionResult> questions;  // in the order of Analysis::questions
};

struct StudentResult {
    int line = 0;
    QString id, name, booklet;
    int group = 0;
    int right = 0, wrong = 0, blank = 0, multiple = 0;
    double score = 0;
};

struct HistogramBin {
    int fromRights = 0, toRights = 0;  // both included
    int count = 0;
};

struct Analysis {
    std::vector<Question> questions;
    QString options;  // the answer letters of the scored windows, in order
    std::vector<GroupResult> groups;
    std::vector<StudentResult> students;
    Summary scores;              // every student
    std::optional<double> kr20;  // every student, only with one key
    std::vector<HistogramBin> histogram;
    int maxScoredCount = 0;
    double points = 1;
};

// Scores `data` against `keys` (each line already of the layout's length). Throws
// ReportError for a line of the wrong layout, a key without questions, a booklet without
// key. `dataName` and `keyName` name the files in messages.
Analysis analyze(const FormDefinition& form, const LineLayout& layout, const ScoringPlan& plan,
                 const std::vector<NumberedLine>& keys, const QString& keyName,
                 const std::vector<NumberedLine>& data, const QString& dataName);

// Discriminations below this are flagged.
inline constexpr double kLowDiscrimination = 0.2;

}  // namespace varnel::report
