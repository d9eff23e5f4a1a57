#pragma once
// Sheets of a sample form answered at random and marked as people mark them (light pencil,
// partial fills, ticks, crosses, erasures, stray dots, now and then two marks in a row),
// scanned by the simulated scanner with a few pages that must not read among them, and read
// by a whole batch with the reader of page images. What the batch wrote is counted against
// the lines the deck generator expects. The accuracy test and its benchmark share it.
//
// The operator of the batch has the sheets in front of them: they answer every question
// with Yes and type what the sheet shows into every correction box, as the generator's
// "+ typed" says. A window the reader misread without a question stays wrong in the data
// file and is counted; a doubtful window reaches the data file through the operator.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdint>
#include <future>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "backend/completion.h"
#include "batch/batch_start.h"
#include "batch/program.h"
#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "formdef/form_checks.h"
#include "formdef/form_reader.h"
#include "image/image_backend.h"
#include "scans/page_scanner.h"
#include "settings/settings_file.h"
#include "sheet/sheet_geometry.h"
#include "sim/deck_generator.h"
#include "text/cp1254.h"
#include "text/number.h"
#include "text/textfile.h"

namespace varnel::testing {

struct AccuracyRun {
    QString form;  // a sample form's name: "sinav", "deneme", "anket", "kurs"
    QString set;   // the distortion set
    int dpi = 200;
    int sheets = 10;  // sheets that must read
    std::uint32_t seed = 1;
    bool badPages = true;  // a blank page, another form's page, a half page among them
};

struct AccuracyCount {
    long sheets = 0;         // sheets that must read
    long pages = 0;          // page files read, the ones that must not read among them
    long chars = 0;          // characters of the lines the generator expects
    long wrong = 0;          // characters of the data file that differ from them, the lines lined
                             // up (a lost or extra line counts all its characters)
    long lost = 0;           // sheets that must read whose line the data file lacks
    long asked = 0;          // doubtful windows put to the operator with their crop
    long caught = 0;         // of those, windows the reader had read otherwise than the page shows
    long refused = 0;        // pages that must not read, made error sheets (a two-sided sheet's
                             // back among them)
    long mustNotRead = 0;    // such pages scanned
    QStringList wrongLines;  // "sheet 7: expected ... / written ..." for a failure message

