#pragma once
// One program folder for an end-to-end test: reader libraries beside the program, the
// settings, a form "sinav.fmt" and a deck; a batch run as the main window runs it, answered
// by a scripted operator, then the program's exit. The data file is "sonuc.dat".

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "batch/batch_start.h"
#include "batch/program.h"
#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "settings/settings_file.h"
#include "sim/deck.h"
#include "text/cp1254.h"
#include "text/textfile.h"

namespace varnel::testing {

// Qt SQL loads its driver through the application object.
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "varnel_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

class ProgramRun {
  public:
    Settings settings;
    QStringList form;  // the lines of "sinav.fmt"
    sim::Deck deck;
    std::vector<std::pair<QString, QString>> libraries;  // built file, name beside the program

    // Sees every message box before it is answered; may end the program (throw ProgramEnd),
    // as a program killed while the box is shown.
    std::function<void(const QString&)> beforeMessage;

    ProgramRun() { ensureApplication(); }

    QString path(const QString& name) const { return dir_.filePath(name); }

    // Runs one batch (and `continues` more Clicks of "Devam") with the answers given, then
    // leaves the program. False when the program ended at once.
    bool run(const QStringList& answers, int continues = 0) {
        for (const auto& [built, name] : libraries)
            EXPECT_TRUE(QFile::copy(built, path(name))) << built.toStdString();
        EXPECT_TRUE(writeSettingsFile(dir_.path(), settings));
        EXPECT_TRUE(writeTextLines(path(QStringLiteral("sinav.fmt")), form));
        EXPECT_TRUE(sim::writeDeckFile(path(QStringLiteral("sim-deck.txt")), deck));
        op_ = std::make_unique<HookedOperator>(answers, beforeMessage);
        ProgramState state(*op_);
        op_->setTicks(&state.ticks);
        op_->setOpenFileAnswer(path(QStringLiteral("sonuc.dat")));
        state.events.turnStarted = [this] { op_->turnStarted(); };
        const QString keep = QDir::currentPath();
        bool exited = false;
        try {
            programStart(state, dir_.path());
            startOrContinueBatch(state, QStringLiteral("sinav"));
            for (int c = 0; c < continues; ++c)
                startOrContinueBatch(state, QStringLiteral("sinav"));
            programExit(state, QStringLiteral("sinav"));
            exited = true;
        } catch (const ProgramEnd&) {
        }
        command1_ = command1Caption(state);
        QDir::setCurrent(keep);
        return exited;
    }

    // The data file as text, "<none>" when there is none.
    QString dataFile() const {
        QFile f(path(QStringLiteral("sonuc.dat")));
        return f.open(QIODevice::ReadOnly) ? fromCp1254(f.readAll()) : QStringLiteral("<none>");
    }
    // The message boxes, as "<buttons> <text>" with CR written \r.
    QStringList messages() const {
        QStringList out;
        for (const QString& line : op_->transcript())
            if (line.startsWith(u"message ")) out << line.mid(8);
        return out;
    }
    std::string transcript() const { return op_->transcript().join(u'\n').toStdString(); }
    QString command1() const { return command1_; }

  private:
    struct HookedOperator : ScriptedOperator {
        HookedOperator(const QStringList& answers, std::function<void(const QString&)> hook)
            : ScriptedOperator(answers), hook_(std::move(hook)) {}
        Answer message(const QString& text, Buttons buttons, Icon icon,
                       const std::optional<QString>& title) override {
            if (hook_) hook_(text);
            return ScriptedOperator::message(text, buttons, icon, title);
        }
        std::function<void(const QString&)> hook_;
    };

    QTemporaryDir dir_;
    std::unique_ptr<ScriptedOperator> op_;
    QString command1_;
};

}  // namespace varnel::testing
