/*
 * Paints one side of a form as a grid of cells and turns mouse and keyboard input into changes on
 * the shared Designer. A mouse gesture lives only in the drag members as a CellSpan until the
 * button is released; then, like a key press at once, it reaches the Designer through addWindow or
 * setWindow. The changed signal leads back to layOut and a repaint, so the picture follows the
 * model. Window numbers start at 1, with 0 for none. In cell points and spans x counts lines
 * downwards and y positions across, while pixel points keep Qt's meaning.
 */
#include "dizgen/form_grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "dizgen/code_meanings.h"
#include "formdef/form_checks.h"

namespace varnel::dizgen {
namespace {

// Bounds the widget's size and the painting loops, whatever coordinates a form carries.
constexpr int kMaxExtent = 999;

// Both line bounds come before both position bounds, so the four numbers are not two corner
// points.
CellSpan spanOf(const WindowDef& w) {
    return {w.x1, w.x2, w.y1, w.y2};
}

// A window that starts below 1 or ends before it starts has no rectangle. Extents, hit tests and
// painting skip it, yet it still counts in the numbering. There is no upper limit here; the
// extents apply kMaxExtent.
bool drawable(const WindowDef& w) {
    return w.x1 >= 1 && w.x2 >= w.x1 && w.y1 >= 1 && w.y2 >= w.y1;
}

// A tilde in Cozx decides the colour before the kind is looked at.
QColor fillFor(const WindowDef& w) {
    if (w.Cozx.contains(u'~')) return {230, 215, 245};
    switch (w.kind().unicode()) {
        case u'E':
            return {255, 230, 160};
        case u'D':
        case u'R':
            return {222, 222, 236};
        case u'B':
            return {200, 235, 200};
        default:
            return {200, 225, 250};
    }
}

// The letters a new window of C positions offers: A, B, C... as on an answer sheet.
QString lettersFor(int count) {
    // Up to 26 positions take Latin letters, so 5 gives ABCDE. From 27 on the letters come from
    // letterList() instead, and a window of 40 positions still asks for no more than 29.
    static const QString latin = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return count <= latin.size() ? latin.left(count) : letterList().left(std::min(count, 29));
}

}  // namespace

FormGrid::FormGrid(Designer& designer, QWidget* parent) : QWidget(parent), designer_(designer) {
    setObjectName(QStringLiteral("FormGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Form ızgarası"));
    // A change can push windows past the old extent, so the size is worked out again before the
    // repaint. A new selection alters only the drawing and needs no layout.
    connect(&designer_, &Designer::changed, this, [this] {
        layOut();
        update();
    });
    connect(&designer_, &Designer::selectionChanged, this, [this] { update(); });
    layOut();
}

void FormGrid::setSide(Side side) {
    if (side == side_) return;
    side_ = side;
    // The pending span belongs to the side being left; kept, it would be committed on the new side
    // at release.
    drag_ = Drag::None;
    update();
}

// Derives all pixel measures from the font: a font height of 16 gives cells of 20, and a cell is
// never under 14. The 0.8 factor must match the one in paintEvent, or the numbers there outgrow
// the margins reserved here.
void FormGrid::layOut() {
    const QFontMetrics fm(font());
    cell_ = std::max(14, fm.height() + 4);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.8);
    const QFontMetrics sm(small);
    left_ = sm.horizontalAdvance(QStringLiteral("0000")) + 6;
    top_ = sm.height() + 6;
    updateGeometry();
    resize(sizeHint());
}

int FormGrid::extentLines() const {
    int lines = designer_.gridLines();
    for (const WindowDef& w : designer_.form().windows)
        if (drawable(w)) lines = std::max(lines, w.x2);
    return std::min(lines, kMaxExtent);
}

int FormGrid::extentPositions() const {
    int positions = designer_.gridPositions();
    for (const WindowDef& w : designer_.form().windows)
        if (drawable(w)) positions = std::max(positions, w.y2);
    return std::min(positions, kMaxExtent);
}

QSize FormGrid::sizeHint() const {
    return {left_ + extentPositions() * cell_ + 2, top_ + extentLines() * cell_ + 2};
}

QRect FormGrid::spanRect(const CellSpan& s) const {
    return {left_ + (s.y1 - 1) * cell_, top_ + (s.x1 - 1) * cell_, (s.y2 - s.y1 + 1) * cell_,
            (s.x2 - s.x1 + 1) * cell_};
}

