#include "ui/open_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace varnel {

QStringList openFileFilters(const QString& dataExtension) {
    QStringList list{QStringLiteral("Veri Dosyaları (*.dat)"),
                     QStringLiteral("Metin Dosyaları (*.txt)"),
                     QStringLiteral("Tüm Dosyalar (*)")};
    if (dataExtension != u"dat") list.swapItemsAt(0, 1);
    return list;
}

QString OpenDialog::ShowOpen(QWidget* owner, const QString& title, const QString& initDir,
                             const QString& dataExtension) {
    QFileDialog dialog(owner, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A new data file may be named: only its folder has to exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(openFileFilters(dataExtension));
    const QString start = initDir.isEmpty() ? FileName : initDir;
    if (!start.isEmpty()) {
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
            QMessageBox::warning(&dialog, title,
                                 QStringLiteral("Klasör bulunamadı. Lütfen var olan bir "
                                                "klasör seçin."));
            continue;
        }
        FileName = QDir::toNativeSeparators(chosen);
        return FileName;
    }
}

}  // namespace varnel
