#pragma once
// Qt's own dialogs (the file dialog's "Look in", "File name", ...) in Turkish, whatever the
// system's language: every other text the operator sees is Turkish.

class QCoreApplication;

namespace varnel {

// Loads Qt's Turkish catalogue ("qtbase_tr") from Qt's translations folder, or from
// "translations" beside the program, into the application. False when neither has it.
bool loadQtTurkish(QCoreApplication& app);

}  // namespace varnel
