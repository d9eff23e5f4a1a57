#pragma once
// Windows and forms built in code, as the form reader would give them, for tests that need a
// form without a file.

#include <QString>
#include <vector>

#include "formdef/form.h"

namespace varnel::testing {

// A window over lines x1..x2 and positions y1..y2, its field as wide as its layout makes it.
inline WindowDef win(int x1, int x2, int y1, int y2, const QString& layout, const QString& cozx,
                     const QString& code) {
    WindowDef w;
    w.x1 = x1;
    w.x2 = x2;
    w.y1 = y1;
    w.y2 = y2;
    w.Layout = layout;
    w.Cozx = cozx;
    w.FieldCode = code;
    w.FieldSize = layout == u"K"   ? QStringLiteral("1")
                  : layout == u"D" ? QString::number(y2 - y1 + 1)
                                   : QString::number(x2 - x1 + 1);
    return w;
}

}  // namespace varnel::testing
