/*
 * Draws one result slip a student on A4 pages. writeSlips opens the PDF, takes a single slip
 * height from Layout and stacks the slips down the page, while SlipPainter draws each from its top
 * edge. Within a slip y_ is the shared cursor: the title, table, standing and grid each move it
 * down for the next. Layout::height must therefore be changed together with those steps, or slips
 * will overlap. Lengths are in millimetres until dots converts them at the drawing calls.
 */
#include "report/slips_pdf.h"

#include <QFileInfo>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "report/figures.h"

namespace varnel::report {

namespace {

constexpr int kDpi = 300;
constexpr double kMargin = 10;      // mm, around the page
constexpr double kLine = 4.2;       // mm, one line of text
constexpr double kGap = 6;          // mm, between two slips (the cut line in the middle)
constexpr int kPerRow = 40;         // questions a row of the answer grid
constexpr double kLabelWidth = 16;  // mm, "Anahtar" before the grid

// Depends on the PDF being set to the same kDpi: 10 mm is about 118 dots at 300 dpi.
double dots(double mm) {
    return mm * kDpi / 25.4;
}

QFont font(double points, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

struct Layout {
    int subjects;
    int questions;
    // Rounds up: 40 questions take one row, 41 take two.
    int gridRows() const { return (questions + kPerRow - 1) / kPerRow; }
    // Title, names, the table of tests (a header, the tests, the total), the standing, the
    // grid (three lines a row), the legend.
    double height() const {
        // With 4 tests and 100 questions there are 6 table rows and 3 grid rows, so the height is
        // 37.8 + 1.5 + 37.8 + 4.2 + 2 = 83.3 mm. The fixed 3.5 mm covers the 2.3 mm of small gaps
        // that draw and standing add.
        const int tableRows = 1 + subjects + 1;
        return kLine * (2 + tableRows + 1) + 1.5 + kLine * 3 * gridRows() + kLine + 2;
    }
};

// Keeps references to the painter, the context and the analysis, so these must outlive it. One
// object serves the whole run, and draw resets y_ for each slip.
class SlipPainter {
  public:
    SlipPainter(QPainter& p, const ReportTables& t, const ReportContext& c, double width)
        : p_(p), c_(c), a_(*t.analysis), width_(width) {
        // Counts over the whole analysis, so the class size on a slip does not depend on which
        // students are printed. Students without a class are left out.
        for (const StudentResult& s : a_.students)
            if (!s.klass.isEmpty()) ++classSize_[s.klass];
    }

    void draw(const StudentResult& s, double top) {
        y_ = top;
        const QString exam = QFileInfo(c_.dataFile).completeBaseName();
        text(0, width_, QStringLiteral("Sınav sonucu: ") + exam, font(10, true));
        // Drawn at the same y_ as the title, one at the left edge and one at the right.
        text(0, width_, s.booklet.isEmpty() ? QString() : QStringLiteral("Kitapçık ") + s.booklet,
             font(9, true), Qt::AlignRight);
        y_ += kLine + 0.8;
        QStringList who;
        if (!s.name.isEmpty()) who << s.name;
        if (!s.id.isEmpty())
            who << (c_.idCaption.isEmpty() ? QStringLiteral("Numara") : c_.idCaption) +
                       QStringLiteral(": ") + s.id;
        if (!s.klass.isEmpty()) who << QStringLiteral("Sınıf: ") + s.klass;
        text(0, width_, who.join(QStringLiteral("     ")), font(9));
        y_ += kLine;
        table(s);
        standing(s);
        grid(s);
        text(0, width_,
             QStringLiteral("Yanlış cevaplar kırmızı zeminde ve altı çizili; boş: –, birden "
                            "çok işaret: *, puanlanmayan soru: ·"),
             font(6.5));
    }

  private:
    // Leaves y_ alone so that several cells can share a line; the caller moves down. Font and pen
    // are set on each call, so a pen left over from a drawn line does not colour the text.
    void text(double x, double w, const QString& t, const QFont& f,
              Qt::Alignment align = Qt::AlignLeft, const QColor& color = Qt::black) {
        p_.setFont(f);
        p_.setPen(color);
        p_.drawText(QRectF(dots(x), dots(y_), dots(w), dots(kLine)), align | Qt::AlignVCenter, t);
    }

    void table(const StudentResult& s) {
        const bool net = a_.netDivisor > 0;
        const double name = 40, col = 16;
        QStringList heads{QStringLiteral("Soru"), QStringLiteral("Doğru"), QStringLiteral("Yanlış"),
                          QStringLiteral("Boş")};
        if (net) heads << QStringLiteral("Net");
        // 104 mm wide, or 120 mm with the net column, out of a slip width of 190 mm.
        const double tableWidth = name + col * static_cast<double>(heads.size());
        p_.fillRect(QRectF(0, dots(y_), dots(tableWidth), dots(kLine)), QColor(0xE8, 0xEE, 0xF6));
        text(1, name, QStringLiteral("Test"), font(8, true));
        for (int h = 0; h < heads.size(); ++h)
            text(name + col * h, col - 1, heads[h], font(8, true), Qt::AlignRight);
        y_ += kLine;
        const auto row = [&](const QString& title, int questions, const Counts& n, bool bold) {
            text(1, name, title, font(8, bold));
            // The slip has no column for questions with several marks, so they are counted with
            // the wrong ones.
            QStringList cells{QString::number(questions), QString::number(n.right),
                              QString::number(n.wrong + n.multiple), QString::number(n.blank)};
            if (net) cells << decimalTr(netOf(n, a_.netDivisor), 2);
            for (int h = 0; h < cells.size(); ++h)
                text(name + col * h, col - 1, cells[h], font(8, bold), Qt::AlignRight);
            y_ += kLine;
        };
        // The number of scored questions is taken from the student's own group, since groups keep
        // separate counts.
        const GroupResult& g = a_.groups[static_cast<std::size_t>(s.group)];
        for (std::size_t k = 0; k < a_.subjects.size(); ++k)
            row(a_.subjects[k].name, g.subjects[k].scoredCount, s.subjects[k], false);
        // The braces fill Counts by position: right, wrong, blank, multiple.
        row(QStringLiteral("Toplam"), g.scoredCount, {s.right, s.wrong, s.blank, s.multiple}, true);
        p_.setPen(QPen(QColor(0x88, 0x88, 0x88), dots(0.2)));
        p_.drawLine(QPointF(0, dots(y_)), QPointF(dots(tableWidth), dots(y_)));
    }

    void standing(const StudentResult& s) {
        QStringList parts{QStringLiteral("Puan: ") + scoreTr(s.score)};
        if (a_.netDivisor > 0) parts << QStringLiteral("Net: ") + decimalTr(s.net, 2);
        parts << QStringLiteral("Genel sıra: %1 / %2").arg(s.rank).arg(a_.students.size())
              << QStringLiteral("Yüzdelik: ") + decimalTr(s.percentile, 1);
        // A class rank of 0 means there is none, and the part is left out.
        if (s.classRank > 0)
            parts << QStringLiteral("Sınıf sırası: %1 / %2")
                         .arg(s.classRank)
                         .arg(classSize_.value(s.klass));
        y_ += 0.5;
        text(0, width_, parts.join(QStringLiteral("     ")), font(8.5, true));
        y_ += kLine + 1;
    }

    void grid(const StudentResult& s) {
        const GroupResult& g = a_.groups[static_cast<std::size_t>(s.group)];
        // (190 - 16) / 40 gives cells 4.35 mm wide. The width does not depend on the number of
        // questions, so a short last row keeps its columns in line with those above.
        const double cell = (width_ - kLabelWidth) / kPerRow;
        const int n = static_cast<int>(a_.questions.size());
        for (int from = 0; from < n; from += kPerRow) {
            const int to = std::min(n, from + kPerRow);
            text(0, kLabelWidth, QStringLiteral("Soru"), font(6.5), Qt::AlignLeft, Qt::darkGray);
            for (int i = from; i < to; ++i)
                text(kLabelWidth + cell * (i - from), cell,
                     QString::number(a_.questions[static_cast<std::size_t>(i)].number), font(5.5),
                     Qt::AlignHCenter, Qt::darkGray);
            y_ += kLine;
            text(0, kLabelWidth, QStringLiteral("Anahtar"), font(7.5, true));
            for (int i = from; i < to; ++i) {
                const QuestionResult& r = g.questions[static_cast<std::size_t>(i)];
                text(kLabelWidth + cell * (i - from), cell,
                     r.dropped == Dropped::No ? QString(r.key) : QStringLiteral("·"), font(8, true),
                     Qt::AlignHCenter);
            }
            y_ += kLine;
            text(0, kLabelWidth, QStringLiteral("Cevap"), font(7.5, true));
            for (int i = from; i < to; ++i) {
                const QuestionResult& r = g.questions[static_cast<std::size_t>(i)];
                // The answers are indexed by question, so the string must hold a character for
                // each one.
                const QChar c = s.answers[i];
                const bool blank = c == u' ' || c == a_.blankSymbol;
                const QString shown = blank ? QStringLiteral("–") : QString(c);
                const double x = kLabelWidth + cell * (i - from);
                // A dropped question is not marked wrong whatever the answer. Any other mark that
                // is neither blank nor the key is, including the one for several marks, in line
                // with the table.
                const bool wrong = r.dropped == Dropped::No && c != r.key && !blank;
                if (wrong) {
                    // Filled before the letter is drawn, or it would cover it. The 0.3 mm inset
                    // leaves a gap between neighbouring wrong answers.
                    p_.fillRect(
                        QRectF(dots(x + 0.3), dots(y_ + 0.3), dots(cell - 0.6), dots(kLine - 0.6)),
                        QColor(0xF6, 0xC9, 0xC3));
                    p_.setPen(QPen(QColor(0xB0, 0x1E, 0x10), dots(0.3)));
                    p_.drawLine(QPointF(dots(x + cell * 0.25), dots(y_ + kLine - 0.7)),
                                QPointF(dots(x + cell * 0.75), dots(y_ + kLine - 0.7)));
                }
                text(x, cell, shown, font(8, wrong), Qt::AlignHCenter,
                     wrong ? QColor(0xB0, 0x1E, 0x10) : QColor(Qt::black));
            }
            y_ += kLine;
        }
    }

    QPainter& p_;
    const ReportContext& c_;
    const Analysis& a_;
    double width_;
    double y_ = 0;
    QHash<QString, int> classSize_;
};

}  // namespace

// Returns false as soon as the painter cannot start or a page cannot be added; otherwise the
// result is that of closing the painter.
bool writeSlips(QIODevice* device, const ReportTables& t, const ReportContext& c) {
    QPdfWriter pdf(device);
    pdf.setResolution(kDpi);
    // The page itself has no margins. The translation below makes the margin instead, which lets
    // the cut line run out into it.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    pdf.setTitle(QStringLiteral("Sınav sonuçları: ") + QFileInfo(c.dataFile).fileName());
    pdf.setCreator(QStringLiteral("varnel-report"));
    QPainter p;
    if (!p.begin(&pdf)) return false;
    const double pageHeight = 297 - 2 * kMargin, width = 210 - 2 * kMargin;
    const Layout layout{static_cast<int>(t.analysis->subjects.size()),
                        static_cast<int>(t.analysis->questions.size())};
    // One height fits each slip because they share the same tests and questions.
    const double height = layout.height();
    // Must follow begin, which resets the painter's settings.
    p.translate(dots(kMargin), dots(kMargin));
    SlipPainter slip(p, t, c, width);
    double y = 0;
    bool first = true;
    for (int k : t.order) {
        // With slips of 83.3 mm on 277 mm of page, the third ends at 261.9 mm and the fourth would
        // end at 351.2 mm, so it opens a new page. The check on first keeps the opening page from
        // being left empty when a single slip is taller than the page.
        if (!first && y + kGap + height > pageHeight) {
            if (!pdf.newPage()) return false;
            y = 0;
        } else if (!first) {
            // The cut line, halfway between two slips.
            p.setPen(QPen(QColor(0x99, 0x99, 0x99), dots(0.2), Qt::DashLine));
            // Reaches half the margin beyond the slip on both sides.
            p.drawLine(QPointF(dots(-kMargin / 2), dots(y + kGap / 2)),
                       QPointF(dots(width + kMargin / 2), dots(y + kGap / 2)));
            y += kGap;
        }
        first = false;
        slip.draw(t.analysis->students[static_cast<std::size_t>(k)], y);
        y += height;
    }
    return p.end();
}

}  // namespace varnel::report
