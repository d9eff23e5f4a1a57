// Dizgen's files: forms opened, made from a template, saved, and the sheet saved as a PDF or
// printed.

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QVBoxLayout>

#include "dizgen/ask.h"
#include "dizgen/dizgen_window.h"
#include "dizgen/sheet_output.h"
#include "dizgen/sheet_pane.h"
#include "sheet/sheet_pdf.h"

namespace varnel::dizgen {
namespace {

// Both spellings are listed because file names can be case-sensitive.
const QString kFormFilter = QStringLiteral("Form dosyaları (*.fmt *.FMT)");

}  // namespace

// Replaces the document without asking about unsaved changes; chooseFile settles those beforehand.
// A file that fails to load leaves the current form in place.
bool DizgenWindow::openForm(const QString& path) {
    const std::optional<FormDocument> doc = FormDocument::load(path);
    if (!doc) {
        ask(this, QMessageBox::Warning,
            QStringLiteral("Form dosyası okunamadı:\n%1").arg(QDir::toNativeSeparators(path)),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // The absolute path keeps later saves on the same file even if the working directory changes.
    designer_.reset(*doc, QFileInfo(path).absoluteFilePath());
    // reset selects no window, and followSelection ignores that, so the front side has to be shown
    // explicitly.
    showSide(Side::Front);
    return true;
}

void DizgenWindow::newForm(const FormTemplate& t) {
    // With its undo stack cleared, the new form does not count as modified; only the empty path
    // shows that it was never saved.
    designer_.reset(templateDocument(t), QString());
    showSide(Side::Front);
}

// Returns true only when the sheet can be laid out, so callers may then dereference layout.sheet.
// A false result means they must stop without a further message.
bool DizgenWindow::settleForSheet() {
    const DesignedSheet& s = sheetPane_->sheet();
    if (!s.layout.sheet) {
        ask(this, QMessageBox::Warning,
            QStringLiteral("Bu formun kağıdı basılamıyor:\n%1").arg(s.layout.error),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // The path is tested too, because an untouched new form is not modified and yet has no file.
    if (!designer_.modified() && !designer_.path().isEmpty()) return true;
    switch (ask(this, QMessageBox::Question,
                QStringLiteral("Form kaydedilmedi. Kağıdın QR kodu formun kaydedilmemiş hâlini "
                               "gösterir; kaydedilen formla okunan sayfalar bu kağıdı tanımaz.\n\n"
                               "Form önce kaydedilsin mi?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
        case QMessageBox::Yes:
            // Saving can itself be cancelled or fail, and the sheet is then not output either.
            return saveForm();
        case QMessageBox::No:
            return true;
        default:
            return false;
    }
}

bool DizgenWindow::saveSheetPdf(const QString& path) {
    // Runs even when a path is given, so a caller that names the file can still meet the question
    // about saving.
    if (!settleForSheet()) return false;
    QString target = path;
    if (target.isEmpty()) {
        QFileDialog dialog(this, QStringLiteral("Kağıdı PDF Olarak Kaydet"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("PDF dosyaları (*.pdf)"));
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        const QFileInfo form(designer_.path());
        dialog.setDirectory(designer_.path().isEmpty() ? programDir_ : form.absolutePath());
        // completeBaseName cuts only the last suffix: "a.b.fmt" suggests "a.b.pdf". A form without
        // a file gets no suggestion and starts in the program's folder.
        if (!designer_.path().isEmpty()) dialog.selectFile(form.completeBaseName() + u".pdf"_qs);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        target = dialog.selectedFiles().front();
    }
    const DesignedSheet& s = sheetPane_->sheet();
    const QByteArray pdf =
        sheet::sheetPdf(*s.layout.sheet, s.texts, false, sheet::sourceDateEpoch());
    // QSaveFile writes to a temporary file and commit puts it in place, so a failed write leaves
    // an existing PDF as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
        ask(this, QMessageBox::Critical,
            QStringLiteral("PDF dosyası yazılamadı:\n%1\n%2")
                .arg(QDir::toNativeSeparators(target), file.errorString()),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    statusBar()->showMessage(QStringLiteral("Kağıt kaydedildi: %1").arg(target), 5000);
    return true;
}

void DizgenWindow::printSheetPages() {
    if (!settleForSheet()) return;
    const DesignedSheet& s = sheetPane_->sheet();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(s.texts.formName);
    // The dialog stores the chosen printer and options in `printer`, which printSheet then draws
    // on. Cancelling ends without a message.
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Kağıdı Yazdır"));
    if (dialog.exec() != QDialog::Accepted) return;
    if (!printSheet(printer, *s.layout.sheet, s.texts))
        ask(this, QMessageBox::Critical, QStringLiteral("Kağıt yazıcıya gönderilemedi."),
            QMessageBox::Ok, QMessageBox::Ok);
}

bool DizgenWindow::saveForm(const QString& path) {
    QString target = path.isEmpty() ? designer_.path() : path;
    if (target.isEmpty()) {
        saveAs();
        // saveAs calls back into saveForm with a path but returns nothing, so success is read from
        // the state. The path test catches a cancelled dialog on an untouched new form, where
        // modified() is false anyway.
        return !designer_.modified() && !designer_.path().isEmpty();
    }
    if (designer_.refused()) {
        QStringList texts;
        for (const Finding& f : designer_.findings())
            if (f.refusal) texts << QStringLiteral("• ") + f.text;
        const QString question =
            QStringLiteral(
                "Okuma programı bu formla okuma başlatmaz:\n\n%1\n\nForm yine de "
                "kaydedilsin mi?")
                .arg(texts.join(u'\n'));
        // No is the default button, and closing the box counts as No as well, so nothing is
        // written without an explicit Yes.
        if (ask(this, QMessageBox::Warning, question, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    QString error;
    // On failure the Designer keeps its old path and its modified state, so the changes still
    // count as unsaved.
    if (!designer_.save(target, &error)) {
        ask(this, QMessageBox::Critical,
            QStringLiteral("Form kaydedilemedi:\n%1\n%2")
                .arg(QDir::toNativeSeparators(target), error),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    statusBar()->showMessage(QStringLiteral("Kaydedildi: %1").arg(target), 5000);
    return true;
}

void DizgenWindow::saveAs() {
    QFileDialog dialog(this, QStringLiteral("Formu Farklı Kaydet"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(kFormFilter);
    dialog.setDefaultSuffix(QStringLiteral("fmt"));
    dialog.setDirectory(designer_.path().isEmpty() ? programDir_
                                                   : QFileInfo(designer_.path()).absolutePath());
    if (!designer_.path().isEmpty()) dialog.selectFile(QFileInfo(designer_.path()).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // The path is never empty here, so saveForm goes on to write and does not open this dialog
    // again.
    saveForm(dialog.selectedFiles().front());
}

void DizgenWindow::chooseFile() {
    // Asked before the dialog appears; if the person then cancels the dialog, the form stays open,
    // already saved if they answered Yes.
    if (!settleChanges()) return;
    QFileDialog dialog(this, QStringLiteral("Form Aç"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({kFormFilter, QStringLiteral("Tüm dosyalar (*)")});
    dialog.setDirectory(designer_.path().isEmpty() ? programDir_
                                                   : QFileInfo(designer_.path()).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    openForm(dialog.selectedFiles().front());
}

void DizgenWindow::chooseTemplate() {
    if (!settleChanges()) return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("Templates"));
    dialog.setWindowTitle(QStringLiteral("Yeni Form"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("&Başlangıç formu:"));
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("TemplateList"));
    label->setBuddy(list);
    for (const FormTemplate& t : formTemplates()) list->addItem(t.title);
    // Preselecting the first row lets OK work at once. With an empty list the current row stays
    // -1, which the check after exec turns into no new form.
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Activating a row, by double click or Enter depending on the platform, counts as OK.
    connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return;
    // Rows were added in the order of formTemplates, so the row number is the index of the
    // template.
    newForm(formTemplates().at(std::size_t(list->currentRow())));
}

// True means the current form may be given up: nothing had changed, the changes were saved, or the
// person chose to drop them. A failed or cancelled save gives false, so the caller leaves the form
// open.
bool DizgenWindow::settleChanges() {
    if (!designer_.modified()) return true;
    switch (ask(this, QMessageBox::Question,
                QStringLiteral("Formdaki değişiklikler kaydedilsin mi?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
        case QMessageBox::Yes:
            return saveForm();
        case QMessageBox::No:
            return true;
        default:
            return false;
    }
}

void DizgenWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open with its changes.
    if (settleChanges())
        event->accept();
    else
        event->ignore();
}

}  // namespace varnel::dizgen
