// The main window's side of the batch: its dialogs, labels, buttons and timers.

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "batch/data_names.h"
#include "batch/program_state.h"
#include "ui/main_form.h"
#include "ui/page_picture.h"
#include "ui/picture_box.h"

namespace varnel {

namespace {

// "İptal" with Alt+P beside "&Evet" and "&Hayır" (an access key on "İ" would want a key that
// not every keyboard has).
const QString kCancelCaption = QStringLiteral("İ&ptal");

// The engine names the button "Devam" as the program does; on the window it gets Alt+D, as
// "&Oku" has Alt+O ("&Dur", the other D, is disabled whenever "Devam" shows).
QString withAccessKey(Control c, const QString& text) {
    return c == Control::Command1 && text == u"Devam" ? QStringLiteral("&Devam") : text;
}

}  // namespace

Answer MainFormOperator::message(const QString& text, Buttons buttons, Icon icon,
                                 const std::optional<QString>& title) {
    window_.showPendingRows();
    QMessageBox box(icon == Icon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    title ? *title : QCoreApplication::applicationName(), text,
                    QMessageBox::NoButton, &window_);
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
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel)) cancel->setText(kCancelCaption);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setText(QStringLiteral("Tamam"));
    // The part of the page the question is about, beside it, and where it comes from below.
    if (const QPixmap crop = questionPixmap(picture_, &window_); !crop.isNull()) {
        box.setIconPixmap(crop);
        box.setInformativeText(picture_.caption);
        // The question at the top beside a tall picture, its source right under it.
        // The question on one line: the box would otherwise narrow it to half the screen.
        for (const char* part : {"qt_msgbox_label", "qt_msgbox_informativelabel"})
            if (auto* l = box.findChild<QLabel*>(QString::fromLatin1(part))) {
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                int widest = 0;
                for (const QString& line :
                     l->text().split(QRegularExpression(QStringLiteral("[\r\n]"))))
                    widest = std::max(widest, l->fontMetrics().horizontalAdvance(line));
                l->setMinimumWidth(widest + 2);
            }
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) grid->setRowStretch(1, 1);
    }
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

std::optional<QString> MainFormOperator::input(const QString& prompt, const QString& title,
                                               const QString& defaultText) {
    window_.showPendingRows();
    QInputDialog dialog(&window_);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QStringLiteral("Tamam"));
    dialog.setCancelButtonText(kCancelCaption);
    // The correction is typed with the part of the page in sight.
    if (const QPixmap crop = questionPixmap(picture_, &window_); !crop.isNull())
        if (auto* column = qobject_cast<QBoxLayout*>(dialog.layout())) {
            auto* picture = new QLabel(&dialog);
            picture->setObjectName(QStringLiteral("PagePicture"));
            picture->setPixmap(crop);
            picture->setToolTip(picture_.caption);
            column->insertWidget(0, picture, 0, Qt::AlignHCenter);
            column->insertWidget(1, new QLabel(picture_.caption, &dialog));
        }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

// A request without filters gets those built from the data extension in the settings at the time
// of the call.
QString MainFormOperator::openFile(const OpenFileRequest& request) {
    return window_.clsDialog_.ShowOpen(&window_, request.title, request.initialDir,
                                       request.filters.isEmpty()
                                           ? dataFileFilters(window_.state_->settings.DataExtension)
                                           : request.filters);
}

void MainFormOperator::paintWindow(int window, Rgb colour) {
    window_.drawBox(window, window_.state_->batch.form.FormDirection,
                    QColor(colour.red, colour.green, colour.blue));
}

void MainFormOperator::showPicture(const PagePicture& picture) {
    picture_ = picture;
}

// Shows spaces as underscores, so blanks can be seen and counted. Carriage returns separate the
// lines: "AB C\rD\r" splits into "AB_C", "D" and an empty piece, and the last is dropped, leaving
// two lines.
void MainFormOperator::showDisplay(const QString& displayText) {
    QString text = displayText;
    text.replace(u' ', u'_');
    QStringList lines = text.split(u'\r');
    // Only one empty piece at the end goes; blank lines further up stay, so the lines below them
    // keep their place.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    window_.Picture3_->clear();
    window_.Picture3_->printLines(lines);
}

// Controls without a member of their own are found by object name, so those strings must match the
// names given when the window was built.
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
        case Control::LabelMerkez:
            return control(QStringLiteral("LabelMerkez"));
        case Control::Picture3:
            return Picture3_;
    }
    return nullptr;
}

void MainFormOperator::setText(Control c, const QString& text) {
    QWidget* w = window_.widgetFor(c);
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(withAccessKey(c, text));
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

void MainFormOperator::setEnabled(Control c, bool enabled) {
    if (QWidget* w = window_.widgetFor(c)) w->setEnabled(enabled);
}

void MainFormOperator::setVisible(Control c, bool visible) {
    if (QWidget* w = window_.widgetFor(c)) w->setVisible(visible);
}

// Only records the button in defaultButton_. A control that is not a button leaves the earlier
// default in place.
void MainFormOperator::setDefaultButton(Control c) {
    if (auto* b = qobject_cast<QAbstractButton*>(window_.widgetFor(c))) window_.defaultButton_ = b;
}

// Override cursors form a stack, so several calls with true pile up; one call with false unwinds
// them all.
void MainFormOperator::setBusyCursor(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// A handler run inside one of the batch's event passes may have ended the program: the batch
// around it must end too, rather than read on with the window gone.
void MainFormOperator::endIfEnded() const {
    if (window_.ended()) throw ProgramEnd{};
}

void MainFormOperator::yield() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    endIfEnded();
}

void MainFormOperator::waitForEvents() {
    // The timers run, so the wait ends at the next tick at the latest.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    endIfEnded();
}

// Starting a timer that is already running begins its interval again.
void MainFormOperator::setTimer1Enabled(bool enabled) {
    if (enabled)
        window_.Timer1_->start();
    else
        window_.Timer1_->stop();
}

qint64 MainFormOperator::nowMs() {
    return window_.clock_.elapsed();
}

}  // namespace varnel
