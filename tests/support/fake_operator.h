#pragma once
// A scripted operator for tests: records every message box and every change to the
// window, and answers questions from a queue. An unexpected question fails the test and is
// answered No, so a loop that keeps asking cannot hang the test.

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "device/operator.h"

namespace varnel::testing {

class FakeOperator : public Operator {
  public:
    struct Message {
        QString text;
        Buttons buttons;
        Icon icon;
        std::optional<QString> title;
    };

    std::deque<Answer> answers;                 // for Yes/No and Yes/No/Cancel boxes
    std::deque<std::optional<QString>> inputs;  // for input boxes
    std::deque<QString> files;                  // for the open-file dialog

    std::vector<Message> messages;
    std::map<Control, QString> texts;
    std::map<Control, bool> enabled;
    std::map<Control, bool> visible;
    std::optional<Control> defaultButton;
    std::vector<std::pair<int, Rgb>> painted;
    std::vector<QString> displays;
    std::function<void(bool busy)> onBusyCursor;
    int yields = 0;
    qint64 clockMs = 0;
    qint64 msPerYield = 10;  // the clock moves on with every pass of the event loop

    Answer message(const QString& text, Buttons buttons, Icon icon,
                   const std::optional<QString>& title) override {
        messages.push_back({text, buttons, icon, title});
        if (buttons == Buttons::Ok) return Answer::Ok;
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return Answer::No;
        }
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> input(const QString& prompt, const QString&, const QString&) override {
        if (inputs.empty()) {
            ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
            return std::nullopt;
        }
        QString text = inputs.front().value_or(QString());
        const bool cancelled = !inputs.front().has_value();
        inputs.pop_front();
        if (cancelled) return std::nullopt;
        return text;
    }
    QString openFile(const OpenFileRequest&) override {
        if (files.empty()) return {};
        QString f = files.front();
        files.pop_front();
        return f;
    }
    void paintWindow(int window, Rgb colour) override { painted.emplace_back(window, colour); }
    void showDisplay(const QString& text) override { displays.push_back(text); }
    void setText(Control c, const QString& text) override { texts[c] = text; }
    void setEnabled(Control c, bool on) override { enabled[c] = on; }
    void setVisible(Control c, bool on) override { visible[c] = on; }
    void setDefaultButton(Control c) override { defaultButton = c; }
    void setBusyCursor(bool busy) override {
        if (onBusyCursor) onBusyCursor(busy);
    }
    void yield() override {
        ++yields;
        clockMs += msPerYield;
    }
    void setTimer1Enabled(bool) override {}
    qint64 nowMs() override { return clockMs; }

    std::vector<QString> messageTexts() const {
        std::vector<QString> out;
        for (const Message& m : messages) out.push_back(m.text);
        return out;
    }
};

}  // namespace varnel::testing
