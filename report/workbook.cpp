/*
 * Writes the report's tables as a workbook of three sheets through libxlsxwriter. writeWorkbook
 * opens the book, makes the formats the sheets share, and has writeTable fill each sheet from its
 * column definitions and rows. A failed cell does not stop the work; its Sheet remembers it, and
 * the final result combines these flags with that of workbook_close. Closing packs the file and
 * frees the book, and only around that call does the replaced zlib function lower the compression
 * level.
 */
#include "report/workbook.h"

#include <dlfcn.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <QFile>
#include <algorithm>

namespace {

// libxlsxwriter packs a workbook at zlib's default level, which takes most of the time of a
// large one and gains little on its XML; the fastest level writes the same format in a
// quarter of the time. libxlsxwriter has no option for it, so zlib's set-up of a stream is
// met here first while this thread packs a workbook, and handed on with that level.
thread_local bool packingWorkbook = false;

}  // namespace

// The name and parameters must stay those of zlib's own function, which the deflateInit2 macro
// calls. A stream of another thread, or one that asks for a level of its own, passes through
// unchanged.
extern "C" int deflateInit2_(z_streamp stream, int level, int method, int windowBits, int memLevel,
                             int strategy, const char* version, int size) {
    using Init = int (*)(z_streamp, int, int, int, int, int, const char*, int);
    // RTLD_NEXT finds the definition that comes after this one in the search order; a plain lookup
    // of the name could return this function and recurse without end. The lookup is done once.
    static const Init zlibInit = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "deflateInit2_"));
    if (packingWorkbook && level == Z_DEFAULT_COMPRESSION) level = Z_BEST_SPEED;
    return zlibInit(stream, level, method, windowBits, memLevel, strategy, version, size);
}

namespace varnel::report {

namespace {

constexpr double kMinWidth = 6, kMaxWidth = 48;

// The formats belong to the workbook: workbook_close frees them, so they must not be used after
// it.
struct Formats {
    lxw_format* header;
    lxw_format* count;
    lxw_format* fixed1;
    lxw_format* fixed2;
};

Formats formatsOf(lxw_workbook* book) {
    Formats f{};
    f.header = workbook_add_format(book);
    format_set_bold(f.header);
    format_set_bg_color(f.header, 0xE8EEF6);
    format_set_bottom(f.header, LXW_BORDER_THIN);
    format_set_text_wrap(f.header);
    f.count = workbook_add_format(book);
    format_set_num_format(f.count, "0");
    f.fixed1 = workbook_add_format(book);
    format_set_num_format(f.fixed1, "0.0");
    f.fixed2 = workbook_add_format(book);
    format_set_num_format(f.fixed2, "0.00");
    return f;
}

// Null means the default cell format, which suits Score and Full: it forces no fixed number of
// decimals.
lxw_format* formatOf(const Formats& f, ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Count:
            return f.count;
        case ColumnKind::Fixed1:
            return f.fixed1;
        case ColumnKind::Fixed2:
            return f.fixed2;
        case ColumnKind::Text:
        case ColumnKind::Score:
        case ColumnKind::Full:
            break;
    }
    return nullptr;
}

// A column wide enough for its header's longest word and its longest text, within limits.
double widthFor(const QString& header, qsizetype longestText) {
    // Headers wrap at blanks, so only their longest word has to fit. With a longest word of 6 and
    // texts up to 20 characters the width is 22; texts of 60 are held to 48, and a column of short
    // entries gets 8.
    qsizetype word = 0;
    for (const QString& w : header.split(u' ')) word = std::max(word, w.size());
    const double wanted = static_cast<double>(std::max({word + 2, longestText + 2, qsizetype(8)}));
    return std::clamp(wanted, kMinWidth, kMaxWidth);
}

class Sheet {
  public:
    Sheet(lxw_workbook* book, const char* name) : sheet_(workbook_add_worksheet(book, name)) {}
    explicit operator bool() const { return sheet_ != nullptr; }
    void text(lxw_row_t row, lxw_col_t col, const QString& t, lxw_format* f = nullptr) {
        // An empty text is skipped unless it has a format: a header without text still gets its
        // cell.
        if (t.isEmpty() && !f) return;
        const QByteArray bytes = t.toUtf8();
        // The call stands before `&& ok_` so that it runs even after an earlier failure, while one
        // failure keeps the flag false.
        ok_ = worksheet_write_string(sheet_, row, col, bytes.constData(), f) == LXW_NO_ERROR && ok_;
    }
    void number(lxw_row_t row, lxw_col_t col, double v, lxw_format* f) {
        ok_ = worksheet_write_number(sheet_, row, col, v, f) == LXW_NO_ERROR && ok_;
    }
    void width(lxw_col_t col, double w) { worksheet_set_column(sheet_, col, col, w, nullptr); }
    void finish(lxw_row_t rows, lxw_col_t cols) {
        worksheet_freeze_panes(sheet_, 1, 0);
        // `rows` is the row index of the last data row, 0 when there is only the header. The test
        // of `cols` also keeps cols - 1 from wrapping, as the type is unsigned.
        if (rows > 0 && cols > 0) worksheet_autofilter(sheet_, 0, 0, rows, cols - 1);
    }
    bool ok() const { return ok_; }

