// What the window shows of the reader of page images: its frame in the settings panel (pages
// from a folder or a scanner) and the sheet pane of the grid row the operator chooses.

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "batch/program_state.h"
#include "batch/results_grid_model.h"
#include "ui/main_form.h"
#include "ui/open_dialog.h"
#include "ui/sheet_image_pane.h"

namespace varnel {

// Lets the operator pick where page images come from and shows the pages of a chosen sheet. The
// two radio buttons hold the source, and imageSourceRule greys the controls of the other one after
// a click or a settings load. imageControlsFromSettings and imageSettingsFromControls carry the
// choice between panel and settings, with the scanner's name kept as item data apart from its
// caption. For the sheet pane, chooseSheetRow notes the row in paneRow_ and restarts paneTimer_;
// showSheetImages turns the noted row into a Sira value and asks the reader for its pages.
QGroupBox* MainForm::buildImageFrame(QWidget* page) {
    QGroupBox* box = frame(QStringLiteral("Görüntü Kaynağı"), page);
    name(box, QStringLiteral("FrameGoruntu"));
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(tw_.px(30));
    OptionKlasor_ = new QRadioButton(QStringLiteral("Klasör"), box);
    name(OptionKlasor_, QStringLiteral("OptionKlasor"));
    OptionKlasor_->setChecked(true);
    TextKlasor_ = new QLineEdit(box);
    name(TextKlasor_, QStringLiteral("TextKlasor"));
    TextKlasor_->setMinimumWidth(TextKlasor_->fontMetrics().averageCharWidth() * 22);
    connect(TextKlasor_, &QLineEdit::textChanged, TextKlasor_,
            [this](const QString& text) { TextKlasor_->setToolTip(text); });
    auto* browse = new QPushButton(QStringLiteral("Gözat…"), box);
    name(browse, QStringLiteral("CommandKlasor"));
    browse->setAutoDefault(false);
    OptionTarayici_ = new QRadioButton(QStringLiteral("Tarayıcı"), box);
    name(OptionTarayici_, QStringLiteral("OptionTarayici"));
    ComboTarayici_ = new QComboBox(box);
    name(ComboTarayici_, QStringLiteral("ComboTarayici"));
    ComboTarayici_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboTarayici_->setMinimumContentsLength(18);
    // The chosen scanner in full, however narrow the box.
    connect(ComboTarayici_, &QComboBox::currentIndexChanged, ComboTarayici_,
            [this] { ComboTarayici_->setToolTip(ComboTarayici_->currentText()); });
    auto* find = new QPushButton(QStringLiteral("Bul"), box);
    name(find, QStringLiteral("CommandTarayici"));
    find->setToolTip(QStringLiteral("Tarayıcıları bul"));
    find->setAutoDefault(false);
    grid->addWidget(OptionKlasor_, 0, 0, 1, 2);
    grid->addWidget(TextKlasor_, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(OptionTarayici_, 2, 0, 1, 2);
    grid->addWidget(ComboTarayici_, 3, 0);
    grid->addWidget(find, 3, 1);
    // clicked comes from the operator and not from setChecked, so code that sets the source itself
    // has to call imageSourceRule afterwards.
    connect(OptionKlasor_, &QRadioButton::clicked, this, [this] { imageSourceRule(); });
    connect(OptionTarayici_, &QRadioButton::clicked, this, [this] {
        imageSourceRule();
        // The search runs when the scanner source is first clicked after a settings load. Later
        // clicks keep the list, even an empty one, and "Bul" searches again.
        if (!scannersListed_) guarded([this] { listScanners(); });
    });
    connect(browse, &QPushButton::clicked, this,
            [this] { guarded([this] { chooseImageFolder(); }); });
    connect(find, &QPushButton::clicked, this, [this] { guarded([this] { listScanners(); }); });
    box->hide();
    return box;
}

void MainForm::imageSourceRule() {
    const bool folder = OptionKlasor_->isChecked();
    TextKlasor_->setEnabled(folder);
    button(QStringLiteral("CommandKlasor"))->setEnabled(folder);
    ComboTarayici_->setEnabled(!folder);
    button(QStringLiteral("CommandTarayici"))->setEnabled(!folder);
}

void MainForm::chooseImageFolder() {
    const QString now = TextKlasor_->text().trimmed();
    const QString chosen = chooseFolder(this, QStringLiteral("Görüntü Klasörünü Seçin"),
                                        now.isEmpty() ? state_->ProgramDir : now);
    if (!chosen.isEmpty()) TextKlasor_->setText(chosen);
}

void MainForm::listScanners() {
    operator_->setBusyCursor(true);
    const std::vector<ReaderDevice> found = readerDevices(ReaderKind::Image);
    // Given back before the message below can open, so that box does not appear under a wait
    // cursor. The call drops the whole stack of override cursors, not just the one set above.
    operator_->setBusyCursor(false);
    scannersListed_ = true;
    // Taken before clear(), which drops the item data along with the items.
    const QString chosen = ComboTarayici_->currentData().toString();
    ComboTarayici_->clear();
    // Maker and model, then the name: two scanners alike differ only by it. The kind is in the
    // item's tip, and the open list is as wide as its longest item.
    for (const ReaderDevice& d : found) {
        // A description "X 100 " with the name "dev1" is listed as "X 100 (dev1)"; a blank
        // description leaves the bare name.
        const QString model = d.description.trimmed();
        ComboTarayici_->addItem(
            model.isEmpty() ? d.name : model + QStringLiteral(" (") + d.name + u')', d.name);
        ComboTarayici_->setItemData(
            ComboTarayici_->count() - 1,
            d.kind.isEmpty() ? d.name : d.name + QStringLiteral(": ") + d.kind, Qt::ToolTipRole);
    }
    int widest = 0;
    for (int i = 0; i < ComboTarayici_->count(); ++i)
        widest = std::max(widest, ComboTarayici_->view()->fontMetrics().horizontalAdvance(
                                      ComboTarayici_->itemText(i)));
    // Room for the item's margins and a scroll bar beside the text.
    ComboTarayici_->view()->setMinimumWidth(widest + ComboTarayici_->fontMetrics().height() * 2);
    // The bare name is looked up, not the caption. With no earlier choice the first scanner found
    // stays current, as Qt selects the first item added to an empty box.
    const int at = ComboTarayici_->findData(chosen);
    if (at >= 0) {
        ComboTarayici_->setCurrentIndex(at);
    } else if (!chosen.isEmpty()) {
        // The scanner the settings name stays chosen while it is switched off.
        ComboTarayici_->insertItem(0, chosen + QStringLiteral(" (bulunamadı)"), chosen);
        // With scanners listed, inserting at 0 pushes the current one to index 1, so the choice is
        // moved back here. The item's data is the bare name, which keeps the suffix out of the
        // settings.
        ComboTarayici_->setCurrentIndex(0);
    }
    if (found.empty())
        operator_->message(QStringLiteral("Tarayıcı bulunamadı.") + u'\r' +
                               QStringLiteral("Tarayıcının açık ve bilgisayara bağlı olduğundan "
                                              "emin olun, sonra \"Bul\" düğmesine yeniden basın."),
                           Buttons::Ok, Icon::Error, std::nullopt);
}

void MainForm::imageControlsFromSettings(const Settings& s) {
    (s.imageSource == ImageSource::Scanner ? OptionTarayici_ : OptionKlasor_)->setChecked(true);
    TextKlasor_->setText(s.imageFolder);
    ComboTarayici_->clear();
    if (!s.imageScanner.isEmpty()) ComboTarayici_->addItem(s.imageScanner, s.imageScanner);
    // The box now holds at most the saved name and no search result, so the next click on the
    // scanner source has to list the devices.
    scannersListed_ = false;
    imageSourceRule();
}

void MainForm::imageSettingsFromControls(Settings& s) {
    s.imageSource = OptionTarayici_->isChecked() ? ImageSource::Scanner : ImageSource::Folder;
    s.imageFolder = TextKlasor_->text().trimmed();
    s.imageScanner = ComboTarayici_->currentData().toString();
}

// ---- the sheet pane ----

void MainForm::chooseSheetRow(int row) {
    // attachGrid and refreshGrid raise quietSelection_ while they move the current row, so their
    // moves do not reach the pane. A row of -1 means that the grid has no current row.
    if (quietSelection_ > 0 || row < 0) return;
    paneRow_ = row;
    // Keys held down move through many rows: only the row they stop on is looked at.
    paneTimer_->start();
}

void MainForm::showSheetImages() {
    ReaderBackend* reader = state_->batch.reader;
    // The row was noted earlier and rows may have gone since, so it is checked against the model
    // as it stands now.
    if (!reader || !gridModel_ || paneRow_ < 0 || paneRow_ >= gridModel_->rowCount()) return;
    const int column = gridModel_->fieldIndex(QStringLiteral("Sira"));
    if (column < 0) return;
    const QVariant sira = gridModel_->data(gridModel_->index(paneRow_, column), Qt::EditRole);
    if (!sira.isValid() || sira.isNull()) return;
    if (sheetPane_ && sheetPane_->isVisible() && sheetPane_->sira() == sira.toLongLong()) return;
    std::vector<SheetImage> pages = reader->sheetImages(sira.toLongLong());
    if (pages.empty()) {
        // The pane would otherwise go on showing another sheet's pages beside the chosen row.
        if (sheetPane_) sheetPane_->hide();
        return;
    }
    if (!sheetPane_) sheetPane_ = new SheetImagePane(this);
    sheetPane_->showSheet(sira.toLongLong(), std::move(pages));
}

}  // namespace varnel
