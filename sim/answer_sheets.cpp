/*
 * Turns the answers notation into a batch, then a batch and a form into a deck with the data-file
 * lines expected of it. The parser lets each "+" line change the sheet last begun and checks only
 * what can be judged without a form. Generation checks window numbers against the form, has
 * generateDeck lay the answers, and then puts the reader's, scanner's and operator's doings back
 * on each sheet. Both stop at the first fault; generateBatch may then return a deck that is only
 * partly built, so callers must test ok() first.
 */
#include "sim/answer_sheets.h"

namespace varnel::sim {

namespace {

QString lineError(int line, const QString& why) {
    return QStringLiteral("line %1: %2").arg(line).arg(why);
}

// A "+" line in the deck's own words goes through the deck reader, so both notations
// agree on what a fault or a line count looks like.
std::optional<QString> applyDeckWord(AnswerSheet& sheet, const QString& words) {
    // The added "sheet" line makes the words a deck of one sheet, so front() exists once the parse
    // succeeds. It also shifts the deck reader's line numbers, so the "line N" before the first
    // colon is cut off and the caller puts the answers file's own number there.
    const DeckParse parsed = parseDeck(QStringLiteral("sheet\n") + words);
    if (!parsed.deck) return parsed.error.section(u':', 1).trimmed();
    const DeckSheet& s = parsed.deck->sheets.front();
    // Only what these words set is copied: a later "+ barcode" leaves an earlier "+ lines" in
    // force. Page flags are or-ed and marks and strays appended, so several "+" lines add up.
    if (s.linesRead) sheet.linesRead = s.linesRead;
    if (!s.barcode.isEmpty()) sheet.answers.barcode = s.barcode;
    for (auto flag : {&PageFaults::blank, &PageFaults::otherForm, &PageFaults::upsideDown,
                      &PageFaults::cut, &PageFaults::twice})
        sheet.page.*flag = sheet.page.*flag || s.page.*flag;
    sheet.marks.insert(sheet.marks.end(), s.front.marks.begin(), s.front.marks.end());
    sheet.strays.insert(sheet.strays.end(), s.front.strays.begin(), s.front.strays.end());
    if (s.fault.kind != FaultKind::None) {
        // A sheet holds a single fault, so a second "+ fault" is refused rather than silently
        // replacing the first.
        if (sheet.fault.kind != FaultKind::None)
            return QStringLiteral("the sheet has a fault already");
        sheet.fault = s.fault;
    }
    return std::nullopt;
}

std::optional<QString> applyExtra(AnswerSheet& sheet, const QString& words) {
    const QString word = words.section(u' ', 0, 0);
    const QString rest = words.section(u' ', 1).trimmed();
    if (word == u"lost") {
        if (!rest.isEmpty()) return QStringLiteral("lost takes no value");
        sheet.lost = true;
        return std::nullopt;
    }
    if (word == u"name") {
        sheet.name = rest;
        return std::nullopt;
    }
    if (word == u"typed") {
        // Blanks after the window number belong to the text: "typed 2  A" types " A".
        const QString after = words.mid(6);
        // `after` is what follows the six characters of "typed ". For "typed 2  A" it is "2  A":
        // the blank at 1 ends the number, and the text from 2 on is " A". With no blank, as in
        // "typed 2", the text is empty and the window is later filled with blanks.
        const qsizetype blank = after.indexOf(u' ');
        bool ok = false;
        const int window = after.left(blank < 0 ? after.size() : blank).toInt(&ok);
        if (!ok || window < 1) return QStringLiteral("typed needs a window number and a text");
        sheet.typed.push_back({window, blank < 0 ? QString() : after.mid(blank + 1)});
        return std::nullopt;
    }
    // Only these deck words are let through. Words such as "sheet" or "back" are refused below,
    // which keeps the text given to parseDeck to one sheet and its front side.
    if (word == u"lines" || word == u"fault" || word == u"barcode" || word == u"page" ||
        word == u"mark" || word == u"stray")
        return applyDeckWord(sheet, words);
    return QStringLiteral("unknown sheet word '%1'").arg(word);
}

// The field of a data-file line, with the operator's typed text fitted to the window.
QString fitted(const QString& text, int width) {
    // With width 3, "B" becomes "B" and two blanks, and "ABCDE" becomes "ABC".
    return text.size() > width ? text.left(width) : text.leftJustified(width, u' ');
}

}  // namespace

AnswerParse parseAnswerSheets(const QStringList& lines) {
    AnswerBatch batch;
    for (int n = 1; n <= lines.size(); ++n) {
        const QString& line = lines[n - 1];
        const QString trimmed = line.trimmed();
        // A line of blanks alone is skipped, not read as a sheet of blank answers; a single "|"
        // among the blanks is enough to make it a sheet.
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
        if (trimmed.startsWith(u'@')) {
            const QStringList words = trimmed.mid(1).split(u' ', Qt::SkipEmptyParts);
            bool ok = false;
            // `ok` stays false when the number is missing, so the test below catches that case as
            // well as a word that is no number.
            const int window = words.size() >= 2 ? words[1].toInt(&ok) : 0;
            if (words.value(0) != u"value" || !ok || window < 1)
                return {std::nullopt,
                        lineError(n, QStringLiteral("@value needs a window number and a value"))};
            if (!batch.sheets.empty())
                return {std::nullopt,
                        lineError(n, QStringLiteral("@value belongs before the first sheet"))};
            // The value is everything after the second blank, so it may hold blanks itself.
            batch.values.emplace_back(window, trimmed.section(u' ', 2).trimmed());
            continue;
        }
        // Tested on the untrimmed line, unlike "#" and "@": a "+" after leading blanks is part of
        // a first answer.
        if (line.startsWith(u'+')) {
            if (batch.sheets.empty())
                return {std::nullopt, lineError(n, QStringLiteral("'+' before the first sheet"))};
            if (const auto why = applyExtra(batch.sheets.back(), line.mid(1).trimmed()))
                return {std::nullopt, lineError(n, *why)};
            continue;
        }
        AnswerSheet sheet;
        sheet.sourceLine = n;
        // Blanks inside an answer are blank rows, so the line is not trimmed.
        sheet.answers.answers = line.split(u'|');
        batch.sheets.push_back(std::move(sheet));
    }
    return {std::move(batch), {}};
}

// The form is taken by value because the start values are written into its windows. The sheets are
// walked twice: first to sort their answers into two generator runs, then in the same order to
// take each result back from its run.
GeneratedBatch generateBatch(FormDefinition form, const AnswerBatch& batch,
                             const GeneratorOptions& options) {
    GeneratedBatch out;
    for (const auto& [window, value] : batch.values) {
        if (window > form.WindowCount) {
            out.error = QStringLiteral("@value: the form has no window %1").arg(window);
            return out;
        }
        const QChar kind = form.window(window).kind();
        if (kind != u'D' && kind != u'R') {
            out.error =
                QStringLiteral("@value: window %1 is neither fixed nor counter").arg(window);
            return out;
        }
        (kind == u'D' ? form.window(window).FixedValue : form.window(window).CounterValue) = value;
    }

    // Sheets that are decoded go through one generator run, so that counters advance over
    // them only; sheets put aside for their line count are laid separately.
    std::vector<SheetAnswers> decoded, aside;
    for (const AnswerSheet& s : batch.sheets) {
        // Fewer answers than windows are passed on as they are; only a surplus is a fault.
        if (s.answers.answers.size() > form.WindowCount) {
            out.error = QStringLiteral("line %1: %2 answers for a form of %3 windows")
                            .arg(s.sourceLine)
                            .arg(s.answers.answers.size())
                            .arg(form.WindowCount);
            return out;
        }
        (s.linesRead && *s.linesRead != form.ReadingLineCount ? aside : decoded)
            .push_back(s.answers);
    }
    const GeneratedDeck read = generateDeck(form, decoded, options);
    const GeneratedDeck putAside = generateDeck(form, aside, options);
    for (const GeneratedDeck* g : {&read, &putAside})
        if (!g->ok()) {
            out.error = g->error;
            return out;
        }

    std::size_t nextRead = 0, nextAside = 0;
    for (const AnswerSheet& s : batch.sheets) {
        // This must be the same test as in the first walk, or k would point at another sheet's
        // result. If only the second of three sheets is put aside, k is 0, 0 and 1. It also relies
        // on generateDeck returning one sheet for each set of answers, in order.
        const bool isAside = s.linesRead && *s.linesRead != form.ReadingLineCount;
        const std::size_t k = isAside ? nextAside++ : nextRead++;
        DeckSheet sheet = (isAside ? putAside : read).deck.sheets[k];
        // The barcode is not set here because it went into the generator with the answers.
        sheet.name = s.name;
        sheet.linesRead = s.linesRead;
        sheet.fault = s.fault;
        sheet.page = s.page;
        sheet.front.marks = s.marks;
        sheet.front.strays = s.strays;
        out.deck.sheets.push_back(std::move(sheet));
        // The sheet is already in the deck and has used up its k, so leaving here drops only its
        // data line. A sheet put aside has no entry in read.windowTexts.
        if (isAside || s.lost) continue;

        QStringList texts = read.windowTexts[k];
        for (const TypedText& t : s.typed) {
            if (t.window > form.WindowCount) {
                out.error = QStringLiteral("line %1: the form has no window %2")
                                .arg(s.sourceLine)
                                .arg(t.window);
                return out;
            }
            // Typed text replaces the whole window, and the last one typed for a window wins. The
            // parser has made sure that window is at least 1.
            texts[t.window - 1] = fitted(t.text, form.window(t.window).OutWidth);
        }
        QString line;
        for (int i = 1; i <= form.WindowCount; ++i)
            line += dataLineField(texts[i - 1], form.window(i).FieldSize);
        out.dataLines << line;
    }
    return out;
}

}  // namespace varnel::sim