  private:
    lxw_worksheet* sheet_;
    bool ok_ = true;
};

// Works for any column type with a `header`; valueOf gives the Cell of a column and a row, kindOf
// the column's kind.
template <typename Column, typename Row>
void writeTable(Sheet& sheet, const Formats& f, const std::vector<Column>& columns,
                const std::vector<Row>& rows, auto valueOf, auto kindOf) {
    // A first pass measures the text columns. Their values are computed again when written, so a
    // column's function must give the same result both times.
    std::vector<qsizetype> longest(columns.size(), 0);
    for (const Row& row : rows)
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (kindOf(columns[c]) == ColumnKind::Text)
                longest[c] = std::max(longest[c], valueOf(columns[c], row).text.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        sheet.width(col, widthFor(columns[c].header, longest[c]));
        sheet.text(0, col, columns[c].header, f.header);
    }
    // Row 0 is the header. In constant memory mode a row is flushed once a later one begins, so
    // the cells must be written row by row, downwards.
    lxw_row_t r = 1;
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            const Cell cell = valueOf(columns[c], row);
            const ColumnKind kind = kindOf(columns[c]);
            if (kind == ColumnKind::Text)
                sheet.text(r, col, cell.text);
            else if (cell.number)
                sheet.number(r, col, rounded(*cell.number, kind), formatOf(f, kind));
        }
        ++r;
    }
    // With 30 rows r ends at 31, and the last data row is 30.
    sheet.finish(r - 1, static_cast<lxw_col_t>(columns.size()));
}

}  // namespace

bool writeWorkbook(const QString& path, const ReportTables& p) {
    const Analysis& a = *p.analysis;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    options.use_zip64 = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* book = workbook_new_opt(name.constData(), &options);
    if (!book) return false;
    const Formats f = formatsOf(book);
    Sheet students(book, "Öğrenciler"), items(book, "Sorular"), classes(book, "Sınıflar");
    if (!students || !items || !classes) {
        // The book is freed by closing it, so this path needs the call too.
        workbook_close(book);
        return false;
    }

    // Pointers into the analysis, in the order of p.order, save copying the results.
    std::vector<const StudentResult*> ordered;
    ordered.reserve(p.order.size());
    for (int k : p.order) ordered.push_back(&a.students[static_cast<std::size_t>(k)]);
    writeTable(
        students, f, p.students, ordered,
        [](const StudentColumn& c, const StudentResult* s) { return c.value(*s); },
        [](const StudentColumn& c) { return c.kind; });

    // One row for each group and question, group after group: 2 groups with 40 questions give 80
    // rows.
    std::vector<std::pair<const GroupResult*, std::size_t>> questions;
    for (const GroupResult& g : a.groups)
        for (std::size_t i = 0; i < a.questions.size(); ++i) questions.emplace_back(&g, i);
    writeTable(
        items, f, p.items, questions,
        [](const ItemColumn& c, const std::pair<const GroupResult*, std::size_t>& q) {
            return c.value(*q.first, q.second);
        },
        [](const ItemColumn& c) { return c.kind; });

    // A copy, so that the figures of the whole can follow the classes as the last row.
    std::vector<ClassFigures> rows = p.classes;
    rows.push_back(p.whole);
    writeTable(
        classes, f, p.classColumns, rows,
        [](const ClassColumn& c, const ClassFigures& figures) { return c.value(figures); },
        [](const ClassColumn& c) { return c.kind; });

    const bool written = students.ok() && items.ok() && classes.ok();
    // The flag belongs to this thread and would slow down nothing but change its later
    // default-level streams too, so it is cleared right after closing.
    packingWorkbook = true;
    const lxw_error closed = workbook_close(book);
    packingWorkbook = false;
    return closed == LXW_NO_ERROR && written;
}

}  // namespace varnel::report
