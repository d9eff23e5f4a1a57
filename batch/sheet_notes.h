#pragma once
// Where the last sheets of the batch stand beside the reader's trays, kept outside the results
// database in "okuma.mdb-tepsi": one small record rewritten in place after each step of a
// sheet, without a sync. A killed program keeps it (the system holds what was written); a
// power cut may lose its last steps, and then the sheet only counts as one whose tray is not
// known. Writing it costs a sheet no SQLite statement and no page of the write-ahead log.

#include <QFile>
#include <QString>
#include <optional>

namespace varnel {

struct SheetNote {
    quint64 batch = 0;  // the batch the note belongs to ("Bilgi"'s batch number)
    // The number ("Sira") of a sheet that the reader put out as it read it, before the program
    // stored it or decided otherwise; 0 when there is none.
    qint64 fed = 0;
    // The rowid of the last stored sheet that the reader was told to put in its tray, and of
    // the last one known to be there.
    qint64 toTray = 0;
    qint64 inTray = 0;
    friend bool operator==(const SheetNote&, const SheetNote&) = default;
};

class SheetNotes {
  public:
    // The note file beside the results database at `databasePath`.
    static QString pathFor(const QString& databasePath);
    // The note as it was last written; none when the file is missing or does not hold one.
    static std::optional<SheetNote> read(const QString& path);

    // Writes `note` over the file's record (made when missing). `synced`: on disk before it
    // returns, for the first note of a batch. False when it could not be written.
    bool write(const QString& path, const SheetNote& note, bool synced = false);
    void close();

  private:
    QFile file_;
};

}  // namespace varnel
