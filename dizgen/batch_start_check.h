#pragma once
// What the reading program's batch start says of a form in a program folder: the refusals with
// the reader its settings choose, through the batch start's own function, and what each other
// reader of the registry could not read.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "formdef/form.h"

namespace varnel::dizgen {

struct ReaderLimit {
    QString reader;  // "Nanhao (USB)"
    QString text;
};

class BatchStartCheck {
  public:
    // Reads "sekonic.ini" of `programDir` (the defaults when there is none).
    explicit BatchStartCheck(const QString& programDir);
    ~BatchStartCheck();

    // The reader the settings choose, as the settings panel names it.
    QString readerName() const;
    // The batch start's refusals of the form with that reader, in the operator's words.
    QStringList refusals(const FormDefinition& form) const;
    // What the other readers cannot read of the form.
    std::vector<ReaderLimit> otherReaders(const FormDefinition& form) const;

  private:
    struct Probe;
    std::vector<std::unique_ptr<Probe>> probes_;  // the chosen reader first
};

}  // namespace varnel::dizgen
