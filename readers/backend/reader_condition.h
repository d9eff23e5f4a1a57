#pragma once
// What a reader met, worded from the reader's own table, for the engine to settle with the
// operator: the tray-empty question, "stop or go on" after a reader condition, and the
// retry-or-end questions of a reader's set-up. The engine's one routine answers it.

#include <QString>
#include <functional>
#include <optional>

namespace varnel {

// The engine's answer: nothing to do (no fault, or one passed over), go on (the operator's
// Yes, or a fault the settings let go on unasked), or stop (the operator's No; the open files
// have been closed).
enum class ErrorAnswer { None, GoOn, Stop };

struct ReaderCondition {
    // The operator's question, a Yes and No box; none when the condition is not asked.
    std::optional<QString> question;
    // What a condition that is not asked means.
    ErrorAnswer unasked = ErrorAnswer::None;
    // The input tray is empty: from now on the batch continues with "Devam", whatever the
    // answer.
    bool trayEmpty = false;
    // The question box's title: the program's own when none, no title when empty.
    std::optional<QString> title;
    // What No does: stops the batch (closing the open files), or ends the program at once.
    enum class OnNo { StopBatch, EndProgram };
    OnNo onNo = OnNo::StopBatch;

    // A condition put to the operator; one that is not asked and means `meaning`.
    static ReaderCondition asked(const QString& text) {
        ReaderCondition c;
        c.question = text;
        return c;
    }
    static ReaderCondition notAsked(ErrorAnswer meaning) {
        ReaderCondition c;
        c.unasked = meaning;
        return c;
    }
};

// A set-up step that failed: Yes tries again, No ends the program.
inline ReaderCondition retryOrEnd(const QString& question) {
    ReaderCondition c = ReaderCondition::asked(question);
    c.onNo = ReaderCondition::OnNo::EndProgram;
    return c;
}

// The engine's routine: asks, reports the empty tray, closes the files, or ends the program.
using ConditionRoutine = std::function<ErrorAnswer(const ReaderCondition&)>;

}  // namespace varnel
