#pragma once
// Cutting the "="-ended values of one line of a form file.

#include <QString>
#include <QStringView>
#include <optional>

namespace varnel {

// Hands out the values of a line one by one. A value runs up to the next "="; a value with
// no "=" behind it is missing, and so is every value after it.
class FormLineValues {
  public:
    explicit FormLineValues(QStringView line) : line_(line) {}

    std::optional<QString> next() {
        if (missing_) return std::nullopt;
        const qsizetype end = line_.indexOf(u'=', pos_);
        if (end < 0) {
            missing_ = true;
            return std::nullopt;
        }
        QString value = line_.mid(pos_, end - pos_).toString();
        pos_ = end + 1;
        return value;
    }
    QString nextOrEmpty() { return next().value_or(QString()); }

    // What follows the "=" of the last value cut.
    QStringView rest() const { return line_.mid(pos_); }

  private:
    QStringView line_;
    qsizetype pos_ = 0;
    bool missing_ = false;
};

}  // namespace varnel
