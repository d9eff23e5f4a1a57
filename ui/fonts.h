#pragma once
// The window's three fonts, and the families that stand in for them where they are not
// installed (a Debian machine has none of them).

#include <QFont>

namespace varnel {

// Labels and frames: "Arial" 9.75 bold.
QFont labelFont();
// The bottom row of buttons: "Comic Sans MS" 9.75 bold.
QFont buttonFont();
// The results grid and the sheet display: "Courier New" 12 bold.
QFont displayFont();

// Names a legible stand-in for each family above, from Debian's fonts-comic-neue,
// fonts-liberation2 and fonts-dejavu: without them fontconfig may pick any face for a
// family it does not know. Idempotent.
void installFontFallbacks();

}  // namespace varnel
