/*
 * Holds one form document and keeps the parsed definition, the findings and the overlap flags in
 * step with it. An editing method copies doc_, changes the copy's lines and passes it to apply,
 * which pushes a DocumentEdit; undo and redo both end in restore, which puts the document in
 * place, runs update and emits changed. reset swaps in another document without an undo step.
 * Window numbers start at 1, and 0 means no window or the form as a whole. update must run before
 * the signals, because their listeners read the derived state.
 */
#include "dizgen/designer.h"

#include <QRegularExpression>
#include <QUndoCommand>

#include "formdef/form_checks.h"

namespace varnel::dizgen {

// One edit: the whole document before and after it. Forms are a few hundred short lines, so a
// copy is cheaper to reason about than the inverse of every kind of edit.
class DocumentEdit : public QUndoCommand {
  public:
    DocumentEdit(Designer& designer, FormDocument before, FormDocument after, int selectedBefore,
                 int selectedAfter, const QString& what, int merge, int mergeWindow)
        : QUndoCommand(what),
          designer_(designer),
          before_(std::move(before)),
          after_(std::move(after)),
          selectedBefore_(selectedBefore),
          selectedAfter_(selectedAfter),
          merge_(merge),
          mergeWindow_(mergeWindow) {}

    void undo() override { designer_.restore(before_, selectedBefore_); }
    void redo() override { designer_.restore(after_, selectedAfter_); }
    // QUndoStack does not try to merge commands whose id is -1, so a zero key keeps the edit a
    // step of its own.
    int id() const override { return merge_ == 0 ? -1 : merge_; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const DocumentEdit*>(other);
        if (next->mergeWindow_ != mergeWindow_) return false;
        after_ = next->after_;
        selectedAfter_ = next->selectedAfter_;
        return true;
    }

