/*
 * Makes random answers for a form, and the data line with its column places that given answers
 * lead to. Both entry points go through generate(), which puts sample values into a copy of the
 * form and runs the deck generator for a single sheet. randomAnswers() reads the generator's error
 * to find and empty answers that cannot be marked; sampleLine() turns the window texts into
 * fields, counts their columns and words an error for the user. Both depend, through windowOf(),
 * on the wording of the generator's errors.
 */
#include "dizgen/sample_line.h"

#include <QRegularExpression>
#include <algorithm>

#include "formdef/form_checks.h"
#include "sim/deck_generator.h"
#include "text/number.h"

namespace varnel::dizgen {
namespace {

// A small generator of its own, so that a seed gives the same sheet on every machine.
class Dice {
  public:
    explicit Dice(unsigned seed) : state_(seed * 2654435761u + 1u) {}
    // Gives 0 to n - 1, or 0 when n is 0 or less; the state moves on in either case. The upper
    // bits are taken because the low bits of such a generator repeat after a few steps.
    int roll(int n) {
        state_ = state_ * 1103515245u + 12345u;
        return n <= 0 ? 0 : static_cast<int>((state_ >> 16) % static_cast<unsigned>(n));
    }

  private:
    unsigned state_;
};

// Takes the form by value, so the caller's keeps its own values. The digits run 1 to 9, then 0: an
// OutWidth of 12 appends "123456789012".
FormDefinition withSampleValues(FormDefinition form) {
    for (WindowDef& w : form.windows) {
        if (w.kind() == u'D') {
            for (int k = 0; k < w.OutWidth; ++k) w.FixedValue += QChar(u'0' + (k + 1) % 10);
        }
        if (w.kind() == u'R') w.CounterValue = QStringLiteral("1");
    }
    return form;
}

sim::GeneratorOptions optionsFor(const FormDefinition& form) {
    sim::GeneratorOptions o;
    o.doubleSidedPaper = form.FirstBackWindow > 0;
    return o;
}

// The characters the window's bubbles give, in bubble order.
QString bubbleSet(const WindowDef& w) {
    // Labels are answered by letter: a set of three labels gives the first three letters of
    // letterList().
    if (w.Cozx.contains(u'~')) return letterList().left(setSize(w));
    if (w.Cozx == u" ") return w.Tip == u"H" ? letterList() : QStringLiteral("ABCDE");
    return w.Cozx;
}

QString randomAnswer(const FormDefinition& form, const WindowDef& w, Dice& dice) {
    if (w.kind() == u'D' || w.kind() == u'R') return {};
    const QString set = bubbleSet(w);
    // Bounded by the bubbles and by the characters, so that set[dice.roll(n)] stays inside the
    // set. An empty set gives 0, which the branches for T, H and K test before they index.
    const int n = std::min(bubbleCount(w), static_cast<int>(set.size()));
    const QChar blank = form.BlankSymbol.isEmpty() ? u' ' : form.BlankSymbol[0];
    const int A = std::max(1, w.Araligi);
    QString answer;
    if (w.Tip == u"T" || w.Tip == u"H") {
        const int rows = w.Tip == u"T" ? w.x2 - w.x1 + 1 : w.y2 - w.y1 + 1;
        // One character a row, with about one row in twelve left blank; without usable characters
        // each row is blank.
        for (int r = 0; r < rows; ++r)
            answer += n == 0 || dice.roll(12) == 0 ? blank : set[dice.roll(n)];
    } else if (w.Tip == u"K") {
        if (n > 0) answer = set[dice.roll(n)];
    } else if (w.Tip == u"C") {
        for (int x = w.x1; x <= w.x2; ++x)
            for (int y = w.y1; y <= w.y2; y += A) {
                // The bubble's number, from 1. With y1 = 3, y2 = 9 and a pitch of 2, y = 3, 5, 7,
                // 9 give 1, 2, 3, 4; when y1 equals y2 the count runs along x instead. An unmarked
                // bubble still adds a space, so the later characters keep their positions.
                const int index =
                    w.y1 == w.y2 ? toInt16(double(x - w.x1) / A + 1) : (y - w.y1) / A + 1;
                const bool marked = index >= 1 && index <= set.size() && dice.roll(3) == 0;
                answer += marked ? set[index - 1] : QChar(u' ');
            }
    } else if (w.Tip == u"M") {
        for (int y = w.y1; y <= w.y2; ++y)
            for (int x = w.x1; x <= w.x2; ++x) {
                const int index = x - w.x1 + 1;
                answer += index <= set.size() && dice.roll(4) == 0 ? set[index - 1] : QChar(u' ');
            }
    }
    return answer;
}

// The window a generator error names ("sheet 1, window 3: ..."), or 0.
int windowOf(const QString& error) {
    static const QRegularExpression window(QStringLiteral("window (\\d+):"));
    const QRegularExpressionMatch m = window.match(error);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

sim::GeneratedDeck generate(const FormDefinition& form, const QStringList& answers) {
    return sim::generateDeck(withSampleValues(form), {sim::SheetAnswers{answers, {}}},
                             optionsFor(form));
}

}  // namespace

QStringList randomAnswers(const FormDefinition& form, unsigned seed) {
    Dice dice(seed);
    QStringList answers;
    for (const WindowDef& w : form.windows) answers << randomAnswer(form, w, dice);
    // An answer the window cannot be marked with (its set read the other way round, a row of
    // one bubble) is left out.
    for (int tries = 0; tries <= form.WindowCount; ++tries) {
        // Each pass empties one answer and tries again, so the last of the WindowCount + 1 passes
        // can still check the sheet with the others emptied. The answer is cleared, not removed,
        // to keep answers[i - 1] with window i. An error that names no window, or one already
        // empty, cannot be cured this way and ends the loop.
        const sim::GeneratedDeck deck = generate(form, answers);
        const int window = windowOf(deck.error);
        if (deck.ok() || window < 1 || window > answers.size() || answers[window - 1].isEmpty())
            break;
        answers[window - 1].clear();
    }
    return answers;
}

SampleLine sampleLine(const FormDefinition& form, const QStringList& answers,
                      const QString& separator) {
    SampleLine out;
    const sim::GeneratedDeck deck = generate(form, answers);
    // A failed deck has no texts; texts.value() then gives an empty string for each window, and
    // the loop still fills the places.
    const QStringList texts = deck.ok() ? deck.windowTexts.front() : QStringList();
    int column = 1;
    for (int i = 1; i <= form.WindowCount; ++i) {
        const WindowDef& w = form.window(i);
        const QString text = texts.value(i - 1);
        const QString field = sim::dataLineField(text, w.FieldSize);
        if (i > 1) {
            out.line += separator;
            column += static_cast<int>(separator.size());
        }
        out.line += field;
        // Fields of 5 and 1 columns with a one-character separator get 1 to 5 and 7 to 7. An empty
        // field gets last = first - 1.
        out.places.push_back({column, column + static_cast<int>(field.size()) - 1});
        column += static_cast<int>(field.size());
    }
    if (!deck.ok()) {
        out.line.clear();
        // A window named by the generator is the most exact cause, so it is tested before the
        // threshold, whose text is read as a hexadecimal number.
        const int window = windowOf(deck.error);
        if (window > 0)
            out.error = QStringLiteral(
                            "%1 nolu pencerenin cevabı kağıda işaretlenemiyor: "
                            "cevabı pencerenin karakterlerinden seçin.")
                            .arg(window);
        else if (textNumber(QStringLiteral("&H") + form.ThresholdHex) >= kDarkestLevel)
            out.error = QStringLiteral("Eşik değeri %1: hiçbir işaret eşiği geçemez.")
                            .arg(form.ThresholdHex);
        else
            out.error = QStringLiteral(
                "Çoklu işaret ve boş işaret simgeleri tek karakter "
                "olmalı; örnek kağıt hazırlanamadı.");
    }
    return out;
}

}  // namespace varnel::dizgen
