#pragma once
// The engine's answer to a reader's conditions on a program state of its own, for the tests of
// a reader's status table: the questions asked, whether the open files were closed, and how
// many questions came before the empty tray was reported.

#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "batch/program_state.h"
#include "tests/support/fake_operator.h"

namespace varnel::testing {

struct ConditionRig {
    struct Op : FakeOperator {
        const ProgramState* state = nullptr;
        std::optional<std::size_t> trayEmptyAt;
        void note() {
            if (!trayEmptyAt && state->stopPhase == BatchPhase::StoppedOnEmptyTray)
                trayEmptyAt = messages.size();
        }
        Answer message(const QString& text, Buttons buttons, Icon icon,
                       const std::optional<QString>& title) override {
            note();
            return FakeOperator::message(text, buttons, icon, title);
        }
    };

    QTemporaryDir dir;
    Op op;
    ProgramState state{op};

    ConditionRig() {
        op.state = &state;
        state.ErrorFile.open(dir.filePath(QStringLiteral("e.hat")), LineWriter::Mode::Replace);
    }
    // The engine's routine, as a reader calls it.
    const ConditionRoutine& answer() const { return state.readerContext.answer; }
    ErrorAnswer settle(const ReaderCondition& condition) {
        const ErrorAnswer a = answer()(condition);
        op.note();
        return a;
    }
    bool filesClosed() const { return !state.ErrorFile.isOpen(); }
    // The number of questions asked before the empty tray was reported, if it was.
    std::vector<std::size_t> trayEmpty() const {
        return op.trayEmptyAt ? std::vector<std::size_t>{*op.trayEmptyAt}
                              : std::vector<std::size_t>{};
    }
};

}  // namespace varnel::testing
