#include "batch/results_grid_model.h"

#include <QSqlRecord>

namespace varnel {

namespace {

QString quoted(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

}  // namespace

ResultsGridModel::ResultsGridModel(QSqlDatabase db, QString table, QObject* parent)
    : QAbstractTableModel(parent), db_(std::move(db)), table_(std::move(table)) {
    const QSqlRecord record = db_.record(table_);
    for (int i = 0; i < record.count(); ++i) fields_.append(record.fieldName(i));
    readIds(std::nullopt, ids_);
}

void ResultsGridModel::readIds(std::optional<qint64> after, std::vector<qint64>& into) const {
    if (fields_.isEmpty()) return;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rowid FROM ") + quoted(table_) +
              (after ? QStringLiteral(" WHERE rowid > ?") : QString()) +
              QStringLiteral(" ORDER BY rowid"));
    if (after) q.addBindValue(*after);
    if (!q.exec()) return;
    while (q.next()) into.push_back(q.value(0).toLongLong());
}

int ResultsGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int ResultsGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

const ResultsGridModel::Row* ResultsGridModel::row(int r) const {
    const int page = r / kPageRows;
    auto found = pages_.begin();
    while (found != pages_.end() && found->first != page) ++found;
    if (found == pages_.end()) {
        const std::size_t first = static_cast<std::size_t>(page) * kPageRows;
        const std::size_t last = std::min(ids_.size(), first + kPageRows) - 1;
        std::vector<Row> rows(last - first + 1);
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        QStringList columns;
        for (const QString& f : fields_) columns.append(quoted(f));
        q.prepare(QStringLiteral("SELECT rowid, ") + columns.join(u',') + QStringLiteral(" FROM ") +
                  quoted(table_) + QStringLiteral(" WHERE rowid BETWEEN ? AND ? ORDER BY rowid"));
        q.addBindValue(ids_[first]);
        q.addBindValue(ids_[last]);
        if (q.exec()) {
            std::size_t at = first;
            while (q.next()) {
                const qint64 id = q.value(0).toLongLong();
                while (at <= last && ids_[at] < id) ++at;
                if (at > last) break;
                if (ids_[at] != id) continue;
                Row& values = rows[at - first];
                values.reserve(fields_.size());
                for (int c = 0; c < fields_.size(); ++c) values.push_back(q.value(c + 1));
            }
        }
        pages_.emplace_front(page, std::move(rows));
        if (pages_.size() > kPagesKept) pages_.pop_back();
        found = pages_.begin();
    } else if (found != pages_.begin()) {
        pages_.splice(pages_.begin(), pages_, found);
        found = pages_.begin();
    }
    const Row& values = found->second[static_cast<std::size_t>(r - page * kPageRows)];
    return values.empty() ? nullptr : &values;
}

QVariant ResultsGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    if (index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Row* values = row(index.row());
    return values ? (*values)[static_cast<std::size_t>(index.column())] : QVariant();
}

QVariant ResultsGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        const QHash<int, QVariant> roles = headers_.value(section);
        QVariant value = roles.value(role);
        if (role == Qt::DisplayRole && !value.isValid()) value = roles.value(Qt::EditRole);
        if (value.isValid()) return value;
        if (role == Qt::DisplayRole && section >= 0 && section < fields_.size())
            return fields_[section];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ResultsGridModel::setHeaderData(int section, Qt::Orientation orientation,
                                     const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return false;
    headers_[section][role] = value;
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags ResultsGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void ResultsGridModel::forgetPage(int page) const {
    pages_.remove_if([page](const auto& p) { return p.first == page; });
}

void ResultsGridModel::fetchNewRows() {
    std::vector<qint64> added;
    readIds(ids_.empty() ? std::nullopt : std::optional<qint64>(ids_.back()), added);
    if (added.empty()) return;
    const int first = rowCount();
    // The last page read may have been short of these rows.
    forgetPage(first / kPageRows);
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    ids_.insert(ids_.end(), added.begin(), added.end());
    endInsertRows();
}

void ResultsGridModel::reload() {
    beginResetModel();
    ids_.clear();
    pages_.clear();
    readIds(std::nullopt, ids_);
    endResetModel();
}

}  // namespace varnel
