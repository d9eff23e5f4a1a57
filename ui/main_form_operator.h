#pragma once
// The window's side of the operator seam: the batch's questions become Qt dialogs, and its
// captions, buttons, timers and preview highlights land on the window's controls. The window
// owns one and hands it to the program state, so the window itself stays a plain widget.

#include "device/operator.h"

namespace varnel {

class MainForm;

class MainFormOperator final : public Operator {
  public:
    explicit MainFormOperator(MainForm& window) : window_(window) {}

    Answer message(const QString& text, Buttons buttons, Icon icon,
                   const std::optional<QString>& title) override;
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
    void setBusyCursor(bool busy) override;
    void yield() override;
    void waitForEvents() override;
    void setTimer1Enabled(bool enabled) override;
    qint64 nowMs() override;

  private:
    void endIfEnded() const;

    MainForm& window_;
    // Beside the questions until an empty one comes.
    PagePicture picture_;
};

}  // namespace varnel
