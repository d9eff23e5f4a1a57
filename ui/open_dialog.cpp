#include "ui/open_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>

namespace varnel {

namespace {

// The type column in Turkish, whatever the system's language: Qt's Turkish catalogue has no
// "Folder", and a file's type would be the system's description of its contents. A file is
// named by its extension, as Windows names a type it does not know ("DAT Dosyası").
// Types and icons come from the name alone: Qt's own provider opens a file whose name says
// nothing ("okuma.mdb-shm") to guess its type from its bytes, and on POSIX closing that
// descriptor drops every lock the program's SQLite connection holds on the file; the next
// program that opens the database then takes its shared memory for unused and resets it.
class TurkishFileTypes : public QFileIconProvider {
  public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Klasör");
        if (info.suffix().isEmpty()) return QStringLiteral("Dosya");
        return info.suffix().toUpper() + QStringLiteral(" Dosyası");
    }
};

// Every column of the detailed list whole at the dialog's first size: the name takes what
// the others leave, and the dialog is wide enough to leave it room.
void fitColumns(QFileDialog& dialog) {
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < header->count(); ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    const QFontMetrics metrics(dialog.font());
    dialog.resize(dialog.sizeHint().expandedTo(
        QSize(metrics.averageCharWidth() * 130, metrics.lineSpacing() * 30)));
    // The places beside the list ("Bilgisayar") whole as well.
    if (auto* sides = dialog.findChild<QSplitter*>(QStringLiteral("splitter")))
        sides->setSizes({metrics.averageCharWidth() * 20, dialog.width()});
}

// Qt's own dialog for opening, its list in Turkish and whole.
void openingDialog(QFileDialog& dialog, TurkishFileTypes& types) {
    // A platform's own dialog (another toolkit's) may guess types from the files' bytes too.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&types);
    fitColumns(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
}

}  // namespace

QString OpenDialog::ShowOpen(QWidget* owner, const QString& title, const QString& initDir,
                             const QStringList& fileTypes) {
    // Made before the dialog, so that it outlives the dialog's file list and its thread.
    TurkishFileTypes types;
    QFileDialog dialog(owner, title);
    openingDialog(dialog, types);
    // A new data file may be named: only its folder has to exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(fileTypes);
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
            QMessageBox box(QMessageBox::Warning, title,
                            QStringLiteral("Klasör bulunamadı. Lütfen var olan bir klasör seçin."),
                            QMessageBox::Ok, &dialog);
            box.button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
            box.exec();
            continue;
        }
        FileName = QDir::toNativeSeparators(chosen);
        return FileName;
    }
}

QString chooseFolder(QWidget* owner, const QString& title, const QString& start) {
    TurkishFileTypes types;
    QFileDialog dialog(owner, title);
    openingDialog(dialog, types);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Seç"));
    if (!start.isEmpty() && QFileInfo(start).isDir()) dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString chosen = dialog.selectedFiles().front().trimmed();
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir()) return {};
    return QDir::toNativeSeparators(QDir::cleanPath(chosen));
}

}  // namespace varnel
