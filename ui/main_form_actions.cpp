// What the buttons and the window's own events do: start, settings panel, exit, form list.

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "batch/batch_start.h"
#include "batch/program.h"
#include "batch/program_state.h"
#include "batch/results_grid_model.h"
#include "formdef/form_reader.h"
#include "settings/settings_file.h"
#include "text/folder.h"
#include "ui/dizgen_launch.h"
#include "ui/main_form.h"
#include "ui/picture_box.h"
#include "ui/sheet_image_pane.h"

namespace varnel {

// Once the program has ended no handler runs any more. A ProgramEnd thrown anywhere below the
// handler is caught here, before it could pass into Qt's signal delivery, and ends the program
// with code 1. Other exceptions pass through.
void MainForm::guarded(const std::function<void()>& handler) {
    if (ended_) return;
    try {
        handler();
    } catch (const ProgramEnd&) {
        endProgram(1);
    }
}

void MainForm::endProgram(int code) {
    if (ended_) return;
    ended_ = true;
    Timer1_->stop();
    Timer2_->stop();
    if (sheetPane_) sheetPane_->hide();
    hide();
    if (onEnd) onEnd(code);
}

void MainForm::Form_Load() {
    // The folder is locked before programStart() is given it; if that fails, neither the grid nor
    // the form list is set up.
    if (!lockProgramFolder(folderLock_, *operator_, state_->ProgramDir)) {
        endProgram(kFolderInUseExit);
        return;
    }
    programStart(*state_, state_->ProgramDir);
    controlsFromSettings(state_->settings);
    // The rules may have moved the connection (a Nanhao reader is reached over USB).
    for (std::size_t i = 0; i < Option1_.size(); ++i)
        if (Option1_[i]->isChecked()) state_->settings.connection = static_cast<Connection>(i);
    // Runs after the connection has been read back from Option1_, whose indexes stand for the
    // values of Connection, so the two orders must agree.
    Apply_Reader_Type();
    attachGrid();
    fillFormList();
}

std::array<QWidget*, 3> MainForm::gridArea() const {
    return {DBGrid1_, Data1_, Picture3_};
}

void MainForm::Command3_Click() {
    for (const char16_t* n :
         {u"Command1", u"Command2", u"Command3", u"Command13", u"Command5", u"Command12"})
        button(QString::fromUtf16(n))->setEnabled(false);
    Combo1_->setEnabled(false);
    Check9_Click();
    Check1_Click();
    // The grid, its navigation bar and the sheet display reach further than the panel: hidden,
    // the panel stands on the window's colour instead of a cyan strip.
    for (QWidget* behind : gridArea()) behind->hide();
    SSTab1_->move(tw_.px(240), tw_.px(2880));
    SSTab1_->show();
    SSTab1_->raise();
    SSTab1_->setCurrentIndex(0);
    defaultButton_ = button(QStringLiteral("Command4_3"));
    SSTab1_->setFocus();
}

void MainForm::Command4_Click() {
    control(QStringLiteral("Label12"))
        ->setProperty(
            "text",
            QString::fromUtf16(readerEntry(panelReader(chosenFamily(), chosenConnection())).name));
    for (const char16_t* n : {u"Command1", u"Command2", u"Command3", u"Command13", u"Command5"})
        button(QString::fromUtf16(n))->setEnabled(true);
    Combo1_->setEnabled(true);
    button(QStringLiteral("Command12"))->setEnabled(false);
    SSTab1_->hide();
    for (QWidget* behind : gridArea()) behind->show();
    settingsFromControls(state_->settings);
    writeSettingsFile(state_->ProgramDir, state_->settings);
    settingsChanged(*state_);
    Timer2_->setInterval(state_->settings.timer2IntervalMs());
    Apply_Reader_Type();
    // With the panel gone its button can no longer be pressed; Enter reads again.
    defaultButton_ = button(QStringLiteral("Command1"));
    Combo1_->setFocus();
}

void MainForm::Command5_Click() {
    const QString dir = QDir::currentPath();
    const QString path = findDizgen(dir, QCoreApplication::applicationDirPath());
    // The designer opens the form the list names, in the program folder.
    const QString form = formFilePath(dir, Combo1_->currentText());
    const QStringList arguments = form.isEmpty() ? QStringList() : QStringList{form};
    if (path.isEmpty() || !QProcess::startDetached(path, arguments, dir))
        operator_->message(QStringLiteral("Dizgen Programı bulunamadı."), Buttons::Ok, Icon::None,
                           std::nullopt);
}

void MainForm::Command12_Click() {
    varnel::requestStop(*state_);
}

void MainForm::Command1_Click() {
    // The batch start rebuilds "okuma", which a grid still reading it would block.
    if (!continuesBatch(*state_)) detachGrid();
    state_->events.turnStarted = [this] {
        if (!gridModel_) attachGrid();
    };
    // New rows show at once, but a fast reader does not make the grid reload for every sheet.
    state_->events.sheetDone = [this](SheetResult result) {
        if (result != SheetResult::Accepted || gridRefresh_->isActive()) return;
        if (!lastGridRefresh_.isValid() || lastGridRefresh_.elapsed() >= gridRefresh_->interval())
            refreshGrid(true);
        else
            gridRefresh_->start();
    };
    struct Reset {
        ProgramState& s;
        ~Reset() { s.events = {}; }
    } reset{*state_};
    varnel::startOrContinueBatch(*state_, Combo1_->currentText());
    gridRefresh_->stop();
    refreshGrid(true);
}

void MainForm::Command6_Click() {
    // "Besle" works the reader that has it, whichever reader the settings choose.
    state_->readers.serviceFeed();
}

void MainForm::Command2_Click() {
    state_->Exiting = true;
    detachGrid();
    const QString formName = Combo1_->currentText();
    programExit(*state_, QString());
    // Shrink the window towards the centre of the screen; nothing in it takes clicks now.
    QWidget::setEnabled(false);
    const QScreen* screen = this->screen();
    double width = tw_.twips(this->width());
    double height = tw_.twips(this->height());
    while (height > 10) {
        height -= 100;
        width -= 150;
        const QSize size(std::max(1, tw_.px(std::max(width, 15.0))),
                         std::max(1, tw_.px(std::max(height, 15.0))));
        setFixedSize(size);
        if (screen)
            move(screen->availableGeometry().center() -
                 QPoint(size.width() / 2, size.height() / 2));
        operator_->yield();
    }
    appendFormName(state_->ProgramDir, formName);
    endProgram(0);
}

void MainForm::Form_Activate() {
    // Column captions come from the field-name table.
    const QStringList names = state_->results.fieldNames();
    if (gridModel_)
        for (int i = 0; i < names.size() && i < gridModel_->columnCount(); ++i)
            gridModel_->setHeaderData(i, Qt::Horizontal, names[i]);
    DBGrid1_->viewport()->update();
    Combo1_->setFocus();
}

void MainForm::closeEvent(QCloseEvent* event) {
    // Closing is accepted only after endProgram(); before that the operator is pointed to the exit
    // button, whose handler does the exit work.
    if (ended_) {
        event->accept();
        return;
    }
    event->ignore();
    operator_->message(QStringLiteral("Çıkış düğmesini kullanın lütfen"), Buttons::Ok, Icon::None,
                       std::nullopt);
}

void MainForm::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // Enter is used up even when the default button is hidden or disabled, so it reaches no
        // other handler.
        if (defaultButton_ && defaultButton_->isVisible() && defaultButton_->isEnabled())
            defaultButton_->click();
        return;
    }
    if (key == Qt::Key_Escape) {
        // Escape presses "Formlar"; while the settings panel is open that button is disabled and
        // the key does nothing.
        QAbstractButton* cancel = button(QStringLiteral("Command5"));
        if (cancel->isEnabled()) cancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Combo1_ || watched == static_cast<QObject*>(Combo1_->lineEdit())) &&
        event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+4 is noted on release, and the event still goes on to the combo. The flag is only
        // set here, not switched back.
        if (key->key() == Qt::Key_4 && key->modifiers() == Qt::ControlModifier)
            state_->ShowRawReply = true;
    }
    return QWidget::eventFilter(watched, event);
}

