#pragma once
// The small JSON writer of the tools' outputs: keys in the order they are written, texts in
// UTF-8, numbers as given.

#include <QByteArray>
#include <QString>

namespace varnel {

// A JSON string of the text, with its quotes.
QByteArray jsonString(const QString& text);

// The members of one object, separated by `separator` (", " or ",\n  ").
class ObjectWriter {
  public:
    explicit ObjectWriter(QByteArray& out, const char* separator)
        : out_(out), separator_(separator) {}
    void key(const char* name) {
        if (!first_) out_.append(separator_);
        first_ = false;
        out_.append('"').append(name).append("\": ");
    }
    void number(const char* name, long long value) {
        key(name);
        out_.append(QByteArray::number(value));
    }
    // A number with a fixed count of decimals (millimetres to the micrometre).
    void decimal(const char* name, double value, int decimals = 3) {
        key(name);
        out_.append(QByteArray::number(value, 'f', decimals));
    }
    void text(const char* name, const QString& value) {
        key(name);
        out_.append(jsonString(value));
    }
    void boolean(const char* name, bool value) {
        key(name);
        out_.append(value ? "true" : "false");
    }

  private:
    QByteArray& out_;
    const char* separator_;
    bool first_ = true;
};

}  // namespace varnel
