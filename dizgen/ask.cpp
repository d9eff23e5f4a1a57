/*
 * Builds a modal message box titled with the application name, puts Turkish captions on its
 * standard buttons and turns whatever exec() gives back into Yes, No, Ok or Cancel.
 */
#include "dizgen/ask.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace varnel::dizgen {

QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, QCoreApplication::applicationName(), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    const struct {
        QMessageBox::StandardButton button;
        const char16_t* caption;
    } captions[] = {{QMessageBox::Yes, u"&Evet"},
                    {QMessageBox::No, u"&Hayır"},
                    {QMessageBox::Cancel, u"İ&ptal"},
                    {QMessageBox::Ok, u"Tamam"}};
    // button() gives null for a button this box does not have, so captions that were not asked for
    // are skipped.
    for (const auto& c : captions)
        if (QAbstractButton* b = box.button(c.button)) b->setText(QString::fromUtf16(c.caption));
    const int answer = box.exec();
    if (answer == QMessageBox::Yes || answer == QMessageBox::No || answer == QMessageBox::Ok ||
        answer == QMessageBox::Cancel)
        return static_cast<QMessageBox::StandardButton>(answer);
    // Another result becomes the least committing answer on offer: Cancel, then No, then Ok. With
    // only Yes and No it is No.
    return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
           : buttons.testFlag(QMessageBox::No)   ? QMessageBox::No
                                                 : QMessageBox::Ok;
}

}  // namespace varnel::dizgen
