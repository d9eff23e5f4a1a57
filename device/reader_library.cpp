/*
 * Opens a library for the loading template, noting the file used or tried and wording a message on
 * failure. The resolver then looks up routines one by one and remembers the first that is missing,
 * from which the template builds its message.
 */
#include "device/reader_library.h"

#include <QFileInfo>
#include <QLibrary>

#include "text/folder.h"

namespace varnel {

QFunctionPointer RoutineResolver::resolve(const char* name) {
    const QFunctionPointer fn = library_->resolve(name);
    // Later failures leave the first name in place; an empty missing_ means every lookup so far
    // succeeded.
    if (!fn && missing_.isEmpty()) missing_ = QString::fromLatin1(name);
    return fn;
}

namespace detail {

// The program folder first (case-blind, as Windows finds it), then the system's path.
OpenedLibrary openLibrary(const QString& programFolder, const QString& baseName,
                          const QString& fileName) {
    OpenedLibrary out;
    if (!programFolder.isEmpty() && folderHasFile(programFolder, fileName)) {
        out.path = QFileInfo(folderEntry(programFolder, fileName)).absoluteFilePath();
        auto* lib = new QLibrary(out.path);
        if (lib->load()) {
            out.library = lib;
        } else {
            // A broken file beside the program is reported, not silently passed over.
            out.message = baseName + QStringLiteral(" kütüphanesi yüklenemedi: ") + out.path;
            delete lib;
        }
        // Returns even when loading failed, so a broken local file never falls back to the
        // system's copy.
        return out;
    }
    // Given without prefix or suffix, so QLibrary tries the platform's own.
    auto* lib = new QLibrary(baseName);
    if (lib->load()) {
        out.library = lib;
        out.path = lib->fileName();
    } else {
        // Nothing was loaded, so the path is just the name looked for.
        out.path = fileName;
        out.message = baseName + QStringLiteral(" kütüphanesi bulunamadı: ") + fileName;
        delete lib;
    }
    return out;
}

QString missingRoutineMessage(const QString& baseName, const QString& routine,
                              const QString& path) {
    return baseName + QStringLiteral(" kütüphanesinde ") + routine +
           QStringLiteral(" fonksiyonu bulunamadı: ") + path;
}

}  // namespace detail

}  // namespace varnel
