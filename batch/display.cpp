/*
 * Builds the display text from the windows that isPlainWindow lets through; the ruler above them
 * makes columns countable.
 */
#include "batch/display.h"

namespace varnel {

bool isPlainWindow(const WindowDef& window) {
    const QChar kind = window.kind();
    // A window without a kind counts as plain.
    return kind.isNull() || !QStringView(u"QXYZWUVKSDBCAMNR").contains(kind);
}

QString displayText(const FormDefinition& form, const WindowTexts& texts) {
    QString text = QStringLiteral(
        "         1         2         3         4         5\r"
        "12345678901234567890123456789012345678901234567890\r");
    // Windows and their texts share numbers from 1, so skipped windows do not shift the others.
    for (int i = 1; i <= form.WindowCount; ++i)
        if (isPlainWindow(form.window(i))) text += texts.at(i) + u'\r';
    return text;
}

QString panelText(const QString& DisplayText) {
    QString text = DisplayText;
    return text.replace(u' ', u'_');
}

}  // namespace varnel
