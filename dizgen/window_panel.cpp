/*
 * Edits the selected window's values, or its raw line when the designer has no fields for it.
 * Control runs in a circle: a widget's signal calls edit(), which takes the designer's fields,
 * lets a small function change them from the widgets and hands them to setWindow(); the designer's
 * changed and selectionChanged signals lead to refresh(), which rewrites the widgets. updating_ is
 * set during refresh(), so that signals raised by its own writes do not come back as edits.
 * setPlaces() supplies the data-line columns that refresh() shows among the derived values.
 */
#include "dizgen/window_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dizgen/code_meanings.h"
#include "dizgen/value_validator.h"
#include "formdef/form_checks.h"
#include "formdef/form_reader.h"
#include "text/number.h"

namespace varnel::dizgen {
namespace {

// Numbers the fields for edit(), which passes 100 + field to setWindow(): 101 for X1, 113 for
// Back. The numbers must stay distinct, one for each field.
enum Field { X1 = 1, X2, Y1, Y2, LayoutField, Pitch, Cozx, Kind, Code, Name, Min, Max, Back };

QLabel* meaningLabel() {
    auto* label = new QLabel;
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    label->setFont(f);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A bound as the reading keeps it: the decimal text of its number; a minimum of 0 is none.
QString boundText(const QString& typed, bool minimum) {
    // Tested before the conversion, so that an empty maximum stays different from a typed maximum
    // of 0, which is kept.
    if (typed.trimmed().isEmpty()) return {};
    const double n = textNumber(typed);
    if (minimum && n == 0) return {};
    return numberText(n);
}

}  // namespace

WindowPanel::WindowPanel(Designer& designer, QWidget* parent)
    : QWidget(parent), designer_(designer) {
    setObjectName(QStringLiteral("WindowPanel"));
    auto* outer = new QVBoxLayout(this);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("WindowTitle"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setWordWrap(true);
    outer->addWidget(title_);

    editor_ = new QWidget;
    auto* form = new QFormLayout(editor_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    x1_ = spinBox(QStringLiteral("x1"));
    x2_ = spinBox(QStringLiteral("x2"));
    y1_ = spinBox(QStringLiteral("y1"));
    y2_ = spinBox(QStringLiteral("y2"));
    form->addRow(QStringLiteral("İlk &satır:"), x1_);
    form->addRow(QStringLiteral("Son sa&tır:"), x2_);
    form->addRow(QStringLiteral("İlk &pozisyon:"), y1_);
    form->addRow(QStringLiteral("Son po&zisyon:"), y2_);

    layout_ = new QComboBox;
    layout_->setObjectName(QStringLiteral("Layout"));
    // The letter is stored as a QString in the item data: refresh() finds the entry by f->Layout,
    // and the edit below writes currentData() back.
    for (const Meaning& m : layoutMeanings())
        layout_->addItem(QStringLiteral("%1 — %2").arg(m.letter).arg(m.title), QString(m.letter));
    layoutMeaning_ = meaningLabel();
    form->addRow(QStringLiteral("&Düzen:"), layout_);
    form->addRow(QString(), layoutMeaning_);

    pitch_ = new QComboBox;
    pitch_->setObjectName(QStringLiteral("Pitch"));
    // Item a - 1 stands for pitch a. The texts stay empty here because they depend on the layout
    // letter; refresh() fills them in.
    for (int a = 1; a <= 10; ++a) pitch_->addItem(QString(), a);
    form->addRow(QStringLiteral("&Adım:"), pitch_);

    cozx_ = lineEdit(QStringLiteral("Cozx"));
    cozxMeaning_ = meaningLabel();
    form->addRow(QStringLiteral("&Karakterler:"), cozx_);
    form->addRow(QString(), cozxMeaning_);

    kind_ = new QComboBox;
    kind_->setObjectName(QStringLiteral("Kind"));
    for (const Meaning& m : kindMeanings())
        kind_->addItem(QStringLiteral("%1 — %2").arg(m.letter).arg(m.title), QString(m.letter));
    // T is added apart from kindMeanings(), which makes kindMeanings().size() + 1 fixed entries.
    // refresh() counts on that number when it removes the extra ones.
    kind_->addItem(QStringLiteral("T — %1").arg(kindMeaning(u'T').title), QStringLiteral("T"));
    form->addRow(QStringLiteral("Alan &türü:"), kind_);
    code_ = lineEdit(QStringLiteral("FieldCode"));
    codeMeaning_ = meaningLabel();
    form->addRow(QStringLiteral("Alan &kodu:"), code_);
    form->addRow(QString(), codeMeaning_);

    name_ = lineEdit(QStringLiteral("FieldName"));
    form->addRow(QStringLiteral("Alan &adı:"), name_);
    // Takes the place of the validator that lineEdit() sets on the two bound boxes. The decimal
    // sign is a point: "-3.5" can be typed, "3,5" cannot.
    auto* number = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?[0-9]*([.][0-9]*)?$")), this);
    min_ = lineEdit(QStringLiteral("MinValue"));
    min_->setValidator(number);
    min_->setPlaceholderText(QStringLiteral("0"));
    max_ = lineEdit(QStringLiteral("MaxValue"));
    max_->setValidator(number);
    form->addRow(QStringLiteral("En &küçük (B):"), min_);
    form->addRow(QStringLiteral("En &büyük (B):"), max_);
    back_ = new QCheckBox(QStringLiteral("Arka &yüzde"));
    back_->setObjectName(QStringLiteral("Back"));
    form->addRow(QString(), back_);
    derived_ = new QLabel;
    derived_->setObjectName(QStringLiteral("Derived"));
    derived_->setWordWrap(true);
    derived_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(derived_);
    outer->addWidget(editor_);

    rawEditor_ = new QWidget;
    auto* raw = new QFormLayout(rawEditor_);
    raw->setContentsMargins(0, 0, 0, 0);
    // Made without lineEdit(), whose validator is meant for a single form value; this box holds a
    // whole form line.
    rawLine_ = new QLineEdit;
    rawLine_->setObjectName(QStringLiteral("RawLine"));
    raw->addRow(QStringLiteral("&Satır:"), rawLine_);
    auto* rawNote = meaningLabel();
    rawNote->setText(
        QStringLiteral("Bu satır ızgarada çizilemiyor (değerleri eksik, satır ya "
                       "da pozisyonları ters, ya da düzen harfi D, Y, K değil). "
                       "Form kaydedilince olduğu gibi kalır; burada düzeltilebilir."));
    raw->addRow(rawNote);
    outer->addWidget(rawEditor_);
    outer->addStretch(1);

    // Keeps long entries from setting the panel's width: each box asks for room for 12 characters,
    // whatever its items hold.
    for (QComboBox* box : {layout_, pitch_, kind_}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(12);
    }
    // change is a plain function pointer, so the functions passed in must capture nothing; they
    // get the panel as an argument instead.
    auto spin = [this](QSpinBox* box, int field,
                       void (*change)(WindowFields&, const WindowPanel&)) {
        connect(box, &QSpinBox::valueChanged, this, [this, field, change] { edit(field, change); });
    };
    spin(x1_, X1, [](WindowFields& f, const WindowPanel& p) {
        f.x1 = p.x1_->value();
        f.x2 = std::max(f.x1, f.x2);
    });
    spin(x2_, X2, [](WindowFields& f, const WindowPanel& p) {
        f.x2 = p.x2_->value();
        f.x1 = std::min(f.x1, f.x2);
    });
    spin(y1_, Y1, [](WindowFields& f, const WindowPanel& p) {
        f.y1 = p.y1_->value();
        f.y2 = std::max(f.y1, f.y2);
    });
    spin(y2_, Y2, [](WindowFields& f, const WindowPanel& p) {
        f.y2 = p.y2_->value();
        f.y1 = std::min(f.y1, f.y2);
    });
    // activated comes from the user's choice and not from setCurrentIndex(), so refresh() does not
    // set it off.
    connect(layout_, &QComboBox::activated, this, [this] {
        edit(LayoutField, [](WindowFields& f, const WindowPanel& p) {
            f.Layout = p.layout_->currentData().toString();
        });
    });
    connect(pitch_, &QComboBox::activated, this, [this] {
        edit(Pitch, [](WindowFields& f, const WindowPanel& p) {
            f.Araligi = p.pitch_->currentData().toInt();
        });
    });
    connect(kind_, &QComboBox::activated, this, [this] {
        edit(Kind, [](WindowFields& f, const WindowPanel& p) {
            const QString letter = p.kind_->currentData().toString();
            // Replaces the first letter and keeps the rest: "C12" with N chosen becomes "N12". A
            // code of one letter, or an empty one, gets "0" as its rest.
            f.FieldCode = letter + (f.FieldCode.size() > 1 ? f.FieldCode.mid(1) : u"0"_qs);
        });
    });
    auto text = [this](QLineEdit* box, int field,
                       void (*change)(WindowFields&, const WindowPanel&)) {
        // Comes on Enter or when the box loses focus, so half-typed text does not reach the form.
        connect(box, &QLineEdit::editingFinished, this,
                [this, field, change] { edit(field, change); });
    };
    text(cozx_, Cozx, [](WindowFields& f, const WindowPanel& p) { f.Cozx = p.cozx_->text(); });
    text(code_, Code, [](WindowFields& f, const WindowPanel& p) { f.FieldCode = p.code_->text(); });
    text(name_, Name, [](WindowFields& f, const WindowPanel& p) {
        // An empty name is stored as one space; refresh() shows that space as an empty box again.
        f.FieldName = p.name_->text().isEmpty() ? u" "_qs : p.name_->text();
    });
    text(min_, Min, [](WindowFields& f, const WindowPanel& p) {
        f.MinValue = boundText(p.min_->text(), true);
    });
    text(max_, Max, [](WindowFields& f, const WindowPanel& p) {
        f.MaxValue = boundText(p.max_->text(), false);
    });
    // toggled is raised by setChecked() too, so refresh() would cause an edit here without the
    // updating_ test in edit().
    connect(back_, &QCheckBox::toggled, this, [this] {
        edit(Back, [](WindowFields& f, const WindowPanel& p) { f.back = p.back_->isChecked(); });
    });
    connect(rawLine_, &QLineEdit::editingFinished, this, [this] {
        // Does not pass through edit(), so it tests updating_ itself. When refresh() hides this
        // box while it has the focus, the loss of focus can end its editing in the middle of the
        // update.
        if (!updating_) designer_.setWindowText(designer_.selected(), rawLine_->text());
    });

    connect(&designer_, &Designer::changed, this, &WindowPanel::refresh);
    connect(&designer_, &Designer::selectionChanged, this, &WindowPanel::refresh);
    refresh();
}

QLineEdit* WindowPanel::lineEdit(const QString& name) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setValidator(new FormValueValidator(box));
    return box;
}

QSpinBox* WindowPanel::spinBox(const QString& name) {
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(1, 999);
    // valueChanged waits for the finished number. Otherwise, typing 12 as the last line of a
    // window that starts at 5 would first commit 1 and pull the first line down to 1, and the 12
    // would not bring it back.
    box->setKeyboardTracking(false);
    return box;
}

void WindowPanel::setPlaces(const std::vector<FieldPlace>& places) {
    places_ = places;
    refresh();
}

void WindowPanel::focusName() {
    // Visibility tells which editor refresh() has left on show. If neither box is visible, the
    // focus stays where it is.
    if (name_->isVisible()) {
        name_->setFocus(Qt::ShortcutFocusReason);
        name_->selectAll();
    } else if (rawLine_->isVisible()) {
        rawLine_->setFocus(Qt::ShortcutFocusReason);
    }
}

void WindowPanel::edit(int field, void (*change)(WindowFields&, const WindowPanel&)) {
    if (updating_) return;
    const int i = designer_.selected();
    // Starts from the designer's fields and not from the widgets, so that a change touches just
    // the values its function sets. Without fields there is nothing to edit.
    std::optional<WindowFields> f = designer_.fields(i);
    if (!f) return;
    change(*f, *this);
    designer_.setWindow(i, *f, 100 + field);
}

void WindowPanel::refresh() {
    // Has to be set back at the end of the method: a return added in between would leave the panel
    // ignoring edits.
    updating_ = true;
    const int i = designer_.selected();
    const std::optional<WindowFields> f = designer_.fields(i);
    editor_->setVisible(f.has_value());
    // A selected window without fields shows its raw line; with nothing selected (0) the raw
    // editor stays hidden.
    rawEditor_->setVisible(i > 0 && !f);
    if (i == 0) {
        title_->setText(
            QStringLiteral("Pencere seçilmedi. Izgarada sürükleyerek yeni pencere "
                           "çizin ya da Ins ile ekleyin."));
    } else {
        const bool back = designer_.side(i) == Side::Back;
        title_->setText(QStringLiteral("%1 nolu pencere (%2)")
                            .arg(i)
                            .arg(back ? QStringLiteral("arka yüz") : QStringLiteral("ön yüz")));
    }
    if (i > 0 && !f) rawLine_->setText(designer_.document().windowLine(i));
    if (f) {
        const WindowDef& w = designer_.form().window(i);
        const int lines = std::max({designer_.gridLines(), f->x1, f->x2});
        const int positions = std::max({designer_.gridPositions(), f->y1, f->y2});
        for (QSpinBox* box : {x1_, x2_}) box->setMaximum(std::min(lines, 999));
        for (QSpinBox* box : {y1_, y2_}) box->setMaximum(std::min(positions, 999));
        x1_->setValue(f->x1);
        x2_->setValue(f->x2);
        y1_->setValue(f->y1);
        y2_->setValue(f->y2);
        layout_->setCurrentIndex(layout_->findData(f->Layout));
        for (const Meaning& m : layoutMeanings())
            if (QString(m.letter) == f->Layout) layoutMeaning_->setText(m.text);
        for (int a = 1; a <= 10; ++a) pitch_->setItemText(a - 1, pitchMeaning(a, f->Layout));
        // A pitch outside 1 to 10 has no item, and the box then shows no choice.
        pitch_->setCurrentIndex(f->Araligi - 1);
        cozx_->setText(f->Cozx);
        const QString entries =
            f->Cozx.contains(u'~') ? QStringLiteral("etiket") : QStringLiteral("karakter");
        cozxMeaning_->setText(
            QStringLiteral(
                "Kabarcıkların karşılığı, sırayla; \"~\" ile biten sözcükler etiket "
                "olur, tek boşluk hazır harfleri seçer. Bu pencerede %1 kabarcık, %2 %3.")
                .arg(bubbleCount(w))
                .arg(setSize(w))
                .arg(entries));
        // Letters the list does not know get an entry of their own.
        while (kind_->count() > static_cast<int>(kindMeanings().size()) + 1)
            kind_->removeItem(kind_->count() - 1);
        // Upper case is for the lookup: a code of "c0" shows the entry of C, while code_ keeps the
        // text as written.
        const QChar letter = f->FieldCode.isEmpty() ? QChar() : f->FieldCode[0].toUpper();
        int at = kind_->findData(QString(letter));
        // An empty code comes here as well and gets the entry "(kod yok)". The extra entry goes to
        // the end of the list, where the loop above finds and removes it at the next refresh.
        if (at < 0) {
            kind_->addItem(letter.isNull() ? QStringLiteral("(kod yok)")
                                           : QStringLiteral("%1 — %2").arg(letter).arg(
                                                 kindMeaning(letter).title),
                           QString(letter));
            at = kind_->count() - 1;
        }
        kind_->setCurrentIndex(at);
        code_->setText(f->FieldCode);
        QString codeText = kindMeaning(letter).text + u' ' + codeRestMeaning(f->FieldCode);
        // The meaning above is that of the upper-case letter, so a lower-case code has the
        // difference added to it.
        if (!f->FieldCode.isEmpty() && f->FieldCode[0].isLower())
            codeText += QStringLiteral(
                " Küçük harf: anahtar alan (E) ve çoklu işaret (C, N, M) "
                "yalnız büyük harfle seçilir.");
        codeMeaning_->setText(codeText);
        name_->setText(f->FieldName == u" " ? QString() : f->FieldName);
        min_->setText(f->MinValue);
        max_->setText(f->MaxValue);
        back_->setChecked(f->back);

        // While setPlaces() has given no place for this window, the default one (0 to -1) stands
        // in and the column text below is left out.
        const FieldPlace place =
            i - 1 < static_cast<int>(places_.size()) ? places_[std::size_t(i - 1)] : FieldPlace{};
        QString derived =
            QStringLiteral(
                "<b>Çözücü:</b> %1 — %2<br><b>Okunan karakter:</b> %3 · <b>Alan "
                "genişliği:</b> %4")
                .arg(w.Tip.isEmpty() ? QStringLiteral("yok") : w.Tip, tipMeaning(w.Tip))
                .arg(w.OutWidth)
                .arg(w.FieldSize);
        if (place.first <= place.last)
            derived += QStringLiteral("<br><b>Veri satırında:</b> %1–%2. sütunlar")
                           .arg(place.first)
                           .arg(place.last);
        // Escaped because the label shows markup: a "<" or "&" in w.Win would otherwise be read as
        // part of it.
        derived += QStringLiteral("<br><b>Seri okuyucu dizgisi:</b> <tt>%1</tt>")
                       .arg(w.Win.toHtmlEscaped());
        derived_->setText(derived);
    }
    updating_ = false;
}

}  // namespace varnel::dizgen
