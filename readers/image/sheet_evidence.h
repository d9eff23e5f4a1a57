#pragma once
// What the reader of page images keeps of every sheet, so that a disputed result can be looked
// at: which file and page gave it. The scans themselves stay where they are (a scanner's pages
// are written into the program folder first); "goruntuler/kagitlar.txt" in the program folder
// gets one line a sheet, accepted or not, UTF-8 with TAB between the fields:
//
//   2026-05-02 10:14:07  sinav  12  kabul  /okul/taramalar/0012-a.png  1  [back file  page]
//   2026-05-02 10:14:09  sinav  -   hata   /okul/taramalar/0013-a.png  1  Karekod okunamadı
//
// (time, form, the accepted sheet's number "Sira" or "-", "kabul", "hata" or "ret", the
// front's file and page, the back's file and page when it has one, the reason of an error
// sheet).

#include <QString>
#include <optional>
#include <unordered_map>

#include "image/page_reading.h"

namespace varnel::image {

inline const QString& evidenceFolderName() {
    static const QString name = QStringLiteral("goruntuler");
    return name;
}

struct SheetPages {
    PageRef front;
    std::optional<PageRef> back;
};

class SheetEvidence {
  public:
    explicit SheetEvidence(QString programDir = {}) : programDir_(std::move(programDir)) {}
    void setProgramDir(const QString& dir) { programDir_ = dir; }

    // One line of the sheet's fate; an accepted sheet is remembered by its number.
    void record(const QString& form, std::optional<qint64> sira, const QString& fate,
                const SheetPages& pages, const QString& reason = {});
    std::optional<SheetPages> pagesOf(qint64 sira) const;

  private:
    QString programDir_;
    std::unordered_map<qint64, SheetPages> accepted_;
};

}  // namespace varnel::image