    AccuracyCount& operator+=(const AccuracyCount& o) {
        sheets += o.sheets, pages += o.pages, chars += o.chars, wrong += o.wrong, lost += o.lost;
        asked += o.asked, caught += o.caught, refused += o.refused, mustNotRead += o.mustNotRead;
        wrongLines += o.wrongLines;
        return *this;
    }
};

namespace accuracy {

inline QByteArray sampleBytes(const QString& form) {
    QFile f(QStringLiteral(VARNEL_SOURCE_DIR "/samples/") + form + QStringLiteral(".fmt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixed and counter windows get the values the operator types at the batch's start.
inline FormDefinition withValues(FormDefinition form) {
    for (WindowDef& w : form.windows) {
        if (w.kind() == u'D')
            for (int k = 0; k < w.OutWidth; ++k) w.FixedValue += QChar(u'1' + k % 9);
        if (w.kind() == u'R') w.CounterValue = QStringLiteral("1");
    }
    return form;
}

// The characters a window's bubbles stand for, in bubble order.
inline QString bubbleChars(const WindowDef& w) {
    if (w.Cozx.contains(u'~')) return letterList().left(setSize(w));
    if (w.Cozx == u" ") return w.Tip == u"H" ? letterList() : QStringLiteral("ABCDE");
    return w.Cozx;
}

// One answer a window, in the generator's notation: a character a row (now and then blank,
// seldom two marks), a character a bubble for the many-mark windows, one for a box; a number
// within the bounds of a range window; a number not given before in a key window.
inline QString randomAnswer(const FormDefinition& form, const WindowDef& w, std::mt19937& rng,
                            std::set<QString>& keys) {
    const QChar kind = w.kind();
    if (kind == u'D' || kind == u'R' || kind == u'A') return {};
    const QString set = bubbleChars(w);
    const int n = std::min(bubbleCount(w), int(set.size()));
    const auto roll = [&](int k) { return k <= 0 ? 0 : int(rng() % unsigned(k)); };
    const QChar blank = form.BlankSymbol.isEmpty() ? QChar(u' ') : form.BlankSymbol[0];
    const QChar multi = form.MultiMarkSymbol.isEmpty() ? QChar(u'*') : form.MultiMarkSymbol[0];
    const int step = std::max(1, w.Araligi);
    QString answer;
    if (w.Tip == u"T" || w.Tip == u"H") {
        const int rows = w.Tip == u"T" ? w.x2 - w.x1 + 1 : w.y2 - w.y1 + 1;
        if (kind == u'B') {
            const int low = int(textNumber(w.MinValue)), high = int(textNumber(w.MaxValue));
            return QString::number(low + roll(high - low + 1)).rightJustified(rows, u'0');
        }
        for (int tries = 0; tries < 100; ++tries) {
            answer.clear();
            for (int r = 0; r < rows; ++r) {
                const int dice = roll(100);
                answer += n == 0 || (kind != u'E' && dice < 7) ? blank
                          : kind != u'E' && dice < 9           ? multi
                                                               : set[roll(n)];
            }
            if (kind != u'E' || keys.insert(answer).second) break;
        }
    } else if (w.Tip == u"K") {
        if (n > 0) answer = set[roll(n)];
    } else if (w.Tip == u"C") {
        for (int x = w.x1; x <= w.x2; ++x)
            for (int y = w.y1; y <= w.y2; y += step) {
                const int index =
                    w.y1 == w.y2 ? toInt16(double(x - w.x1) / step + 1) : (y - w.y1) / step + 1;
                const bool marked = index >= 1 && index <= set.size() && roll(3) == 0;
                answer += marked ? set[index - 1] : QChar(u' ');
            }
    } else if (w.Tip == u"M") {
        for (int y = w.y1; y <= w.y2; ++y)
            for (int x = w.x1; x <= w.x2; ++x) {
                const int index = x - w.x1 + 1;
                answer += index <= set.size() && roll(4) == 0 ? set[index - 1] : QChar(u' ');
            }
    }
    return answer;
}

// A row as the window's decoder reads it: the bubbles of which one mark is the answer.
inline int rowOf(const WindowDef& w, const sheet::Bubble& b) {
    if (w.Tip == u"T") return b.line;
    if (w.Tip == u"H") return 1000 + b.position;
    if (w.Tip == u"K") return 0;
    return 2000 + b.line * 100 + b.position;  // every bubble is its own answer
}

// A side's marks as a person makes them, after the generator has made the lines it expects:
// so a mark keeps its level. A mark may be a partial fill, a tick or a cross (as dark as a
// fill: two marks of a row of which one is a tick are still the multiple-mark symbol), a
// row's only mark also a light pencil; an empty bubble may keep an eraser's smudge; a few
// dots fall between the bubbles.
inline void markLikePeople(const FormDefinition& form, const sheet::SheetSide& side,
                           sim::DeckSide& marks, std::mt19937& rng) {
    std::map<std::pair<int, int>, std::vector<const sheet::Bubble*>> rows;
    for (const sheet::Bubble& b : side.bubbles)
        rows[{b.window, rowOf(form.window(b.window), b)}].push_back(&b);
    const auto roll = [&](int n) { return int(rng() % unsigned(n)); };
    for (const auto& [key, bubbles] : rows) {
        std::vector<const sheet::Bubble*> marked, empty;
        for (const sheet::Bubble* b : bubbles)
            (marks.level(b->position - 1, b->line - 1) > 0 ? marked : empty).push_back(b);
        for (const sheet::Bubble* b : marked) {
            const int p = b->position - 1, l = b->line - 1;
            const int how = roll(100);
            if (how < 10) {
                // A light pencil: only for a row's only mark, as the darkest of two marks
                // would win over it.
                if (marked.size() == 1) marks.set(p, l, 9);
            } else if (how < 22) {
                marks.marks.push_back({p, l, sim::MarkShape::Partial, 60 + roll(41)});
            } else if (how < 27) {
                marks.marks.push_back({p, l, sim::MarkShape::Tick, 100});
            } else if (how < 32) {
                marks.marks.push_back({p, l, sim::MarkShape::Cross, 100});
            }
        }
        if (!empty.empty() && roll(100) < 6) {
            const sheet::Bubble* b = empty[std::size_t(roll(int(empty.size())))];
            marks.set(b->position - 1, b->line - 1, 2 + roll(2));
            marks.marks.push_back({b->position - 1, b->line - 1, sim::MarkShape::Erased, 100});
        }
    }
    for (int k = 0; k < 3; ++k)
        marks.strays.push_back({1.5 + roll(std::max(1, form.ReadingLineCount - 2)),
                                1.5 + roll(std::max(1, std::min(form.ColumnCount, 47) - 1))});
}

struct Scanned {
    sim::GeneratedDeck deck;         // the sheets that must read
    std::map<QString, int> sheetOf;  // page file name -> deck sheet (from 0), -1: must not read
    long mustNotRead = 0;
};

// The pages of a run into `dir`: the readable sheets, and every so many of them a page that
// must not read; now and then a sheet fed upside down, which reads.
inline Scanned scanRun(const AccuracyRun& run, const FormDefinition& form, const QByteArray& bytes,
                       const QString& dir) {
    Scanned out;
    std::mt19937 rng(run.seed);
    std::set<QString> keys;
    std::vector<sim::SheetAnswers> answers;
    for (int k = 0; k < run.sheets; ++k) {
        sim::SheetAnswers a;
        for (const WindowDef& w : form.windows) a.answers << randomAnswer(form, w, rng, keys);
        answers.push_back(a);
    }
    sim::GeneratorOptions options;
    options.doubleSidedPaper = form.FirstBackWindow > 0;
    out.deck = sim::generateDeck(withValues(form), answers, options);
    if (!out.deck.ok()) return out;
    scans::ScanOptions o;
    o.dpi = run.dpi;
    o.distortion = *scans::distortionNamed(run.set);
    o.seed = run.seed;
    const sheet::SheetGeometry g = *sheet::layoutSheet(form).sheet;
    struct Feed {
        sim::DeckSheet sheet;
        int index;  // -1: a page that must not read
    };
    std::vector<Feed> feed;
    for (int k = 0; k < run.sheets; ++k) {
        sim::DeckSheet s = out.deck.deck.sheets[std::size_t(k)];
        markLikePeople(form, g.sides[0], s.front, rng);
        if (g.sides.size() > 1 && s.back) markLikePeople(form, g.sides[1], *s.back, rng);
        s.page.upsideDown = run.badPages && k % 7 == 3;
        feed.push_back({s, k});
        if (run.badPages && k % 9 == 4) {
            sim::DeckSheet bad = out.deck.deck.sheets[std::size_t(k)];
            const int which = (k / 9) % 3;
            bad.page.blank = which == 0;
            bad.page.otherForm = which == 1;
            bad.page.cut = which == 2;
            feed.push_back({bad, -1});
        }
    }
    // Pages are drawn on every core, each share by a scanner of its own.
    const int shares =
        std::max(1, std::min(int(std::thread::hardware_concurrency()), int(feed.size() + 7) / 8));
    std::vector<std::future<std::vector<std::pair<int, scans::ScannedPage>>>> work;
    const std::size_t per = (feed.size() + std::size_t(shares) - 1) / std::size_t(shares);
    for (int s = 0; s < shares; ++s) {
        work.push_back(std::async(std::launch::async, [&, s] {
            scans::ScanOptions mine = o;
            mine.seed = o.seed * 977u + std::uint32_t(s);
            scans::PageScanner scanner(form, run.form, bytes, mine);
            std::vector<std::pair<int, scans::ScannedPage>> pages;
            for (std::size_t k = std::size_t(s) * per; k < std::min(feed.size(), (s + 1) * per);
                 ++k)
                for (scans::ScannedPage& p : scanner.scan(feed[k].sheet))
                    pages.emplace_back(int(k), std::move(p));
            return pages;
        }));
    }
    int number = 0;
    for (auto& w : work) {
        for (auto& [k, page] : w.get()) {
            const int index = feed[std::size_t(k)].index;
            // One number a scan, the side after it, as the scanner names them.
            if (!page.back) ++number;
            const QString name = QStringLiteral("%1-%2.%3")
                                     .arg(number, 5, 10, QChar(u'0'))
                                     .arg(QChar(page.back ? u'b' : u'a'))
                                     .arg(QFileInfo(page.fileName).suffix());
            QFile f(QDir(dir).filePath(name));
            if (f.open(QIODevice::WriteOnly)) f.write(page.bytes);
            out.sheetOf[name] = index;
            if (index < 0) ++out.mustNotRead;
        }
    }
    return out;
}

// The batch's operator, who has the sheets in front of them: Yes to every question but a
// repeated key's and the empty tray's, and into every correction box what the sheet shows in
// that window (the generator's text). The window is the one the box highlights or the crop
// shows; the sheet the crop's page, else the next after the sheets counted so far.
class PageOperator : public ScriptedOperator {
  public:
    struct Typed {
        int sheet = 0;  // from 0
        int window = 0;
        QString text;
    };

    PageOperator(QStringList values, const Scanned& scanned, AccuracyCount& count)
        : ScriptedOperator(std::move(values)), scanned_(scanned), count_(count) {}

    const std::vector<Typed>& typed() const { return typed_; }

    // A sheet that must read but did not ("Okunamayan sayfa: 00003-a.jpg") moves every later
    // sheet one place from the count of sheets read.
    void showDisplay(const QString& text) override {
        ScriptedOperator::showDisplay(text);
        static const QRegularExpression unread(QStringLiteral("^Okunamayan sayfa: (\\S+)"));
        const QRegularExpressionMatch m = unread.match(text);
        if (!m.hasMatch() || m.captured(1).contains(QStringLiteral("-b."))) return;
        const auto sheet = scanned_.sheetOf.find(m.captured(1));
        if (sheet != scanned_.sheetOf.end() && sheet->second >= 0) ++skipped_;
    }
    void paintWindow(int window, Rgb colour) override {
        ScriptedOperator::paintWindow(window, colour);
        if (colour == kHighlightError) window_ = window;
    }
    void showPicture(const PagePicture& picture) override {
        ScriptedOperator::showPicture(picture);
        // "00007-a.png, pencere 5: Cevaplar 1-20"
        static const QRegularExpression caption(QStringLiteral("^(\\S+), pencere (\\d+):"));
        const QRegularExpressionMatch m = caption.match(picture.caption);
        pictureSheet_.reset();
        doubtful_ = m.hasMatch();
        if (!m.hasMatch()) return;
        const auto sheet = scanned_.sheetOf.find(m.captured(1));
        if (sheet != scanned_.sheetOf.end() && sheet->second >= 0) pictureSheet_ = sheet->second;
        window_ = m.captured(2).toInt();
    }
    Answer message(const QString& text, Buttons buttons, Icon icon,
                   const std::optional<QString>& title) override {
        const Answer a = ScriptedOperator::message(text, buttons, icon, title);
        if (buttons == Buttons::Ok) return a;
        if (text.contains(QStringLiteral("Önceden okutulmuştu")) ||
            text.contains(QStringLiteral("Tepsi Boş")))
            return Answer::No;
        // A range window the reader misread asks again and again for what it cannot take:
        // the sheet is put aside.
        if (repeats_ <= 3) return Answer::Yes;
        repeats_ = 0;
        ++skipped_;
        return Answer::No;
    }
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override {
        if (prompt != QStringLiteral("Lütfen yazınız"))
            return ScriptedOperator::input(prompt, title, defaultText);
        note(QStringLiteral("input ") + prompt + QStringLiteral(" | ") + defaultText);
        const int sheet = pictureSheet_.value_or(controlText(Control::Label2_0).toInt() + skipped_);
        const int window = std::exchange(window_, 0);
        // The same box again for the same window of the same sheet.
        const QString asked = QStringLiteral("%1/%2/").arg(sheet).arg(window) + defaultText;
        repeats_ = asked == lastAsked_ ? repeats_ + 1 : 0;
        lastAsked_ = asked;
        const bool doubtful = std::exchange(doubtful_, false);
        pictureSheet_.reset();
        if (window < 1 || sheet < 0 || std::size_t(sheet) >= scanned_.deck.windowTexts.size())
            return defaultText;
        const QString truth = scanned_.deck.windowTexts[std::size_t(sheet)].value(window - 1);
        if (doubtful) ++count_.asked;
        if (doubtful && truth != defaultText) ++count_.caught;
        typed_.push_back({sheet, window, truth});
        return truth;
    }

  private:
    const Scanned& scanned_;
    AccuracyCount& count_;
    std::vector<Typed> typed_;
    int window_ = 0;
    bool doubtful_ = false;
    std::optional<int> pictureSheet_;
    QString lastAsked_;
    int repeats_ = 0;
    int skipped_ = 0;  // sheets that must read, not read or put aside, so far
};

// The lines the batch must write: the generator's, with what the operator typed fitted to
// its window as the correction box fits it (the generator's "+ typed").
inline QStringList expectedLines(const FormDefinition& form, const Scanned& scanned,
                                 const std::vector<PageOperator::Typed>& typed) {
    std::vector<QStringList> texts = scanned.deck.windowTexts;
    for (const PageOperator::Typed& t : typed)
        texts[std::size_t(t.sheet)][t.window - 1] =
            fixedValueText(t.text, form.window(t.window).OutWidth);
    QStringList lines;
    for (const QStringList& sheet : texts) {
        QString line;
        for (int i = 1; i <= form.WindowCount; ++i)
            line += sim::dataLineField(sheet.value(i - 1), form.window(i).FieldSize);
        lines << line;
    }
    return lines;
}

}  // namespace accuracy

// One batch of the run in `workDir` (an empty folder): pages scanned, read, counted.
inline AccuracyCount readScannedBatch(const AccuracyRun& run, const QString& workDir) {
    using namespace accuracy;
    AccuracyCount count;
    const QByteArray bytes = sampleBytes(run.form);
    const FormDefinition form = parseFormDefinition(splitTextLines(fromCp1254(bytes)));
    const QString pages = QDir(workDir).filePath(QStringLiteral("sayfalar"));
    QDir().mkpath(pages);
    const Scanned scanned = scanRun(run, form, bytes, pages);
    if (!scanned.deck.ok()) {
        count.wrongLines << scanned.deck.error;
        ++count.wrong;
        return count;
    }
    count.sheets = run.sheets;
    count.pages = long(scanned.sheetOf.size());
    count.mustNotRead = scanned.mustNotRead;
    QFile fmt(QDir(workDir).filePath(run.form + QStringLiteral(".fmt")));
    if (fmt.open(QIODevice::WriteOnly)) fmt.write(bytes);
    fmt.close();

    QStringList values;
    for (const WindowDef& w : withValues(form).windows) {
        if (w.kind() == u'D') values << QStringLiteral("text:") + w.FixedValue;
        if (w.kind() == u'R') values << QStringLiteral("text:") + w.CounterValue;
    }
    const QString data = QDir(workDir).filePath(QStringLiteral("veri.dat"));
    QStringList want;
    {
        PageOperator op(values, scanned, count);
        ProgramState state(op);
        programStart(state, workDir);
        selectReader(state.settings, ReaderKind::Image);
        state.settings.imageFolder = pages;
        state.settings.secondTray = true;
        state.readers.get<ImageBackend>().setSettleMs(0);
        op.setOpenFileAnswer(data);
        startOrContinueBatch(state, run.form);
        count.refused = state.batch.ErrorSheetCount;
        programExit(state, run.form);
        want = expectedLines(form, scanned, op.typed());
        // The questions and answers beside the pages, for a failure to be looked into.
        QFile transcript(QDir(workDir).filePath(QStringLiteral("transcript.txt")));
        if (transcript.open(QIODevice::WriteOnly))
            transcript.write(op.transcript().join(u'\n').toUtf8());
    }
    const QStringList got = readTextLines(data).value_or(QStringList{});
    for (const QString& line : want) count.chars += line.size();
    // The written lines lined up with the expected ones at the fewest wrong characters: a lost
    // sheet costs its own line, not every line after it.
    const auto differ = [](const QString& x, const QString& y) {
        long d = std::abs(long(x.size()) - long(y.size()));
        for (qsizetype c = 0; c < std::min(x.size(), y.size()); ++c) d += x[c] != y[c] ? 1 : 0;
        return d;
    };
    const std::size_t n = std::size_t(want.size()), m = std::size_t(got.size());
    std::vector<std::vector<long>> cost(n + 1, std::vector<long>(m + 1, 0));
    const auto wantAt = [&](std::size_t k) { return want[qsizetype(k - 1)]; };
    const auto gotAt = [&](std::size_t j) { return got[qsizetype(j - 1)]; };
    for (std::size_t k = 1; k <= n; ++k) cost[k][0] = cost[k - 1][0] + long(wantAt(k).size());
    for (std::size_t j = 1; j <= m; ++j) cost[0][j] = cost[0][j - 1] + long(gotAt(j).size());
    for (std::size_t k = 1; k <= n; ++k)
        for (std::size_t j = 1; j <= m; ++j)
            cost[k][j] = std::min({cost[k - 1][j - 1] + differ(wantAt(k), gotAt(j)),
                                   cost[k - 1][j] + long(wantAt(k).size()),
                                   cost[k][j - 1] + long(gotAt(j).size())});
    count.wrong += cost[n][m];
    QStringList wrong;
    for (std::size_t k = n, j = m; k > 0 || j > 0;) {
        const QString a = k ? wantAt(k) : QString(), b = j ? gotAt(j) : QString();
        QString line;
        if (k && j && cost[k][j] == cost[k - 1][j - 1] + differ(a, b)) {
            if (a != b) line = QStringLiteral("expected \"%1\", written \"%2\"").arg(a, b);
            --k, --j;
        } else if (k && cost[k][j] == cost[k - 1][j] + long(a.size())) {
            line = QStringLiteral("expected \"%1\", not written").arg(a);
            ++count.lost;
            --k;
        } else {
            line = QStringLiteral("written \"%1\", not expected").arg(b);
            --j;
        }
        if (!line.isEmpty())
            wrong.prepend(QStringLiteral("%1 %2 %3 sheet %4: ")
                              .arg(run.form, run.set)
                              .arg(run.dpi)
                              .arg(k + 1) +
                          line);
    }
    count.wrongLines += wrong;
    return count;
}

}  // namespace varnel::testing
