#pragma once
// The data-file line of a sample sheet: what a batch writes for a sheet carrying given answers,
// and where each window's field lies in it.

#include <QString>
#include <QStringList>
#include <vector>

#include "formdef/form.h"

namespace varnel::dizgen {

struct FieldPlace {
    int first = 0;  // columns of the line, from 1; first > last for a field of no width
    int last = -1;
};

struct SampleLine {
    QString line;
    std::vector<FieldPlace> places;  // places[i - 1] is window i's
    QString error;                   // why the answers cannot be laid; places then by FieldSize
};

// Answers that look like a filled-in sheet, one per window in the answers notation of the
// deck generator, the same for the same seed. Windows whose answers cannot be laid get none.
QStringList randomAnswers(const FormDefinition& form, unsigned seed);

// The line a batch writes for one sheet with these answers (fixed windows show "1234...",
// counters start at 1), fields split by `separator` as the export puts it.
SampleLine sampleLine(const FormDefinition& form, const QStringList& answers,
                      const QString& separator = {});

}  // namespace varnel::dizgen
