/*
 * Builds the window's fonts by family name and registers substitute families under those same
 * names, so a family renamed in one place must be renamed in the other.
 */
#include "ui/fonts.h"

#include <QStringList>

namespace varnel {

QFont labelFont() {
    QFont font(QStringLiteral("Arial"));
    // The style hint guides Qt's choice when the family itself cannot be matched.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

QFont buttonFont() {
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

QFont displayFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

void installFontFallbacks() {
    // Substitutes are tried in list order, so DejaVu Sans serves only when Comic Neue is missing
    // too.
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                               {QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"),
                                                               QStringLiteral("DejaVu Sans Mono")});
}

}  // namespace varnel