  private:
    Designer& designer_;
    FormDocument before_;
    FormDocument after_;
    int selectedBefore_;
    int selectedAfter_;
    int merge_;
    int mergeWindow_;
};

namespace {

// The window a reader's text names ("3 nolu pencere ..."), or 0.
int windowNamed(const QString& text) {
    static const QRegularExpression named(QStringLiteral("^(\\d+) nolu pencere"));
    const QRegularExpressionMatch m = named.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Where a window of a side goes: after the last window read from that side.
int sideEnd(const FormDefinition& form, Side side) {
    // With 5 windows and FirstBackWindow 4, a front window goes in at 4, ahead of the back ones,
    // and a back window goes in at 6.
    const int count = static_cast<int>(form.windows.size());
    if (side == Side::Back || form.FirstBackWindow == 0) return count + 1;
    return form.FirstBackWindow;
}

}  // namespace

Designer::Designer(QObject* parent) : QObject(parent) {
    update();
}

void Designer::reset(const FormDocument& doc, const QString& path) {
    undo_.clear();
    path_ = path;
    doc_ = doc;
    selected_ = 0;
    update();
    Q_EMIT changed();
    Q_EMIT selectionChanged(selected_);
}

bool Designer::save(const QString& path, QString* error) {
    const QString target = path.isEmpty() ? path_ : path;
    if (!doc_.save(target, error)) return false;
    // Set only once the file is written, and before setClean, whose cleanChanged signal makes
    // listeners read the path.
    path_ = target;
    undo_.setClean();
    Q_EMIT changed();
    return true;
}

bool Designer::refused() const {
    return std::any_of(findings_.begin(), findings_.end(),
                       [](const Finding& f) { return f.refusal; });
}

void Designer::setReaderLimits(const ReaderLimits& limits) {
    reader_ = limits;
    update();
    Q_EMIT changed();
}

std::optional<WindowFields> Designer::fields(int i) const {
    if (i < 1 || i > windowCount()) return std::nullopt;
    return editableWindow(doc_.windowLine(i));
}

Side Designer::side(int i) const {
    return readFromBack(form_, i) ? Side::Back : Side::Front;
}

int Designer::gridLines() const {
    return std::max(1, form_.ReadingLineCount);
}

int Designer::gridPositions() const {
    return form_.ColumnCount > 0 ? form_.ColumnCount : 48;
}

void Designer::select(int i) {
    if (i < 0 || i > windowCount()) i = 0;
    if (i == selected_) return;
    selected_ = i;
    Q_EMIT selectionChanged(i);
}

int Designer::addWindow(const WindowFields& f) {
    FormDocument after = doc_;
    const int at = sideEnd(form_, f.back ? Side::Back : Side::Front);
    after.insertWindowLine(at, writeWindowLine(f));
    apply(after, at, QStringLiteral("Pencere ekle"), 0, 0);
    return at;
}

void Designer::setWindow(int i, const WindowFields& f, int merge) {
    const std::optional<WindowFields> old = fields(i);
    if (!old || *old == f) return;
    FormDocument after = doc_;
    after.setWindowLine(i, writeWindowLine(f, doc_.windowLine(i)));
    int at = i;
    if (old->back != f.back) {
        // Out of its side, then in at the border of the two sides.
        const QString line = after.windowLine(i);
        // The border is read again after the removal because the numbers have shifted. Of 5
        // windows with the first back one at 4, window 2 sent to the back goes in at 3, and window
        // 5 brought to the front goes in at 4.
        after.removeWindowLine(i);
        const FormDefinition rest = after.definition();
        at = rest.FirstBackWindow > 0 ? rest.FirstBackWindow : after.windowCount() + 1;
        after.insertWindowLine(at, line);
        merge = 0;
    }
    apply(after, at, QStringLiteral("Pencereyi değiştir"), merge, i);
}

void Designer::setWindowText(int i, const QString& line) {
    if (i < 1 || i > windowCount() || line.isEmpty() || line == doc_.windowLine(i)) return;
    FormDocument after = doc_;
    after.setWindowLine(i, line);
    apply(after, i, QStringLiteral("Satırı değiştir"), 0, 0);
}

void Designer::removeWindow(int i) {
    if (i < 1 || i > windowCount()) return;
    FormDocument after = doc_;
    after.removeWindowLine(i);
    // Selects the window that slides into the freed place: removing 3 of 3 selects 2, and removing
    // the only window selects 0.
    apply(after, std::min(i, after.windowCount()), QStringLiteral("Pencereyi sil"), 0, 0);
}

void Designer::setHeader(const HeaderFields& h) {
    if (h == header()) return;
    FormDocument after = doc_;
    after.header.text = writeHeaderLine(h, doc_.header.text);
    apply(after, selected_, QStringLiteral("Form bilgilerini değiştir"), 0, 0);
}

void Designer::apply(const FormDocument& after, int selectedAfter, const QString& what, int merge,
                     int mergeWindow) {
    // push runs redo at once, so doc_ and selected_ change through restore during this call; the
    // command has copied their old values by then.
    undo_.push(
        new DocumentEdit(*this, doc_, after, selected_, selectedAfter, what, merge, mergeWindow));
}

void Designer::restore(const FormDocument& doc, int selected) {
    doc_ = doc;
    update();
    const int was = selected_;
    selected_ = std::clamp(selected, 0, windowCount());
    Q_EMIT changed();
    if (selected_ != was) Q_EMIT selectionChanged(selected_);
}

void Designer::update() {
    form_ = doc_.definition();
    findings_.clear();
    // One slot more than there are windows, so that window numbers index the flags directly.
    overlapping_.assign(std::size_t(windowCount()) + 1, false);
    const std::vector<FormCheck> checks = formChecks(form_);
    // The reader's refusals take the place of those from formChecks instead of adding to them; the
    // warnings of formChecks are listed in both cases.
    if (reader_.refusals) {
        for (const QString& text : reader_.refusals(form_))
            findings_.push_back({true, windowNamed(text), 0, text});
    } else {
        for (const FormCheck& c : checks)
            if (c.severity == FormCheck::Severity::Refusal)
                findings_.push_back({true, c.window, c.other, c.text});
    }
    if (reader_.others)
        for (const ReaderLimit& l : reader_.others(form_))
            findings_.push_back({false, windowNamed(l.text), 0,
                                 QStringLiteral("%1 okuyucuda okunmaz: %2").arg(l.reader, l.text)});
    for (const FormCheck& c : checks) {
        if (c.severity == FormCheck::Severity::Refusal) continue;
        findings_.push_back({false, c.window, c.other, c.text});
        if (c.kind == FormCheck::Kind::Overlap) {
            overlapping_.at(std::size_t(c.window)) = true;
            overlapping_.at(std::size_t(c.other)) = true;
        }
    }
}

}  // namespace varnel::dizgen
