/*
 * Answers the program's questions without a person and logs what passes as text lines. Message
 * boxes and input boxes draw on one cursor over the script, so the order of the questions decides
 * which word each gets; a message box looks at the standing answers first. Every line goes through
 * note(), to the sink or the kept list. Time moves in yield(), which ticks the shared counter and
 * then looks whether the stop is due, so turnStarted() has to come before the yield of the turn it
 * counts.
 */
#include "batch/scripted_operator.h"

#include <QFileInfo>
#include <QThread>
#include <algorithm>

namespace varnel {

namespace {

// Keeps one transcript entry on one line: a line feed inside a text becomes a backslash and an n.
// The copy taken by value is what replace() changes.
QString escaped(QString text) {
    return text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
}

QString buttonsName(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return QStringLiteral("OK");
        case Buttons::YesNo:
            return QStringLiteral("YesNo");
        case Buttons::YesNoCancel:
            return QStringLiteral("YesNoCancel");
    }
    return {};
}

QString answerName(Answer answer) {
    switch (answer) {
        case Answer::Ok:
            return QStringLiteral("OK");
        case Answer::Cancel:
            return QStringLiteral("Cancel");
        case Answer::Yes:
            return QStringLiteral("Yes");
        case Answer::No:
            return QStringLiteral("No");
    }
    return {};
}

// The match is exact and minds case: "yes" gives nothing, and the small-letter "cancel" is a word
// for input(), not for a message box.
std::optional<Answer> parseAnswer(const QString& word) {
    if (word == u"Yes") return Answer::Yes;
    if (word == u"No") return Answer::No;
    if (word == u"Cancel") return Answer::Cancel;
    if (word == u"OK") return Answer::Ok;
    return std::nullopt;
}

bool fits(Answer answer, Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return answer == Answer::Ok;
        case Buttons::YesNo:
            return answer == Answer::Yes || answer == Answer::No;
        case Buttons::YesNoCancel:
            return answer != Answer::Ok;
    }
    return false;
}

// The enumerator's value is the index into the three control arrays, whose size is Picture3 plus
// one. A control placed after Picture3 would index past their end.
std::size_t slot(Control control) {
    return static_cast<std::size_t>(control);
}

}  // namespace

ScriptedOperator::ScriptedOperator(QStringList answers) : answers_(std::move(answers)) {
    // The bool arrays have no initial value of their own, so they must be filled before
    // isEnabled() or isVisible() reads them.
    enabled_.fill(true);
    visible_.fill(true);
}

void ScriptedOperator::setStopAfter(int turn, std::function<void()> pressStop) {
    stopTurn_ = turn;
    pressStop_ = std::move(pressStop);
}

void ScriptedOperator::note(const QString& line) {
    const QString text = escaped(line);
    if (sink_)
        sink_(text);
    else
        transcript_.append(text);
}

// The cursor moves as soon as a word is handed out, whether or not the caller can use it. At the
// end of the script it stays put.
std::optional<QString> ScriptedOperator::nextAnswer() {
    if (nextAnswer_ >= answers_.size()) return std::nullopt;
    return answers_[nextAnswer_++];
}

Answer ScriptedOperator::message(const QString& text, Buttons buttons, Icon,
                                 const std::optional<QString>&) {
    note(QStringLiteral("message ") + buttonsName(buttons) + u' ' + text);
    Answer answer = buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    // Tried in the order they were added. One that the box cannot give is passed over, and a match
    // returns without moving the script's cursor.
    for (const auto& [question, standing] : standingAnswers_) {
        if (text.endsWith(question) && fits(standing, buttons)) {
            note(QStringLiteral("answer ") + answerName(standing));
            return standing;
        }
    }
    // A box with OK alone decides nothing: it takes an answer only when that answer is OK, so
    // that a box the script did not foresee (the sheets a killed run left, written at start)
    // does not shift a Yes onto the wrong question.
    if (buttons == Buttons::Ok &&
        (nextAnswer_ >= answers_.size() || parseAnswer(answers_[nextAnswer_]) != Answer::Ok)) {
        note(QStringLiteral("answer ") + answerName(answer));
        return answer;
    }
    // A box with OK alone gets here only when the next word is OK. For a YesNo box the word
    // "Cancel" is consumed and the answer stays No.
    if (const auto word = nextAnswer()) {
        // An answer that this box cannot give is used up and the box gets its default.
        if (const auto given = parseAnswer(*word); given && fits(*given, buttons)) answer = *given;
    }
    note(QStringLiteral("answer ") + answerName(answer));
    return answer;
}

std::optional<QString> ScriptedOperator::input(const QString& prompt, const QString&,
                                               const QString& defaultText) {
    note(QStringLiteral("input ") + prompt + QStringLiteral(" | ") + defaultText);
    // An empty text, not a cancel: it stands when the script has run out and also when the word is
    // neither "cancel" nor "text:...", which is used up all the same.
    std::optional<QString> answer = QString();
    if (const auto word = nextAnswer()) {
        if (*word == u"cancel")
            answer = std::nullopt;
        else if (word->startsWith(u"text:"))
            answer = word->mid(5);
    }
    note(answer ? QStringLiteral("answer text:") + *answer : QStringLiteral("answer cancel"));
    return answer;
}

QString ScriptedOperator::openFile(const OpenFileRequest& request) {
    const QString answer = titledFileAnswers_.value(request.title, openFileAnswer_);
    note(QStringLiteral("open ") + request.title + QStringLiteral(" | ") + answer);
    // Only the folder is looked at, not the file: "scans/a.txt" passes when "scans" is a folder
    // under the current directory. An empty answer skips the test and is returned as it is.
    if (request.pathMustExist && !answer.isEmpty() &&
        !QFileInfo(QFileInfo(answer).absolutePath()).isDir()) {
        note(QStringLiteral("answer cancel"));
        return {};
    }
    return answer;
}