bool MainForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        guarded([this] { Form_Activate(); });
    } else if (e->type() == QEvent::WindowActivate) {
        guarded([this] { refreshForms(); });
    }
    return QWidget::event(e);
}

void MainForm::resizeEvent(QResizeEvent* event) {
    const double width = tw_.twips(this->width());
    // At 15 twips per pixel a width of 1018 pixels is 15270 twips, less 405 gives 14865, or 991
    // pixels. Below 405 twips, the full width is used so the result cannot turn negative.
    const int narrower = width > 405 ? tw_.px(width - 405) : this->width();
    for (QWidget* w : {static_cast<QWidget*>(DBGrid1_), Data1_, static_cast<QWidget*>(Picture3_)})
        w->resize(narrower, w->height());
    DBGrid1_->viewport()->update();
    QWidget::resizeEvent(event);
}

// ---- form list and preview ----

void MainForm::fillFormList() {
    const QStringList names = formList(QDir::currentPath());
    Combo1_->addItems(names);
    // Filling an empty combo selects its first entry; this undoes that, so no form is chosen until
    // the operator picks one.
    Combo1_->setCurrentIndex(-1);
    Combo1_->setEditText(QString());
}

void MainForm::refreshForms() {
    // Forms changed while the window was in the background (saved by Dizgen): the list and the
    // preview show them. Nothing is redrawn when nothing changed, and nothing while the list is
    // locked (a batch runs, the settings panel is open).
    if (!Combo1_->isEnabled()) return;
    const QStringList names = formList(QDir::currentPath());
    QStringList listed;
    for (int i = 0; i < Combo1_->count(); ++i) listed << Combo1_->itemText(i);
    const QString text = Combo1_->currentText();
    if (names != listed) {
        const QSignalBlocker quiet(Combo1_);
        Combo1_->clear();
        Combo1_->addItems(names);
        Combo1_->setCurrentIndex(-1);
        Combo1_->setEditText(text);
    }
    if (formStamp(text) != previewStamp_) showPreview(text);
}

