#pragma once
// Text files of the program: Windows-1254 bytes, lines ended by CR LF.

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

namespace varnel {

// The lines of a text file. A line ends at CR LF, at a lone CR or a lone LF, or at the end
// of the file; a final line end does not start another line. Empty when the file cannot be
// read.
std::optional<QStringList> readTextLines(const QString& path);
QStringList splitTextLines(const QString& text);

// Number of lines of a data file: what ends at CR LF, plus what follows the last CR LF.
std::optional<qint64> countDataLines(const QString& path);

// Writes whole lines in 1254 with CR LF. Every failure is remembered in ok().
class LineWriter {
  public:
    enum class Mode { Replace, Append };
    LineWriter() = default;
    explicit LineWriter(const QString& path, Mode mode = Mode::Replace) { open(path, mode); }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    ~LineWriter() { close(); }

    bool open(const QString& path, Mode mode);
    bool isOpen() const { return file_.isOpen(); }
    bool writeLine(QStringView line);
    // Bytes already in 1254, their line ends included: for writers that build many lines.
    bool writeBytes(QByteArrayView bytes);
    // Pushes written lines to the operating system, and with sync() on to the disk.
    bool flush();
    bool sync();
    bool close();
    bool ok() const { return ok_; }
    QString path() const { return file_.fileName(); }
    qint64 position() const { return file_.pos(); }

  private:
    QFile file_;
    bool ok_ = true;
};

// Writes a whole file of lines, replacing it.
bool writeTextLines(const QString& path, const QStringList& lines);

}  // namespace varnel
