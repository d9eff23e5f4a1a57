#pragma once
// A program folder for one test with the simulated OMRAPI beside the program: a fresh copy
// of the library (so every test gets a reader of its own), an optional deck, and the folder
// made current while the test runs, as the program makes its folder current.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "text/textfile.h"

namespace varnel::testing {

class SimFolder {
  public:
    explicit SimFolder(const char* library, const QString& libraryName,
                       const QString& deck = QString())
        : previous_(QDir::currentPath()) {
        EXPECT_TRUE(dir_.isValid());
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(library), dir_.filePath(libraryName))) << library;
        if (!deck.isNull()) {
            QFile f(dir_.filePath(QStringLiteral("sim-deck.txt")));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(deck.toUtf8());
        }
        QDir::setCurrent(dir_.path());
    }
    ~SimFolder() { QDir::setCurrent(previous_); }
    SimFolder(const SimFolder&) = delete;
    SimFolder& operator=(const SimFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // The simulator's log, without the line that says where its deck came from.
    QStringList log() const {
        QStringList out;
        for (const QString& line :
             readTextLines(dir_.filePath(QStringLiteral("sim-omrapi.log"))).value_or(QStringList()))
            if (!line.startsWith(QStringLiteral("deck"))) out << line;
        return out;
    }
    QString logHead() const {
        const auto lines = readTextLines(dir_.filePath(QStringLiteral("sim-omrapi.log")));
        return lines && !lines->isEmpty() ? lines->first() : QString();
    }

  private:
    QString previous_;
    QTemporaryDir dir_;
};

}  // namespace varnel::testing
