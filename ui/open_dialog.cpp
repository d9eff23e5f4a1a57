/*
 * Shows a modal file dialog until the operator cancels or picks a path whose folder exists. An
 * accepted path is stored in FileName and returned, and a later call without an initDir starts
 * from it. Cancelling leaves FileName as it was.
 */
#include "ui/open_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace varnel {

QString OpenDialog::ShowOpen(QWidget* owner, const QString& title, const QString& initDir,
                             const QStringList& fileTypes) {
    QFileDialog dialog(owner, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A new data file may be named: only its folder has to exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(fileTypes);
    const QString start = initDir.isEmpty() ? FileName : initDir;
    if (!start.isEmpty()) {
        // A start that is not an existing folder is split in two: for "C:/veri/a.dat" the dialog
        // opens in C:/veri with a.dat filled in as the name.
        const QFileInfo info(start);
        if (info.isDir()) {
            dialog.setDirectory(start);
        } else {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        const QString chosen = dialog.selectedFiles().front().trimmed();
        if (chosen.isEmpty()) return {};
        if (!QFileInfo(chosen).absoluteDir().exists()) {
            QMessageBox box(QMessageBox::Warning, title,
                            QStringLiteral("Klasör bulunamadı. Lütfen var olan bir klasör seçin."),
                            QMessageBox::Ok, &dialog);
            // Set by hand, so the button is Turkish even when no Qt catalogue was loaded.
            box.button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
            box.exec();
            continue;
        }
        FileName = QDir::toNativeSeparators(chosen);
        return FileName;
    }
}

}  // namespace varnel