void ScriptedOperator::paintWindow(int window, Rgb colour) {
    note(QStringLiteral("paint %1 %2 %3 %4")
             .arg(window)
             .arg(colour.red)
             .arg(colour.green)
             .arg(colour.blue));
}

void ScriptedOperator::showPicture(const PagePicture& picture) {
    // The picture itself is the window's; the transcript says what it shows.
    if (!picture.empty())
        note(QStringLiteral("picture ") + picture.caption +
             QStringLiteral(" (%1x%2)").arg(picture.width).arg(picture.height));
}

void ScriptedOperator::showDisplay(const QString& displayText) {
    note(QStringLiteral("display ") + displayText);
}

void ScriptedOperator::setText(Control control, const QString& text) {
    QString& held = texts_[slot(control)];
    // A repeated text is not logged again. A control never set holds a null string, which compares
    // equal to an empty one, so the null test lets a first empty caption through to the
    // transcript.
    if (held == text && !held.isNull()) return;
    held = text;
    note(QStringLiteral("caption ") + controlName(control) + u' ' + text);
}

void ScriptedOperator::setEnabled(Control control, bool enabled) {
    enabled_[slot(control)] = enabled;
}

void ScriptedOperator::setVisible(Control control, bool visible) {
    visible_[slot(control)] = visible;
}

void ScriptedOperator::setDefaultButton(Control) {}

void ScriptedOperator::useRealTime(std::function<int()> timer2IntervalMs) {
    realTime_ = true;
    timer2IntervalMs_ = std::move(timer2IntervalMs);
    clock_.start();
    // The clock restarts at zero, so both starting points must too; nowMs() also counts from here.
    timer1Since_ = timer2Since_ = 0;
}

void ScriptedOperator::setTimer1Enabled(bool enabled) {
    // Only the change from off to on starts the interval, so enabling a running timer does not put
    // off its tick.
    if (enabled && !timer1On_ && realTime_) timer1Since_ = clock_.elapsed();
    timer1On_ = enabled;
}

// A timer that came due ticks once at the next yield, however late, as a window's does. The
// interval is asked every time, so a changed setting counts from the timer's last tick.
void ScriptedOperator::realTicks() {
    // One reading serves both timers, and both may tick in the same pass. With Timer1 last at 0
    // and now at 3500, it ticks once and is next due at 4500.
    const qint64 now = clock_.elapsed();
    if (timer1On_ && now - timer1Since_ >= kTimer1IntervalMs) {
        if (ticks_) ticks_->tick();
        timer1Since_ = now;
    }
    const int interval = timer2IntervalMs_ ? timer2IntervalMs_() : 1000;
    if (now - timer2Since_ >= std::max(1, interval)) {
        if (ticks_) ticks_->tick();
        timer2Since_ = now;
    }
}

void ScriptedOperator::yield() {
    if (realTime_) {
        realTicks();
    } else {
        // Simulated time ticks at every yield, whether Timer1 is on or off.
        if (ticks_) ticks_->tick();
        ++clockMs_;
    }
    if (stopTurn_ > 0 && turns_ == stopTurn_ && !stopPressed_ && pressStop_) {
        // Set before the call, so that a yield made from inside pressStop_ does not press again.
        // It is not cleared afterwards: one press for the object's life.
        stopPressed_ = true;
        pressStop_();
    }
}

void ScriptedOperator::waitForEvents() {
    if (realTime_) {
        // The same fallback and lower limit as in realTicks(), so that the timer slept for is due
        // on waking.
        const int interval = std::max(1, timer2IntervalMs_ ? timer2IntervalMs_() : 1000);
        qint64 due = timer2Since_ + interval;
        if (timer1On_) due = std::min(due, timer1Since_ + kTimer1IntervalMs);
        // With Timer2 due at 6000, Timer1 on and due at 2500 and the clock at 1700, this sleeps
        // 800 ms. A time already past must not reach the unsigned cast, where it would become a
        // huge wait.
        if (const qint64 wait = due - clock_.elapsed(); wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
    }
    yield();
}

QString ScriptedOperator::controlText(Control control) const {
    return texts_[slot(control)];
}
bool ScriptedOperator::isEnabled(Control control) const {
    return enabled_[slot(control)];
}
bool ScriptedOperator::isVisible(Control control) const {
    return visible_[slot(control)];
}

// These names become part of the caption lines, so changing one changes the transcript. A control
// without a case gives an empty name.
QString ScriptedOperator::controlName(Control control) {
    switch (control) {
        case Control::Command1:
            return QStringLiteral("Command1");
        case Control::Command2:
            return QStringLiteral("Command2");
        case Control::Command3:
            return QStringLiteral("Command3");
        case Control::Command5:
            return QStringLiteral("Command5");
        case Control::Command6:
            return QStringLiteral("Command6");
        case Control::Command12:
            return QStringLiteral("Command12");
        case Control::Command13:
            return QStringLiteral("Command13");
        case Control::Combo1:
            return QStringLiteral("Combo1");
        case Control::Label2_0:
            return QStringLiteral("Label2(0)");
        case Control::Label2_2:
            return QStringLiteral("Label2(2)");
        case Control::Label2_3:
            return QStringLiteral("Label2(3)");
        case Control::Label12:
            return QStringLiteral("Label12");
        case Control::Label13:
            return QStringLiteral("Label13");
        case Control::LabelMerkez:
            return QStringLiteral("LabelMerkez");
        case Control::Picture3:
            return QStringLiteral("Picture3");
    }
    return {};
}

}  // namespace varnel
