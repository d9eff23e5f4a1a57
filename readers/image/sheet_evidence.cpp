/*
 * Appends one line per sheet to a text log and holds the pages of numbered sheets in memory for
 * lookup by number. The map starts empty with each object and is not filled from the log.
 */
#include "image/sheet_evidence.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace varnel::image {

void SheetEvidence::record(const QString& form, std::optional<qint64> sira, const QString& fate,
                           const SheetPages& pages, const QString& reason) {
    // Stored ahead of the early returns, so pagesOf() answers even when there is no program folder
    // or the log cannot be opened. A number recorded twice keeps the later pages.
    if (sira) accepted_[*sira] = pages;
    if (programDir_.isEmpty()) return;
    QDir dir(programDir_);
    if (!dir.mkpath(evidenceFolderName())) return;
    QFile file(dir.filePath(evidenceFolderName() + QStringLiteral("/kagitlar.txt")));
    if (!file.open(QIODevice::Append)) return;
    QStringList fields{QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                       form,
                       sira ? QString::number(*sira) : QStringLiteral("-"),
                       fate,
                       pages.front.file,
                       QString::number(pages.front.page)};
    if (pages.back) fields << pages.back->file << QString::number(pages.back->page);
    if (!reason.isEmpty()) fields << reason;
    // A tab or line break inside a path or reason would shift the fields or split the record.
    for (QString& f : fields) f.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    file.write((fields.join(u'\t') + QStringLiteral("\r\n")).toUtf8());
}

std::optional<SheetPages> SheetEvidence::pagesOf(qint64 sira) const {
    const auto it = accepted_.find(sira);
    if (it == accepted_.end()) return std::nullopt;
    return it->second;
}

}  // namespace varnel::image
