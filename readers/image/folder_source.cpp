/*
 * Hands out a folder's pages one at a time from a queue of names that is refilled only when it has
 * run dry. A name is noted as taken when its file is opened, so later listings pass it over. The
 * remaining pages of the current file come before the next name.
 */
#include "image/folder_source.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "image/page_file.h"

namespace varnel::image {

bool naturalLess(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            // Leading zeros aside, the longer run is the larger number.
            qsizetype si = i, sj = j;
            while (si + 1 < ei && a[si] == u'0') ++si;
            while (sj + 1 < ej && b[sj] == u'0') ++sj;
            // Lengths and then digits are compared without converting to a number, so a run too
            // long for an integer still sorts right.
            if (ei - si != ej - sj) return ei - si < ej - sj;
            for (qsizetype k = 0; k < ei - si; ++k)
                if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k];
            // Equal values with different padding: "1" comes before "01".
            if (ei - i != ej - j) return ei - i < ej - j;
            i = ei, j = ej;
            continue;
        }
        const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
        if (x != y) return x < y;
        ++i, ++j;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    // Names that differ only in case get here; the plain comparison keeps their order fixed.
    return a < b;
}

FolderSource::FolderSource(QString folder, qint64 settleMs)
    : folder_(std::move(folder)), settleMs_(settleMs) {}

void FolderSource::list() {
    const QDir dir(folder_);
    QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::NoSort);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList fresh;
    for (const QString& name : names) {
        if (name.startsWith(u'.') || name.startsWith(u'~') || !isPageFileName(name)) continue;
        if (taken_.count(name)) continue;
        // The first listing takes files however new they are. A file held back later is not marked
        // as taken, so the next listing looks at it again.
        if (settleMs_ > 0 && listed_) {
            const QFileInfo info(dir.filePath(name));
            if (info.lastModified().toUTC().msecsTo(now) < settleMs_) continue;
        }
        fresh.append(name);
    }
    listed_ = true;
    std::sort(fresh.begin(), fresh.end(), naturalLess);
    for (const QString& name : fresh) files_.push_back(name);
}

std::optional<SourcePage> FolderSource::next() {
    if (page_ < pages_) return SourcePage{{QDir(folder_).filePath(current_), ++page_}, {}};
    if (files_.empty()) list();
    if (files_.empty()) return std::nullopt;
    current_ = files_.front();
    files_.pop_front();
    taken_.insert(current_);
    const QString path = QDir(folder_).filePath(current_);
    const PageCount count = countPages(path);
    if (count.pages < 1) {
        // Zeroed so that the next call moves on to another file; the name is already taken, so the
        // failure is told once.
        page_ = pages_ = 0;
        return SourcePage{{path, 1}, count.error};
    }
    pages_ = count.pages;
    page_ = 1;
    return SourcePage{{path, 1}, {}};
}

}  // namespace varnel::image
