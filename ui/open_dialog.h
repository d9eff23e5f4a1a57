#pragma once
// The open-file dialog of the batch start. It remembers the last file chosen for the life of
// the window, and starts there when no folder is given.

#include <QString>
#include <QStringList>

class QWidget;

namespace varnel {

class OpenDialog {
  public:
    // The chosen file's full name, or an empty text when the operator cancels. The folder of
    // the chosen path must exist. The first file type is preselected.
    QString ShowOpen(QWidget* owner, const QString& title, const QString& initDir,
                     const QStringList& fileTypes);
    QString FileName;  // the last file chosen
};

// A folder chosen in Qt's own dialog, listed as the open-file dialog lists; empty when the
// operator cancels. It starts in `start` when that folder exists.
QString chooseFolder(QWidget* owner, const QString& title, const QString& start);

}  // namespace varnel
