#pragma once
// What the report says about where its figures come from.

#include <QString>
#include <QStringList>

#include "formdef/form.h"

namespace varnel::report {

struct ReportContext {
    const FormDefinition* form = nullptr;
    QString formFile, dataFile, keyFile;             // as the user named them
    QStringList scoredFields;                        // the scored windows' names, in order
    QString idCaption, nameCaption, bookletCaption;  // empty: no such column
    QString separator;                               // empty: none
};

}  // namespace varnel::report
