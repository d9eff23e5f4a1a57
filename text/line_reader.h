#pragma once
// Reads a text file one line at a time, with the line rules of splitTextLines, holding only
// a buffer: for files too long to be read whole.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <optional>

namespace varnel {

class TextLineReader {
  public:
    // False when the file cannot be opened.
    bool open(const QString& path);
    // The next line (1254 text); nothing at the end of the file or once a read failed.
    std::optional<QString> next();
    // The same line as its bytes, without its end; valid until the next call.
    std::optional<QByteArrayView> nextBytes();
    bool failed() const { return failed_; }

  private:
    bool fill();

    QFile file_;
    QByteArray buffer_;
    qsizetype at_ = 0;     // first byte of buffer_ not yet given out
    bool skipLf_ = false;  // the last line ended at a CR: a LF right after it belongs to it
    bool end_ = false;
    bool failed_ = false;
};

}  // namespace varnel
