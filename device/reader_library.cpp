#include "device/reader_library.h"

#include <QFileInfo>
#include <QLibrary>

#include "text/folder.h"

namespace varnel {

namespace {

struct Opened {
    QLibrary* library = nullptr;  // never unloaded: the routines stay valid for the program's life
    QString path;
    QString message;
};

// The program folder first (case-blind, as Windows finds it), then the system's path.
Opened openLibrary(const QString& programFolder, const QString& baseName, const QString& fileName) {
    Opened out;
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
        return out;
    }
    auto* lib = new QLibrary(baseName);
    if (lib->load()) {
        out.library = lib;
        out.path = lib->fileName();
    } else {
        out.path = fileName;
        out.message = baseName + QStringLiteral(" kütüphanesi bulunamadı: ") + fileName;
        delete lib;
    }
    return out;
}

template <typename Table>
class Resolver {
  public:
    Resolver(LibraryLoad<Table>& load, QLibrary* lib, const QString& baseName)
        : load_(load), lib_(lib), baseName_(baseName) {}

    // Fills one routine pointer; the first routine that is missing names the message.
    template <typename Fn>
    void operator()(Fn& slot, const char* name) {
        QFunctionPointer fn = lib_->resolve(name);
        if (!fn) {
            if (missing_.isEmpty()) missing_ = QString::fromLatin1(name);
            return;
        }
        slot = reinterpret_cast<Fn>(fn);
    }

    bool finish(Table& table) {
        if (missing_.isEmpty()) {
            load_.table = table;
            return true;
        }
        load_.message = baseName_ + QStringLiteral(" kütüphanesinde ") + missing_ +
                        QStringLiteral(" fonksiyonu bulunamadı: ") + load_.path;
        return false;
    }

  private:
    LibraryLoad<Table>& load_;
    QLibrary* lib_;
    QString baseName_;
    QString missing_;
};

#define VARNEL_RESOLVE(r, t, name) r(t.name, #name)

}  // namespace

QString omrApiFileName() {
#ifdef _WIN32
    return QStringLiteral("OMRAPI.dll");
#else
    return QStringLiteral("libOMRAPI.so");
#endif
}

QString omrUsbFileName() {
#ifdef _WIN32
    return QStringLiteral("OmrUsb.dll");
#else
    return QStringLiteral("libOmrUsb.so");
#endif
}

LibraryLoad<OmrApi> loadOmrApi(const QString& programFolder) {
    LibraryLoad<OmrApi> load;
    const QString base = QStringLiteral("OMRAPI");
    Opened opened = openLibrary(programFolder, base, omrApiFileName());
    load.path = opened.path;
    if (!opened.library) {
        load.message = opened.message;
        return load;
    }
    OmrApi t;
    Resolver<OmrApi> r(load, opened.library, base);
    VARNEL_RESOLVE(r, t, OMR_OpenDeviceUSB);
    VARNEL_RESOLVE(r, t, OMR_Reset);
    VARNEL_RESOLVE(r, t, OMR_SetReadingMethod);
    VARNEL_RESOLVE(r, t, OMR_SetNumberOfColumnsToRead);
    VARNEL_RESOLVE(r, t, OMR_SetBackSensorUnit);
    VARNEL_RESOLVE(r, t, OMR_SetPrintPosition);
    VARNEL_RESOLVE(r, t, OMR_SetPrintAngle);
    VARNEL_RESOLVE(r, t, OMR_SetPrintFontSize);
    VARNEL_RESOLVE(r, t, OMR_SetPrintFontPitch);
    VARNEL_RESOLVE(r, t, OMR_SetPrinterMode);
    VARNEL_RESOLVE(r, t, OMR_GetMachineName);
    VARNEL_RESOLVE(r, t, OMR_GetDeviceInfo);
    VARNEL_RESOLVE(r, t, OMR_FeedSheet);
    VARNEL_RESOLVE(r, t, OMR_GetStatus);
    VARNEL_RESOLVE(r, t, OMR_GetMarks);
    VARNEL_RESOLVE(r, t, OMR_EjectSheet);
    VARNEL_RESOLVE(r, t, OMR_SetPrintString);
    VARNEL_RESOLVE(r, t, OMR_SetPrintOrder);
    r.finish(t);
    return load;
}

LibraryLoad<OmrUsbApi> loadOmrUsb(const QString& programFolder) {
    LibraryLoad<OmrUsbApi> load;
    const QString base = QStringLiteral("OmrUsb");
    Opened opened = openLibrary(programFolder, base, omrUsbFileName());
    load.path = opened.path;
    if (!opened.library) {
        load.message = opened.message;
        return load;
    }
    OmrUsbApi t;
    Resolver<OmrUsbApi> r(load, opened.library, base);
    VARNEL_RESOLVE(r, t, OmrInit);
    VARNEL_RESOLVE(r, t, OmrS);
    VARNEL_RESOLVE(r, t, OmrG);
    VARNEL_RESOLVE(r, t, OmrGetError);
    r.finish(t);
    return load;
}

}  // namespace varnel