QString MainForm::formStamp(const QString& formName) const {
    const QString path = formFilePath(QDir::currentPath(), formName);
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    return QStringLiteral("%1|%2|%3")
        .arg(path)
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

void MainForm::showPreview(const QString& formName) {
    previewStamp_ = formStamp(formName);
    Picture1_->clear();
    preview_ = FormPreview{};
    const std::optional<FormPreview> read = readFormPreview(QDir::currentPath(), formName);
    if (!read) return;
    preview_ = *read;
    for (std::size_t k = 0; k < preview_.boxes.size(); ++k)
        drawBox(static_cast<int>(k) + 1, preview_.direction, QColor(128, 0, 128));
}

void MainForm::drawBox(int box, const QString& direction, const QColor& colour) {
    if (box < 1 || static_cast<std::size_t>(box) > preview_.boxes.size()) return;
    const double width = tw_.twips(Picture1_->width());
    const double height = tw_.twips(Picture1_->height());
    // Each point on its own pixel of the screen: at a device pixel ratio of 1.5 a twip is
    // 1.5 times as many of them.
    const double twipsPerPoint = tw_.perPixel / Picture1_->devicePixelRatioF();
    for (const QPointF& p :
         boxPoints(preview_.boxes[static_cast<std::size_t>(box - 1)], direction, width, height))
        Picture1_->setPoint(static_cast<int>(std::floor(p.x() / twipsPerPoint)),
                            static_cast<int>(std::floor(p.y() / twipsPerPoint)), colour);
}

}  // namespace varnel
