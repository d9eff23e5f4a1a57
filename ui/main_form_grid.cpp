// The results grid on "okuma", its record counter and "&Sil".

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include "batch/program_state.h"
#include "batch/results_grid_model.h"
#include "ui/main_form.h"
#include "ui/sheet_image_pane.h"

namespace varnel {

namespace {

// While the program itself moves the grid's current row.
struct Quiet {
    int& depth;
    explicit Quiet(int& d) : depth(d) { ++depth; }
    ~Quiet() { --depth; }
};

}  // namespace

void MainForm::detachGrid() {
    if (!gridModel_) return;
    DBGrid1_->setModel(nullptr);
    delete gridModel_;
    gridModel_ = nullptr;
}

void MainForm::attachGrid() {
    if (gridModel_) return;
    const Quiet quiet(quietSelection_);
    gridModel_ = state_->results.createGridModel(this);
    if (!gridModel_) return;
    DBGrid1_->setModel(gridModel_);
    connect(DBGrid1_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                updateRecordCounter();
                chooseSheetRow(current.row());
            });
    setupGridColumns();
    if (gridModel_->rowCount() > 0) DBGrid1_->selectRow(0);
    updateRecordCounter();
}

void MainForm::refreshGrid(bool toLastRecord, bool reread) {
    const Quiet quiet(quietSelection_);
    lastGridRefresh_.start();
    if (!gridModel_) {
        attachGrid();
    } else {
        const int row = DBGrid1_->currentIndex().row();
        // Without a deletion only the sheets stored since the last look are read.
        if (reread)
            gridModel_->reload();
        else
            gridModel_->fetchNewRows();
        const int rows = gridModel_->rowCount();
        if (rows > 0) DBGrid1_->selectRow(toLastRecord ? rows - 1 : std::clamp(row, 0, rows - 1));
    }
    if (gridModel_ && toLastRecord) DBGrid1_->scrollToBottom();
    updateRecordCounter();
}

void MainForm::setupGridColumns() {
    if (!gridModel_) return;
    QHeaderView* header = DBGrid1_->horizontalHeader();
    const int columns = gridModel_->columnCount();
    const FormDefinition& form = state_->batch.form;
    const bool haveForm = form.WindowCount > 0 && !form.windows.empty();
    const QStringList names = state_->results.fieldNames();
    const std::vector<int> sizes = state_->results.fieldSizes();
    // Without a batch the columns are those the field-name table still names; the export
    // empties it, and then the grid shows no columns (nor a row of empty captions) until
    // the next batch defines them. Rows left by an earlier run are shown in any case.
    int windows = haveForm ? form.WindowCount : state_->results.windowFieldCount();
    if (!haveForm && gridModel_->rowCount() == 0)
        windows = std::min(windows, static_cast<int>(names.size()));
    for (int j = 0; j < columns; ++j) {
        if (j < windows) {
            QString caption;
            int size = 0;
            if (haveForm && j < static_cast<int>(form.windows.size())) {
                caption = form.window(j + 1).FieldName;
                size = form.window(j + 1).FieldSize.toInt();
            } else {
                caption = names.value(j);
                size = j < static_cast<int>(sizes.size()) ? sizes[static_cast<std::size_t>(j)] : 0;
            }
            gridModel_->setHeaderData(j, Qt::Horizontal, caption);
            // FieldSize x 170 twips, but never narrower than the caption.
            DBGrid1_->setColumnWidth(
                j, std::max(tw_.px(size * 170.0),
                            header->fontMetrics().horizontalAdvance(caption) + 14));
            DBGrid1_->setColumnHidden(j, false);
        } else {
            DBGrid1_->setColumnHidden(j, windows < 254);
        }
    }
    header->setStretchLastSection(false);
    header->setVisible(windows > 0);
}

void MainForm::updateRecordCounter() {
    if (state_->Exiting) return;
    const int rows = gridModel_ ? gridModel_->rowCount() : 0;
    const int row =
        gridModel_ && DBGrid1_->currentIndex().isValid() ? DBGrid1_->currentIndex().row() + 1 : 0;
    Data1Caption_->setText(recordCounterText(row, rows));
}

void MainForm::Command13_Click() {
    if (!gridModel_ || !DBGrid1_->currentIndex().isValid()) return;
    state_->results.deleteRecordAt(DBGrid1_->currentIndex().row());
    refreshGrid(false, true);
    // The sheet pane follows to the row that took the deleted one's place; the scans stay.
    if (sheetPane_ && sheetPane_->isVisible()) chooseSheetRow(DBGrid1_->currentIndex().row());
}

// A question is asked with the grid showing every sheet stored so far.
void MainForm::showPendingRows() {
    if (!gridRefresh_ || !gridRefresh_->isActive()) return;
    gridRefresh_->stop();
    refreshGrid(true);
}

}  // namespace varnel
