#include "report/input_text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "report/report_error.h"
#include "text/cp1254.h"

namespace varnel::report {

namespace {

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF", 3);

QByteArray bytesOf(const QString& path, const QString& what) {
    requireFile(path, what);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError{QStringLiteral("%1 okunamadı: %2").arg(what, path)};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ReportError{QStringLiteral("%1 okunamadı: %2").arg(what, path)};
    return bytes;
}

}  // namespace

void requireFile(const QString& path, const QString& what) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        throw ReportError{QStringLiteral("%1 bulunamadı: %2").arg(what, path)};
}

bool looksLikeUtf8(QByteArrayView bytes) {
    if (bytes.startsWith(kUtf8Mark)) return true;
    bool beyondAscii = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence a lead byte starts; overlong and surrogate forms are
        // left to the decoder's stricter reading, they do not occur in 1254 text either.
        const int length = b >= 0xC2 && b <= 0xDF   ? 2
                           : b >= 0xE0 && b <= 0xEF ? 3
                           : b >= 0xF0 && b <= 0xF4 ? 4
                                                    : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        for (int k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        beyondAscii = true;
        i += length;
    }
    return beyondAscii;
}

QStringList programFileLines(const QString& path, const QString& what) {
    const QByteArray bytes = bytesOf(path, what);
    if (looksLikeUtf8(bytes))
        throw ReportError{QStringLiteral("%1 %2: dosya Windows-1254 değil, UTF-8 görünüyor. "
                                         "Programın yazdığı dosyayı verin ya da çevirin: "
                                         "iconv -f UTF-8 -t WINDOWS-1254")
                              .arg(what, path)};
    // Line by line, as splitTextLines does (CR LF, CR or LF), each decoded by itself: a large
    // file is never held as one text besides its lines.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        lines.append(fromCp1254(QByteArrayView(bytes).sliced(start, i - start)));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.append(fromCp1254(QByteArrayView(bytes).sliced(start)));
    // An editor's empty lines at the end are no sheets; the export writes none.
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString listFileText(const QString& path, const QString& what) {
    const QByteArray bytes = bytesOf(path, what);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16);  // the mark tells the byte order
        return utf16(bytes);
    }
    if (looksLikeUtf8(bytes)) {
        QString text = QString::fromUtf8(bytes);
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    return fromCp1254(bytes);
}

}  // namespace varnel::report
