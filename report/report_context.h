#pragma once
// What the report says about where its figures come from.

#include <QString>
#include <QStringList>
#include <vector>

#include "formdef/form.h"
#include "report/options.h"

namespace varnel::report {

struct ReportContext {
    const FormDefinition* form = nullptr;
    QString formFile, dataFile, keyFile, rosterFile;  // as the user named them
    QStringList scoredFields;                         // the scored windows' names, in order
    QString idCaption, nameCaption, bookletCaption;   // empty: no such column
    QString classCaption;                             // empty: no class known
    QString separator;                                // empty: none
    std::vector<Discrimination> discrimination{Discrimination::ItemTotal};
    bool byClass = false;
    QString csvFile, xlsxFile;  // where the student rows also go; empty: nowhere
};

}  // namespace varnel::report