QPoint FormGrid::cellCenter(int line, int position) const {
    return {left_ + (position - 1) * cell_ + cell_ / 2, top_ + (line - 1) * cell_ + cell_ / 2};
}

std::optional<QPoint> FormGrid::cellAt(QPoint p) const {
    // The margins must be ruled out before dividing, because integer division rounds towards zero:
    // 5 pixels left of the grid would give -5 / 16 + 1 = 1, the first position.
    if (p.x() < left_ || p.y() < top_) return std::nullopt;
    const int line = (p.y() - top_) / cell_ + 1;
    const int position = (p.x() - left_) / cell_ + 1;
    if (line > extentLines() || position > extentPositions()) return std::nullopt;
    return QPoint(line, position);
}

int FormGrid::windowAt(QPoint cell) const {
    const FormDefinition& form = designer_.form();
    // Painting goes up through the numbers, so searching down from the highest finds the window
    // that lies on top where several overlap.
    for (int i = static_cast<int>(form.windows.size()); i >= 1; --i) {
        const WindowDef& w = form.window(i);
        if (designer_.side(i) != side_ || !drawable(w)) continue;
        if (cell.x() >= w.x1 && cell.x() <= w.x2 && cell.y() >= w.y1 && cell.y() <= w.y2) return i;
    }
    return 0;
}

// Takes a pixel point and accepts it within reach of the bottom right corner on every side,
// outside the window as well: 5 pixels for a cell of 16. The side is not tested, so the caller
// must do that first.
bool FormGrid::onHandle(int window, QPoint point) const {
    if (window < 1 || window > static_cast<int>(designer_.form().windows.size())) return false;
    const QRect r = spanRect(spanOf(designer_.form().window(window)));
    const int reach = std::max(4, cell_ / 3);
    return std::abs(point.x() - r.right()) <= reach && std::abs(point.y() - r.bottom()) <= reach;
}

// Brings a span inside the form's grid by shifting it whole, so a moved window keeps its size
// unless it is larger than the grid. With a limit of 48, 45 to 50 becomes 43 to 48, and -1 to 2
// becomes 1 to 4.
CellSpan FormGrid::clamp(CellSpan s) const {
    const int lines = designer_.gridLines();
    const int positions = designer_.gridPositions();
    auto fit = [](int& a, int& b, int limit) {
        // Cutting must come first: once the length fits, a shift at one edge cannot push the span
        // over the other.
        if (b - a + 1 > limit) b = a + limit - 1;  // larger than the grid: cut to its size
        if (a < 1) {
            b += 1 - a;
            a = 1;
        }
        if (b > limit) {
            a -= b - limit;
            b = limit;
        }
    };
    fit(s.x1, s.x2, lines);
    fit(s.y1, s.y2, positions);
    return s;
}

void FormGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int lines = extentLines();
    const int positions = extentPositions();
    const int formLines = designer_.gridLines();
    const int formPositions = designer_.gridPositions();
    const QRect cells(left_, top_, positions * cell_, lines * cell_);
    // The whole extent is laid down in grey and the form's own grid in white over it, so cells
    // beyond the form stay visible as such.
    p.fillRect(cells, QColor(236, 236, 236));  // outside the form
    p.fillRect(QRect(left_, top_, std::min(positions, formPositions) * cell_,
                     std::min(lines, formLines) * cell_),
               Qt::white);

    // One more line than there are cells, to close the last one; every fifth is darker for
    // counting.
    for (int x = 0; x <= lines; ++x) {
        p.setPen(x % 5 == 0 ? QColor(180, 180, 180) : QColor(225, 225, 225));
        p.drawLine(left_, top_ + x * cell_, left_ + positions * cell_, top_ + x * cell_);
    }
    for (int y = 0; y <= positions; ++y) {
        p.setPen(y % 5 == 0 ? QColor(180, 180, 180) : QColor(225, 225, 225));
        p.drawLine(left_ + y * cell_, top_, left_ + y * cell_, top_ + lines * cell_);
    }

    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.8);
    p.setFont(small);
    const QFontMetrics sm(small);
    p.setPen(palette().color(QPalette::WindowText));
    // When two digits do not fit in a cell, only position 1 and the multiples of five are
    // numbered.
    const bool everyPosition = sm.horizontalAdvance(QStringLiteral("00")) + 2 <= cell_;
    for (int x = 1; x <= lines; ++x)
        p.drawText(QRect(0, top_ + (x - 1) * cell_, left_ - 4, cell_),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(x));
    for (int y = 1; y <= positions; ++y)
        if (everyPosition || y % 5 == 0 || y == 1)
            p.drawText(QRect(left_ + (y - 1) * cell_ - cell_, 0, 3 * cell_, top_ - 2),
                       Qt::AlignHCenter | Qt::AlignBottom, QString::number(y));

    const FormDefinition& form = designer_.form();
    const std::vector<bool>& overlapping = designer_.overlapping();
    for (int i = 1; i <= static_cast<int>(form.windows.size()); ++i) {
        const WindowDef& w = form.window(i);
        if (designer_.side(i) != side_ || !drawable(w)) continue;
        // During a move or resize the window stays where it was in a lighter fill, since the model
        // is unchanged until release.
        const bool dragged =
            i == designer_.selected() && (drag_ == Drag::Move || drag_ == Drag::Resize);
        const QRect r = spanRect(spanOf(w));
        // Indexed by the window number itself, so the vector must reach one entry beyond the
        // window count.
        const bool red = overlapping.at(std::size_t(i));
        const QColor fill = red ? QColor(255, 190, 190) : fillFor(w);
        const QColor edge = red ? QColor(200, 0, 0) : fill.darker(170);
        p.fillRect(r, dragged ? fill.lighter(110) : fill);
        // The cells that hold a bubble, one dot each.
        p.setPen(Qt::NoPen);
        p.setBrush(edge.lighter(130));
        // Araligi is the step between dots; the lower bound of 1 keeps the remainders below from
        // dividing by zero.
        const int A = std::max(1, w.Araligi);
        const int dot = std::max(2, cell_ / 5);
        for (int x = w.x1; x <= w.x2 && x <= kMaxExtent; ++x) {
            if (w.Layout == u"D" && (x - w.x1) % A != 0) continue;
            for (int y = w.y1; y <= w.y2 && y <= kMaxExtent; ++y) {
                if (w.Layout != u"D" && (y - w.y1) % A != 0) continue;
                p.drawEllipse(cellCenter(x, y), dot, dot);
            }
        }
        p.setBrush(Qt::NoBrush);
        QPen pen(edge, 1);
        if (!designer_.fields(i)) pen.setStyle(Qt::DashLine);  // kept as it stands
        p.setPen(pen);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const QString name = w.FieldName.trimmed();
        const QString label = QStringLiteral("%1 %2 · %3")
                                  .arg(i)
                                  .arg(name.isEmpty() ? QStringLiteral("(adsız)") : name)
                                  .arg(w.FieldCode.left(1));
        QString text = sm.elidedText(label, Qt::ElideRight, r.width() - 4);
        if (text.size() < 4) text = QString::number(i);  // a narrow window shows its number
        const QRect textRect(r.left() + 2, r.top() + 1, sm.horizontalAdvance(text) + 2,
                             std::min(r.height() - 2, sm.height()));
        p.fillRect(textRect, QColor(255, 255, 255, 200));
        p.setPen(red ? QColor(160, 0, 0) : QColor(20, 20, 20));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    // The window in hand, and what a drag makes of it.
    const int sel = designer_.selected();
    if (sel >= 1 && sel <= static_cast<int>(form.windows.size()) && designer_.side(sel) == side_ &&
        drawable(form.window(sel))) {
        // Drawn after the loop, so that no later window covers the frame or the corner handle.
        const QRect r = spanRect(spanOf(form.window(sel)));
        p.setPen(QPen(QColor(0, 80, 200), 3));
        p.drawRect(r.adjusted(1, 1, -2, -2));
        const int h = std::max(6, cell_ / 2);
        p.fillRect(QRect(r.right() - h + 1, r.bottom() - h + 1, h, h), QColor(0, 80, 200));
    }
    if (drag_ != Drag::None) {
        p.setPen(QPen(QColor(0, 80, 200), 2, Qt::DashLine));
        p.drawRect(spanRect(dragSpan_).adjusted(1, 1, -2, -2));
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void FormGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const std::optional<QPoint> cell = cellAt(pos);
    const int sel = designer_.selected();
    // The handle is tried before the cell, because its reach extends into neighbouring cells and
    // past the grid's edge, where cell is empty. It answers only for the window already selected,
    // and only if the Designer gives fields for it.
    if (sel >= 1 && designer_.side(sel) == side_ && designer_.fields(sel) && onHandle(sel, pos)) {
        drag_ = Drag::Resize;
        dragFrom_ = dragSpan_ = spanOf(designer_.form().window(sel));
        pressCell_ = QPoint(dragFrom_.x2, dragFrom_.y2);
        return;
    }
    if (!cell) return;
    pressCell_ = *cell;
    if (const int w = windowAt(*cell)) {
        // Selecting comes before the check for fields, so a window without them can be picked but
        // not dragged.
        designer_.select(w);
        if (!designer_.fields(w)) return;
        drag_ = Drag::Move;
        dragFrom_ = dragSpan_ = spanOf(designer_.form().window(w));
        return;
    }
    // Pressing a free cell always clears the selection, but drawing starts only inside the form's
    // grid, not on the grey cells.
    designer_.select(0);
    if (cell->x() > designer_.gridLines() || cell->y() > designer_.gridPositions()) return;
    drag_ = Drag::Draw;
    // The span starts as one cell, so a click without any movement adds a window of one cell on
    // release.
    dragFrom_ = dragSpan_ = {cell->x(), cell->x(), cell->y(), cell->y()};
    update();
}

void FormGrid::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::None) return;
    // Past the cells the drag holds to the nearest cell: nothing goes beyond the grid.
    const QPoint pos = event->position().toPoint();
    const int line = std::clamp((pos.y() - top_) / cell_ + 1, 1, designer_.gridLines());
    const int position = std::clamp((pos.x() - left_) / cell_ + 1, 1, designer_.gridPositions());
    const int dl = line - pressCell_.x();
    const int dp = position - pressCell_.y();
    // Each move starts again from the span at the press, so differences never add up and returning
    // to the starting cell restores the old place.
    CellSpan s = dragFrom_;
    switch (drag_) {
        case Drag::Draw:
            // Ordering the two corners lets a window be drawn in any direction, upwards and
            // leftwards too.
            s = {std::min(pressCell_.x(), line), std::max(pressCell_.x(), line),
                 std::min(pressCell_.y(), position), std::max(pressCell_.y(), position)};
            break;
        case Drag::Move:
            s = {s.x1 + dl, s.x2 + dl, s.y1 + dp, s.y2 + dp};
            break;
        case Drag::Resize:
            // The first cell stays fixed and the size never falls below one line by one position.
            s.x2 = std::max(s.x1, s.x2 + dl);
            s.y2 = std::max(s.y1, s.y2 + dp);
            break;
        case Drag::None:
            break;
    }
    dragSpan_ = clamp(s);
    update();
}

void FormGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || drag_ == Drag::None) return;
    // commit reads drag_ to tell a new window from a changed one, so the state may be reset only
    // afterwards.
    commit(dragSpan_);
    drag_ = Drag::None;
    update();
}

void FormGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const std::optional<QPoint> cell = cellAt(event->position().toPoint());
    // Qt delivers an ordinary press before the double click, so the window under the pointer is
    // already selected when the signal goes out.
    if (cell && windowAt(*cell)) Q_EMIT propertiesWanted();
}

// A drawn span becomes a new window with starting values: 10 lines by 4 positions gets layout D
// and the ten digits, 5 lines by 4 positions gets layout Y and ABCD. Any other drag rewrites the
// bounds of the selected window.
void FormGrid::commit(const CellSpan& span) {
    if (drag_ == Drag::Draw) {
        WindowFields f;
        f.back = side_ == Side::Back;
        f.x1 = span.x1;
        f.x2 = span.x2;
        f.y1 = span.y1;
        f.y2 = span.y2;
        const int lines = span.x2 - span.x1 + 1;
        const int positions = span.y2 - span.y1 + 1;
        // Ten lines are a column of digits; anything else a row of choices per line.
        if (lines == 10) {
            f.Layout = QStringLiteral("D");
            f.Cozx = QStringLiteral("0123456789");
        } else {
            f.Layout = QStringLiteral("Y");
            f.Cozx = lettersFor(positions);
        }
        f.FieldCode = QStringLiteral("T0");
        f.FieldName = QStringLiteral("Yeni alan");
        designer_.addWindow(f);
        return;
    }
    const int sel = designer_.selected();
    std::optional<WindowFields> f = designer_.fields(sel);
    // An unchanged span ends here, so a plain click on a window is not an edit.
    if (!f || span == CellSpan{f->x1, f->x2, f->y1, f->y2}) return;
    f->x1 = span.x1;
    f->x2 = span.x2;
    f->y1 = span.y1;
    f->y2 = span.y2;
    designer_.setWindow(sel, *f);
}

