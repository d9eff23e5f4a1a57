/*
 * Shows the form-wide header values in a column of input widgets and writes changes back to the
 * Designer. A user's change runs edit, which gathers all the widgets into one HeaderFields and
 * passes it to setHeader; the changed signal runs refresh, which fills the widgets from the model
 * again. The updating_ flag breaks that circle, since filling a spin box emits the same signal as
 * typing in it.
 */
#include "dizgen/header_panel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dizgen/value_validator.h"
#include "formdef/form_checks.h"
#include "text/number.h"

namespace varnel::dizgen {

HeaderPanel::HeaderPanel(Designer& designer, QWidget* parent)
    : QWidget(parent), designer_(designer) {
    setObjectName(QStringLiteral("HeaderPanel"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    outer->addLayout(form);
    // The label is made without a parent; adding it to the form layout gives it one, and with it
    // an owner.
    auto note = [](const QString& text) {
        auto* label = new QLabel(text);
        label->setWordWrap(true);
        label->setForegroundRole(QPalette::PlaceholderText);
        return label;
    };
    lines_ = new QSpinBox;
    lines_->setObjectName(QStringLiteral("ReadingLineCount"));
    lines_->setRange(0, 32767);
    form->addRow(QStringLiteral("&Okuma satırı:"), lines_);
    form->addRow(
        note(QStringLiteral("Kağıdın zamanlama işaretleri; USB okuyucu her kağıtta tam "
                            "bu kadar satır saymalı (en çok 155).")));
    positions_ = new QSpinBox;
    positions_->setObjectName(QStringLiteral("ColumnCount"));
    positions_->setRange(0, 999);
    form->addRow(QStringLiteral("&Pozisyon:"), positions_);
    form->addRow(note(QStringLiteral("Kağıdın enine işaret yerleri (USB okuyucu 48 okur).")));
    threshold_ = new QSpinBox;
    threshold_->setObjectName(QStringLiteral("Threshold"));
    threshold_->setRange(-255, 255);
    form->addRow(QStringLiteral("&Eşik:"), threshold_);
    thresholdMeaning_ = note(QString());
    form->addRow(thresholdMeaning_);
    direction_ = new QComboBox;
    direction_->setObjectName(QStringLiteral("FormDirection"));
    direction_->addItem(QStringLiteral("D — düz"), QStringLiteral("D"));
    direction_->addItem(QStringLiteral("T — ters (kağıt 180° döner)"), QStringLiteral("T"));
    form->addRow(QStringLiteral("&Yön:"), direction_);
    multi_ = new QLineEdit;
    multi_->setObjectName(QStringLiteral("MultiMarkSymbol"));
    multi_->setValidator(new FormValueValidator(multi_));
    multi_->setPlaceholderText(QStringLiteral("*"));
    form->addRow(QStringLiteral("Ç&oklu işaret:"), multi_);
    blank_ = new QLineEdit;
    blank_->setObjectName(QStringLiteral("BlankSymbol"));
    blank_->setValidator(new FormValueValidator(blank_));
    form->addRow(QStringLiteral("&Boş işaret:"), blank_);
    form->addRow(
        note(QStringLiteral("Bir satırda eşit koyulukta birden çok işaret olunca "
                            "çoklu işaret, hiç işaret yoksa boş işaret yazılır; boş "
                            "bırakılan alan \"*\" ve boşluk olur.")));
    outer->addStretch(1);

    for (QSpinBox* box : {lines_, positions_, threshold_}) {
        // Without keyboard tracking a typed number is reported once it is finished: entering 120
        // makes one edit, not three for 1, 12 and 120.
        box->setKeyboardTracking(false);
        connect(box, &QSpinBox::valueChanged, this, &HeaderPanel::edit);
    }
    // activated fires only for a choice by the user, so setting the index in refresh does not come
    // back here.
    connect(direction_, &QComboBox::activated, this, &HeaderPanel::edit);
    // With a validator set, editingFinished comes only when the text is acceptable, so edit is not
    // run for a rejected symbol.
    connect(multi_, &QLineEdit::editingFinished, this, &HeaderPanel::edit);
    connect(blank_, &QLineEdit::editingFinished, this, &HeaderPanel::edit);
    connect(&designer_, &Designer::changed, this, &HeaderPanel::refresh);
    // Fills the widgets for the first time, before any changed signal has arrived.
    refresh();
}

void HeaderPanel::focusFirst() {
    lines_->setFocus(Qt::ShortcutFocusReason);
    // Selecting the text lets the first digit typed replace the old number.
    lines_->selectAll();
}

void HeaderPanel::edit() {
    if (updating_) return;
    // Starts from the current header, so any member without a widget here keeps its value.
    HeaderFields h = designer_.header();
    h.ReadingLineCount = lines_->value();
    h.ColumnCount = positions_->value();
    h.threshold = threshold_->value();
    h.FormDirection = direction_->currentData().toString();
    // An emptied box stands for the default symbol, so an asterisk or a space is stored instead of
    // an empty string.
    h.MultiMarkSymbol = multi_->text().isEmpty() ? u"*"_qs : multi_->text();
    h.BlankSymbol = blank_->text().isEmpty() ? u" "_qs : blank_->text();
    designer_.setHeader(h);
}

void HeaderPanel::refresh() {
    // Must be set before the first setValue: otherwise that call would run edit while the other
    // widgets still hold old values, and write those over the model.
    updating_ = true;
    const HeaderFields h = designer_.header();
    lines_->setValue(h.ReadingLineCount);
    positions_->setValue(h.ColumnCount);
    // The box is held to its range while the note below prints the number as stored: 300 shows as
    // 255 in the box and 300 in the text.
    threshold_->setValue(std::clamp(h.threshold, -255, 255));
    thresholdMeaning_->setText(
        QStringLiteral("Koyuluğu eşikten (%1) büyük olan yer işaretli sayılır (koyuluk 0 beyaz, "
                       "%2 siyah; dosyada onaltılık %3).")
            .arg(h.threshold)
            .arg(kDarkestLevel)
            .arg(designer_.form().ThresholdHex));
    // A direction of another letter keeps an entry of its own, as written.
    while (direction_->count() > 2) direction_->removeItem(2);
    // The list is back to D and T here, so a negative result means another letter. Its entry then
    // lands at index 2 and carries the letter as data, which lets edit hand it back unchanged.
    int at = direction_->findData(h.FormDirection);
    if (at < 0) {
        direction_->addItem(
            QStringLiteral("\"%1\" — Sekonic düz, Nanhao ters okur").arg(h.FormDirection),
            h.FormDirection);
        at = 2;
    }
    direction_->setCurrentIndex(at);
    multi_->setText(h.MultiMarkSymbol);
    blank_->setText(h.BlankSymbol);
    updating_ = false;
}

}  // namespace varnel::dizgen
