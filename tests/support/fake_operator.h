#pragma once
// An operator for tests: answers from a queue, keeps a transcript of every question, and a
// clock that moves one millisecond per yield.

#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "device/operator.h"

namespace varnel::testing {

struct Shown {
    QString text;
    Buttons buttons;
    Icon icon;
    std::optional<QString> title;
};

class FakeOperator : public Operator {
  public:
    std::deque<Answer> answers;                 // for Yes/No questions; empty: No
    std::deque<std::optional<QString>> inputs;  // for input boxes; empty: cancelled
    std::vector<Shown> shown;
    std::vector<QString> prompts;
    std::vector<std::pair<Control, QString>> texts;
    std::vector<int> painted;
    bool busy = false;
    qint64 clock = 0;
    long yields = 0;

    Answer message(const QString& text, Buttons buttons, Icon icon,
                   const std::optional<QString>& title) override {
        shown.push_back({text, buttons, icon, title});
        if (buttons == Buttons::Ok) return Answer::Ok;
        if (answers.empty()) return Answer::No;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> input(const QString& prompt, const QString&, const QString&) override {
        prompts.push_back(prompt);
        if (inputs.empty()) return std::nullopt;
        const bool cancelled = !inputs.front().has_value();
        const QString text = cancelled ? QString() : *inputs.front();
        inputs.pop_front();
        if (cancelled) return std::nullopt;
        return text;
    }
    QString openFile(const OpenFileRequest&) override { return {}; }
    void paintWindow(int window, Rgb) override { painted.push_back(window); }
    void showDisplay(const QString&) override {}
    void setText(Control control, const QString& text) override {
        texts.emplace_back(control, text);
    }
    void setEnabled(Control, bool) override {}
    void setVisible(Control, bool) override {}
    void setDefaultButton(Control) override {}
    void setBusyCursor(bool b) override { busy = b; }
    void yield() override {
        ++yields;
        ++clock;
    }
    void setTimer1Enabled(bool) override {}
    qint64 nowMs() override { return clock; }

    QStringList messages() const {
        QStringList list;
        for (const Shown& s : shown) list << s.text;
        return list;
    }
};

}  // namespace varnel::testing
