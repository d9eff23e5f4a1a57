#pragma once
// An operator that answers from a script and writes a transcript of every question, for
// varnel-batch and the tests. Time is simulated unless told otherwise: each yield is one timer
// tick and one millisecond of the clock. In real time the clock is the monotonic one and the
// timers tick as the window's do: Timer1 every second while it is on, Timer2 at its interval.

#include <QElapsedTimer>
#include <QMap>
#include <QStringList>
#include <array>
#include <functional>

#include "device/operator.h"
#include "device/ticks.h"

namespace varnel {

// Timer1's interval, as in the window; Timer2's comes from the settings.
inline constexpr int kTimer1IntervalMs = 1000;

class ScriptedOperator : public Operator {
  public:
    // answers: "Yes", "No", "Cancel", "OK", "text:..." or "cancel", used in order. Once they
    // run out a question with a No button gets No, an input box an empty text, an OK box OK.
    explicit ScriptedOperator(QStringList answers = {});

    // Where transcript lines go instead of transcript(), which then stays empty: a long
    // batch's transcript is streamed, not kept. None by default.
    void setSink(std::function<void(const QString&)> sink) { sink_ = std::move(sink); }
    // The open-file dialog's answer. Like the dialog, a file whose folder does not exist is
    // not taken where the folder must exist: the dialog is cancelled.
    void setOpenFileAnswer(const QString& path) { openFileAnswer_ = path; }
    // The answer of the dialog with this title, in place of the one above.
    void setOpenFileAnswer(const QString& title, const QString& path) {
        titledFileAnswers_[title] = path;
    }
    // A question whose text ends with `question` gets `answer`, leaving the script's answers
    // for the others.
    void answerAlways(const QString& question, Answer answer) {
        standingAnswers_.append({question, answer});
    }
    // The timer ticks that yields advance.
    void setTicks(TickCounter* ticks) { ticks_ = ticks; }
    // Real time from now on; `timer2IntervalMs` gives Timer2's interval when asked (the
    // settings can change it while the program runs).
    void useRealTime(std::function<int()> timer2IntervalMs);
    bool realTime() const { return realTime_; }
    // Presses "&Dur" (calls pressStop) at the first yield of the n-th turn; 0 never.
    void setStopAfter(int turn, std::function<void()> pressStop);
    // Told at the top of every turn of the sheet cycle.
    void turnStarted() { ++turns_; }

    // Adds a line of its own (sheet results, batch end, exit).
    void note(const QString& line);
    // The lines so far, when there is no sink.
    const QStringList& transcript() const { return transcript_; }
    QString controlText(Control control) const;
    bool isEnabled(Control control) const;
    bool isVisible(Control control) const;

    Answer message(const QString& text, Buttons buttons, Icon icon = Icon::None,
                   const std::optional<QString>& title = std::nullopt) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    QString openFile(const OpenFileRequest& request) override;
    void paintWindow(int window, Rgb colour) override;
    void showDisplay(const QString& displayText) override;
    void showPicture(const PagePicture& picture) override;
    void setText(Control control, const QString& text) override;
    void setEnabled(Control control, bool enabled) override;
    void setVisible(Control control, bool visible) override;
    void setDefaultButton(Control control) override;
    void setBusyCursor(bool) override {}
    void yield() override;
    // In real time: sleeps until the next timer is due, then passes as yield does.
    void waitForEvents() override;
    void setTimer1Enabled(bool enabled) override;
    qint64 nowMs() override { return realTime_ ? clock_.elapsed() : clockMs_; }

    // "Label2(0)" for Control::Label2_0.
    static QString controlName(Control control);

  private:
    std::optional<QString> nextAnswer();
    void realTicks();

    QStringList answers_;
    qsizetype nextAnswer_ = 0;
    QStringList transcript_;
    std::function<void(const QString&)> sink_;
    QString openFileAnswer_;
    QMap<QString, QString> titledFileAnswers_;
    QList<std::pair<QString, Answer>> standingAnswers_;
    TickCounter* ticks_ = nullptr;
    qint64 clockMs_ = 0;
    bool realTime_ = false;
    QElapsedTimer clock_;
    std::function<int()> timer2IntervalMs_;
    bool timer1On_ = false;
    qint64 timer1Since_ = 0;  // ms of clock_ at each timer's last tick or start
    qint64 timer2Since_ = 0;
    int turns_ = 0;
    int stopTurn_ = 0;
    bool stopPressed_ = false;
    std::function<void()> pressStop_;
    static constexpr std::size_t kControls = static_cast<std::size_t>(Control::Picture3) + 1;
    std::array<QString, kControls> texts_;
    std::array<bool, kControls> enabled_;
    std::array<bool, kControls> visible_;
};

}  // namespace varnel
