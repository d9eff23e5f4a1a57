#pragma once
// Scoring the sheets of a batch against their key and the statistics of every question.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "formdef/form.h"
#include "report/line_layout.h"
#include "report/options.h"
#include "report/statistics.h"
#include "report/subjects.h"

namespace varnel::report {

// What is scored and what names a student, as window indexes (0: none).
struct ScoringPlan {
    std::vector<int> scoredWindows;
    int idWindow = 0;
    int nameWindow = 0;
    int classWindow = 0;
    int bookletWindow = 0;      // 0: one key for everyone
    bool bookletNamed = false;  // by --booklet; else found by its field's name
    double points = 1;
    int net = 0;    // wrong answers that cancel a right one; 0: no net score
    QString tests;  // --tests as given; empty: none
    QString bookletDefault;
    bool skipUnknownBooklet = false;
    Discrimination flaggedBy = Discrimination::ItemTotal;
};

// One character of a scored window.
struct Question {
    int number = 0;  // from 1, through all scored windows
    int window = 0;
    int position = 0;  // from 1 within the window's field
    int subject = -1;  // index into Analysis::subjects; -1: in none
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
    std::optional<double> difficulty;       // share right; nothing for a dropped question
    std::optional<double> discrimination;   // item-total point-biserial
    std::optional<double> restCorrelation;  // item-rest point-biserial
    std::optional<double> upperShare, lowerShare, upperLower;  // the 27 % groups
    bool flagged = false;  // the discrimination it is flagged by below 0.2, negative or none
};

// The figures of one test (or of the whole exam) for the students of one key.
struct ScaleResult {
    int scoredCount = 0;
    Summary raw;  // rights
    Summary net;
    std::optional<double> kr20;
};

// The students of one key (one booklet, or everyone).
struct GroupResult {
    QString booklet;
    int keyLine = 0;
    int scoredCount = 0;  // questions not dropped
    Summary scores;       // rights times points
    Summary net;
    std::optional<double> kr20;
    std::vector<QuestionResult> questions;  // in the order of Analysis::questions
    std::vector<ScaleResult> subjects;      // in the order of Analysis::subjects
};

struct Counts {
    int right = 0, wrong = 0, blank = 0, multiple = 0;
};

// right - (wrong + multiple) / divisor: a multiple mark is a wrong answer, a blank is not;
// 0 without a divisor.
double netOf(const Counts& c, int divisor);

struct StudentResult {
    int line = 0;
    QString id, name, booklet, klass;
    int group = 0;
    int right = 0, wrong = 0, blank = 0, multiple = 0;
    double score = 0;
    double net = 0;                // with a net divisor
    std::vector<Counts> subjects;  // in the order of Analysis::subjects
    QString answers;               // the sheet's character of every question
    int rank = 0, classRank = 0;   // 0: none
    double percentile = 0, classPercentile = 0;
    int rosterEntry = -1;         // on the class list; -1: not on it, or no list
    bool bookletAssumed = false;  // its booklet was blank or multiple: --booklet-default
};

// A sheet whose booklet could not be read, and what became of it.
struct BookletNote {
    int line = 0;
    QString id;
    QString marked;        // the booklet field as read
    QString why;           // "kitapçık işaretlenmemiş"
    bool skipped = false;  // else scored as the booklet `scoredAs` (--booklet-default)
    QString scoredAs;
};

struct HistogramBin {
    int fromRights = 0, toRights = 0;  // both included
    int count = 0;
};

struct Analysis {
    std::vector<Question> questions;
    QString options;  // the answer letters of the scored windows, in order
    std::vector<Subject> subjects;
    std::vector<GroupResult> groups;
    std::vector<StudentResult> students;
    std::vector<BookletNote> bookletNotes;
    Summary scores;              // every student
    Summary net;                 // every student, with a net divisor
    std::optional<double> kr20;  // every student, only with one key
    std::vector<HistogramBin> histogram;
    int maxScoredCount = 0;
    double points = 1;
    int netDivisor = 0;
    QChar blankSymbol = u' ', multipleSymbol = u'*';  // the form's
};

// Scores `data` against `keys`. Throws ReportError listing every line it cannot score (of
// the wrong layout, a booklet without key, blank or multiple), a key letter the window does
// not have, a key without questions, or several booklets against one key. `dataName` and
// `keyName` name the files in messages, `idCaption` the field that names a sheet.
Analysis analyze(const FormDefinition& form, const LineLayout& layout, const ScoringPlan& plan,
                 const std::vector<NumberedLine>& keys, const QString& keyName,
                 const std::vector<NumberedLine>& data, const QString& dataName);

// Discriminations below this are flagged.
inline constexpr double kLowDiscrimination = 0.2;

// Lines listed in a message at most; the rest are counted.
inline constexpr int kListedLines = 20;

}  // namespace varnel::report
