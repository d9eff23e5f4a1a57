#pragma once
// The sheet display: the texts of an accepted sheet's plain windows under a 50-column ruler.

#include <QString>

#include "backend/window_texts.h"
#include "formdef/form.h"

namespace varnel {

// True for a window shown on the display: a kind none of "QXYZWUVKSDBCAMNR".
bool isPlainWindow(const WindowDef& window);

// The ruler and one line per plain window, each ended by CR.
QString displayText(const FormDefinition& form, const WindowTexts& texts);

// What the panel prints once the row is stored: every blank as "_".
QString panelText(const QString& DisplayText);

}  // namespace varnel
