// The main window's side of the batch: its dialogs, labels, buttons and timers.

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "batch/data_names.h"
#include "batch/program_state.h"
#include "ui/main_form.h"
#include "ui/picture_box.h"

namespace varnel {

// A question is asked with the grid showing every sheet stored so far.
void MainForm::showPendingRows() {
    if (!gridRefresh_ || !gridRefresh_->isActive()) return;
    gridRefresh_->stop();
    refreshGrid(true);
}

Answer MainForm::message(const QString& text, Buttons buttons, Icon icon,
                         const std::optional<QString>& title) {
    showPendingRows();
    QMessageBox box(icon == Icon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    title ? *title : QCoreApplication::applicationName(), text,
                    QMessageBox::NoButton, this);
    switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    if (QAbstractButton* yes = box.button(QMessageBox::Yes)) yes->setText(QStringLiteral("&Evet"));
    if (QAbstractButton* no = box.button(QMessageBox::No)) no->setText(QStringLiteral("&Hayır"));
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("İptal"));
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setText(QStringLiteral("Tamam"));
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            // Closing the box by its close button answers as Esc would.
            return buttons == Buttons::YesNo         ? Answer::No
                   : buttons == Buttons::YesNoCancel ? Answer::Cancel
                                                     : Answer::Ok;
    }
}

std::optional<QString> MainForm::input(const QString& prompt, const QString& title,
                                       const QString& defaultText) {
    showPendingRows();
    QInputDialog dialog(this);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QStringLiteral("Tamam"));
    dialog.setCancelButtonText(QStringLiteral("İptal"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

QString MainForm::openFile(const OpenFileRequest& request) {
    return clsDialog_.ShowOpen(this, request.title, request.initialDir,
                               request.filters.isEmpty()
                                   ? dataFileFilters(state_->settings.DataExtension)
                                   : request.filters);
}

void MainForm::paintWindow(int window, Rgb colour) {
    drawBox(window, state_->batch.form.FormDirection,
            QColor(colour.red, colour.green, colour.blue));
}

void MainForm::showDisplay(const QString& displayText) {
    QString text = displayText;
    text.replace(u' ', u'_');
    QStringList lines = text.split(u'\r');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    Picture3_->clear();
    Picture3_->printLines(lines);
}

QWidget* MainForm::widgetFor(Control c) const {
    switch (c) {
        case Control::Command1:
            return button(QStringLiteral("Command1"));
        case Control::Command2:
            return button(QStringLiteral("Command2"));
        case Control::Command3:
            return button(QStringLiteral("Command3"));
        case Control::Command5:
            return button(QStringLiteral("Command5"));
        case Control::Command6:
            return button(QStringLiteral("Command6"));
        case Control::Command12:
            return button(QStringLiteral("Command12"));
        case Control::Command13:
            return button(QStringLiteral("Command13"));
        case Control::Combo1:
            return Combo1_;
        case Control::Label2_0:
            return Label2_[0];
        case Control::Label2_2:
            return Label2_[2];
        case Control::Label2_3:
            return Label2_[3];
        case Control::Label12:
            return control(QStringLiteral("Label12"));
        case Control::Label13:
            return control(QStringLiteral("Label13"));
    }
    return nullptr;
}

void MainForm::setText(Control c, const QString& text) {
    QWidget* w = widgetFor(c);
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) {
        // A long data file name keeps its end, where the name is; the whole path is its tip.
        if (c == Control::Label13) {
            l->setToolTip(text);
            l->setText(l->fontMetrics().elidedText(text, Qt::ElideLeft, l->width()));
        } else {
            l->setText(text);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setEditText(text);
}

void MainForm::setEnabled(Control c, bool enabled) {
    if (QWidget* w = widgetFor(c)) w->setEnabled(enabled);
}

void MainForm::setVisible(Control c, bool visible) {
    if (QWidget* w = widgetFor(c)) w->setVisible(visible);
}

void MainForm::setDefaultButton(Control c) {
    if (auto* b = qobject_cast<QAbstractButton*>(widgetFor(c))) defaultButton_ = b;
}

void MainForm::setBusyCursor(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void MainForm::yield() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MainForm::setTimer1Enabled(bool enabled) {
    if (enabled)
        Timer1_->start();
    else
        Timer1_->stop();
}

qint64 MainForm::nowMs() {
    return clock_.elapsed();
}

}  // namespace varnel
