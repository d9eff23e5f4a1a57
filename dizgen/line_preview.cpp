/*
 * Shows the data-file line that a sample sheet of the edited form would give, under a two-line
 * column ruler with the selected window's columns highlighted. recompute() builds the sample from
 * random or typed answers, passes it to render() and announces the window places through
 * placesChanged; a form change, a new separator, a shuffle or a finished entry sets it off. A
 * selection change goes straight to render(), since the sample kept in sample_ does not depend on
 * it. typed_ decides where the answers come from and stays set until shuffle() clears it.
 */
#include "dizgen/line_preview.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnel::dizgen {

LinePreview::LinePreview(Designer& designer, QWidget* parent)
    : QWidget(parent), designer_(designer) {
    setObjectName(QStringLiteral("LinePreview"));
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Cevaplar:"));
    answers_ = new QLineEdit;
    answers_->setObjectName(QStringLiteral("Answers"));
    answers_->setToolTip(
        QStringLiteral("Pencere pencere cevaplar, \"|\" ile ayrılmış; boş "
                       "cevap işaretsiz demektir."));
    label->setBuddy(answers_);
    auto* shuffle = new QPushButton(QStringLiteral("&Rastgele (F5)"));
    shuffle->setObjectName(QStringLiteral("Shuffle"));
    row->addWidget(label);
    row->addWidget(answers_, 1);
    row->addWidget(shuffle);
    outer->addLayout(row);
    line_ = new QLabel;
    line_->setObjectName(QStringLiteral("SampleLine"));
    line_->setTextFormat(Qt::RichText);
    line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    outer->addWidget(line_);
    note_ = new QLabel;
    note_->setObjectName(QStringLiteral("SampleNote"));
    note_->setWordWrap(true);
    outer->addWidget(note_);

    connect(shuffle, &QPushButton::clicked, this, &LinePreview::shuffle);
    // From here on a form edit keeps the typed text; with typed_ unset, recompute() would write
    // random answers over it.
    connect(answers_, &QLineEdit::editingFinished, this, [this] {
        typed_ = true;
        recompute();
    });
    connect(&designer_, &Designer::changed, this, &LinePreview::recompute);
    connect(&designer_, &Designer::selectionChanged, this, &LinePreview::render);
    // Comes last because recompute() writes to answers_, line_ and note_. No outside object can be
    // connected yet, so the placesChanged of this first run does not reach one.
    recompute();
}

void LinePreview::setSeparator(const QString& separator) {
    separator_ = separator;
    recompute();
}

void LinePreview::shuffle() {
    // The seed moves on here and not in recompute(), so form edits between two shuffles do not
    // draw a new sheet.
    ++seed_;
    typed_ = false;
    recompute();
}

void LinePreview::focusAnswers() {
    answers_->setFocus(Qt::ShortcutFocusReason);
}

void LinePreview::recompute() {
    const FormDefinition& form = designer_.form();
    QStringList answers;
    if (typed_) {
        // Empty parts are kept: "A||B" leaves window 2 unmarked and B still belongs to window 3.
        answers = answers_->text().split(u'|');
    } else {
        answers = randomAnswers(form, seed_);
        answers_->setText(answers.join(u'|'));
    }
    sample_ = sampleLine(form, answers, separator_);
    render();
    Q_EMIT placesChanged(sample_.places);
}

void LinePreview::render() {
    const QString& line = sample_.line;
    // Two ruler lines (tens, units) over the line; the selected window's columns marked.
    QString tens, units;
    // Column 20 gets "2" over "0", column 21 a blank over "1"; at column 100 the tens digit starts
    // again from 0.
    for (qsizetype c = 1; c <= line.size(); ++c) {
        tens += c % 10 == 0 ? QChar(char16_t(u'0' + (c / 10) % 10)) : QChar(u' ');
        units += QChar(char16_t(u'0' + c % 10));
    }
    const int sel = designer_.selected();
    // With no window selected, or none of that number in the sample, the default place (0 to -1)
    // matches no column and nothing is highlighted.
    const FieldPlace place = sel >= 1 && sel <= static_cast<int>(sample_.places.size())
                                 ? sample_.places[std::size_t(sel - 1)]
                                 : FieldPlace{};
    auto marked = [&](const QString& text) {
        QString html;
        for (qsizetype c = 0; c < text.size(); ++c) {
            const bool in = c + 1 >= place.first && c + 1 <= place.last;
            const QString ch = QString(text[c]).toHtmlEscaped().replace(u' ', u"&nbsp;"_qs);
            html += in ? u"<span style=\"background:#ffd966\">"_qs + ch + u"</span>"_qs : ch;
        }
        return html;
    };
    line_->setText(u"<pre style=\"margin:0\">"_qs + marked(tens) + u"<br>"_qs + marked(units) +
                   u"<br>"_qs + marked(line) + u"</pre>"_qs);
    if (!sample_.error.isEmpty()) {
        note_->setText(sample_.error);
    } else {
        QString note = QStringLiteral(
                           "Satır %1 karakter (satır sonu CR LF). Sabit alanlar "
                           "123…, sayaçlar 1 ile gösterilir.")
                           .arg(line.size());
        if (place.first <= place.last)
            note += QStringLiteral(" %1 nolu pencere: %2–%3. sütunlar.")
                        .arg(sel)
                        .arg(place.first)
                        .arg(place.last);
        note_->setText(note);
    }
}

}  // namespace varnel::dizgen