// The keyboard's counterpart to a drag: each key press goes to the Designer at once, without
// passing through dragSpan_.
void FormGrid::moveSelected(int dLines, int dPositions, bool resize) {
    const int sel = designer_.selected();
    std::optional<WindowFields> f = designer_.fields(sel);
    if (!f || designer_.side(sel) != side_) return;
    CellSpan s{f->x1, f->x2, f->y1, f->y2};
    if (resize) {
        s.x2 = std::max(s.x1, s.x2 + dLines);
        s.y2 = std::max(s.y1, s.y2 + dPositions);
        // Growth stops at the grid's edge instead of going through clamp, which would shift the
        // start. A window that begins beyond the grid keeps one line: with 40 grid lines and x1 at
        // 45, x2 becomes 45.
        s.x2 = std::min(s.x2, std::max(s.x1, designer_.gridLines()));
        s.y2 = std::min(s.y2, std::max(s.y1, designer_.gridPositions()));
    } else {
        s = clamp({s.x1 + dLines, s.x2 + dLines, s.y1 + dPositions, s.y2 + dPositions});
    }
    if (s == CellSpan{f->x1, f->x2, f->y1, f->y2}) return;  // at the grid's edge
    f->x1 = s.x1;
    f->x2 = s.x2;
    f->y1 = s.y1;
    f->y2 = s.y2;
    designer_.setWindow(sel, *f, resize ? 2 : 1);
}

void FormGrid::selectNext(bool forward) {
    std::vector<int> here;
    for (int i = 1; i <= designer_.windowCount(); ++i)
        if (designer_.side(i) == side_) here.push_back(i);
    if (here.empty()) return;
    const auto at = std::find(here.begin(), here.end(), designer_.selected());
    // With nothing selected, or a window of the other side, the walk begins at the first or last
    // window of this side.
    if (at == here.end()) {
        designer_.select(forward ? here.front() : here.back());
        return;
    }
    const auto index = at - here.begin();
    const auto n = static_cast<std::ptrdiff_t>(here.size());
    // Adding n - 1 steps back without going negative: of three windows, index 0 going back gives
    // (0 + 2) % 3 = 2, the last.
    designer_.select(here[std::size_t((index + (forward ? 1 : n - 1)) % n)]);
}

void FormGrid::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
        case Qt::Key_Left:
            moveSelected(0, -1, shift);
            return;
        case Qt::Key_Right:
            moveSelected(0, 1, shift);
            return;
        case Qt::Key_Up:
            moveSelected(-1, 0, shift);
            return;
        case Qt::Key_Down:
            moveSelected(1, 0, shift);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (designer_.selected()) Q_EMIT propertiesWanted();
            return;
        case Qt::Key_Escape:
            // Escape during a drag discards the span and keeps the selection; the later release
            // finds no drag and commits nothing. Without a drag it clears the selection.
            if (drag_ != Drag::None) {
                drag_ = Drag::None;
                update();
            } else {
                designer_.select(0);
            }
            return;
        default:
            // Other keys go to the base class, which lets them travel on to the parent widget.
            QWidget::keyPressEvent(event);
    }
}

// Qt calls this for Tab and Shift+Tab. Returning true reports the key as handled, so it walks
// through the windows and focus stays on the grid.
bool FormGrid::focusNextPrevChild(bool next) {
    selectNext(next);
    return true;
}

bool FormGrid::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    // The codes of the window under the pointer, in words.
    const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
    const std::optional<QPoint> cell = cellAt(pos);
    const int i = cell ? windowAt(*cell) : 0;
    if (i == 0) {
        QToolTip::hideText();
        return true;
    }
    const WindowDef& w = designer_.form().window(i);
    QString layout = w.Layout;
    // A layout letter missing from the list is shown alone, without a title.
    for (const Meaning& m : layoutMeanings())
        if (QString(m.letter) == w.Layout) layout += u" — "_qs + m.title;
    const Meaning kind = kindMeaning(w.kind());
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       QStringLiteral("%1 nolu pencere: %2\nSatır %3–%4, pozisyon %5–%6\nDüzen: "
                                      "%7\nAlan türü: %8 — %9")
                           .arg(i)
                           .arg(w.FieldName.trimmed())
                           .arg(w.x1)
                           .arg(w.x2)
                           .arg(w.y1)
                           .arg(w.y2)
                           .arg(layout, w.FieldCode.left(1), kind.title),
                       this);
    return true;
}

void FormGrid::changeEvent(QEvent* event) {
    // All cell and margin sizes come from the font, so they must be measured again when it
    // changes.
    if (event->type() == QEvent::FontChange) layOut();
    QWidget::changeEvent(event);
}

}  // namespace varnel::dizgen
