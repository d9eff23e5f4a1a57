/*
 * Fills a seven-column read-only table from the designer and keeps its selected row and the
 * designer's selection in step. The designer's signals lead to refresh(), which rebuilds the
 * cells, or to showSelection(), which moves the highlight; a row picked by the user goes back
 * through select(). Both methods raise updating_ while they touch the table, so that their own
 * selection changes are not sent back as the user's. Rows count from 0 and windows from 1.
 */
#include "dizgen/window_table.h"

#include <QHeaderView>

#include "dizgen/code_meanings.h"

namespace varnel::dizgen {

WindowTable::WindowTable(Designer& designer, QWidget* parent)
    : QTableWidget(parent), designer_(designer) {
    setObjectName(QStringLiteral("WindowTable"));
    setColumnCount(7);
    setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("Alan adı"),
                               QStringLiteral("Tür"), QStringLiteral("Yüz"),
                               QStringLiteral("Satır"), QStringLiteral("Pozisyon"),
                               QStringLiteral("Veri sütunları")});
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    connect(&designer_, &Designer::changed, this, &WindowTable::refresh);
    connect(&designer_, &Designer::selectionChanged, this, &WindowTable::showSelection);
    // An emptied selection is ignored, so the designer keeps its window when the table loses its
    // highlight.
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        if (updating_) return;
        const QList<QTableWidgetItem*> items = selectedItems();
        if (!items.isEmpty()) designer_.select(items.front()->row() + 1);
    });
    refresh();
}

void WindowTable::setPlaces(const std::vector<FieldPlace>& places) {
    places_ = places;
    refresh();
}

void WindowTable::refresh() {
    updating_ = true;
    const FormDefinition& form = designer_.form();
    const int count = designer_.windowCount();
    setRowCount(count);
    for (int i = 1; i <= count; ++i) {
        // A window past the parsed list has only its raw line; form.window(i) would throw for it.
        const bool read = i <= static_cast<int>(form.windows.size());
        const std::optional<WindowFields> f = designer_.fields(i);
        QStringList cells{QString::number(i)};
        if (read && f) {
            const WindowDef& w = form.window(i);
            const QString name = w.FieldName.trimmed();
            // The code letter is shown in its own case, while kind() upper-cases it: "b" stands
            // beside the title for B.
            cells << (name.isEmpty() ? QStringLiteral("(adsız)") : name)
                  << QStringLiteral("%1 — %2").arg(w.FieldCode.left(1), kindMeaning(w.kind()).title)
                  << (designer_.side(i) == Side::Back ? QStringLiteral("arka")
                                                      : QStringLiteral("ön"))
                  << QStringLiteral("%1–%2").arg(w.x1).arg(w.x2)
                  << QStringLiteral("%1–%2").arg(w.y1).arg(w.y2);
            // places_ may be shorter than the window list. A place whose last column lies before
            // its first leaves the cell blank.
            const FieldPlace p = i - 1 < static_cast<int>(places_.size())
                                     ? places_[std::size_t(i - 1)]
                                     : FieldPlace{};
            cells << (p.first <= p.last ? QStringLiteral("%1–%2").arg(p.first).arg(p.last)
                                        : QString());
        } else {
            // The empty strings bring the row to seven cells, so every old item in it is replaced.
            cells << QStringLiteral("olduğu gibi: %1").arg(designer_.document().windowLine(i))
                  << QString() << QString() << QString() << QString() << QString();
        }
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (!read || !f) item->setForeground(QColor(120, 120, 120));
            setItem(i - 1, c, item);
        }
    }
    resizeColumnsToContents();
    updating_ = false;
    // Called after the flag is lowered, because showSelection() raises and lowers it itself.
    showSelection();
}

void WindowTable::showSelection() {
    updating_ = true;
    const int sel = designer_.selected();
    if (sel >= 1 && sel <= rowCount()) {
        selectRow(sel - 1);
        scrollToItem(item(sel - 1, 0));
    } else {
        clearSelection();
    }
    updating_ = false;
}

}  // namespace varnel::dizgen
