#pragma once
// What the results-database benchmarks share: a form of equal windows, the texts of one
// sheet, and the process's peak memory.

#include <sys/resource.h>

#include <QString>
#include <QStringList>

#include "formdef/form.h"

namespace varnel::bench {

inline FormDefinition form(int windows, int size) {
    FormDefinition f;
    f.WindowCount = windows;
    f.KeyWindow = 1;
    for (int i = 1; i <= windows; ++i) {
        WindowDef w;
        w.FieldSize = QString::number(size);
        w.FieldName = QStringLiteral("Ad") + QString::number(i);
        f.windows.push_back(w);
    }
    return f;
}

inline QStringList texts(int windows, qint64 n) {
    QStringList t;
    t << QString::number(n);
    for (int i = 2; i <= windows; ++i) t << QString::number((n + i) % 1000);
    return t;
}

inline double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace varnel::bench
