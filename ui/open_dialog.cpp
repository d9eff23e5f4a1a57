#include "ui/open_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>

namespace varnel {

namespace {

// Tells a file's type and icon by its name alone. Qt's own provider opens a file whose name
// says nothing ("okuma.mdb-shm") to guess its type from its bytes, and on POSIX closing that
// descriptor drops every lock the program's SQLite connection holds on the file: the next
// program that opens the database then takes its shared memory for unused and resets it.
class NameOnlyIconProvider : public QFileIconProvider {
  public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QMimeType mime = names_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

  private:
    QMimeDatabase names_;
};

}  // namespace

QString OpenDialog::ShowOpen(QWidget* owner, const QString& title, const QString& initDir,
                             const QStringList& fileTypes) {
    QFileDialog dialog(owner, title);
    // A platform's own dialog (another toolkit's) may guess types from the files' bytes too.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    NameOnlyIconProvider names;
    dialog.setIconProvider(&names);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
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

}  // namespace varnel
