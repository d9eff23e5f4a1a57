#pragma once
// The grid's model of "okuma": one row a record in record order, one column a field. It keeps
// only the records' row ids and reads the rows that are shown, a page at a time, so that a
// batch of a hundred thousand sheets costs the grid neither a rereading of the table at each
// sheet nor the whole table in memory. New records are added with fetchNewRows; reload reads
// the ids again after a record was deleted.

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <list>
#include <optional>
#include <vector>

namespace varnel {

class ResultsGridModel final : public QAbstractTableModel {
  public:
    // A model of `table` on the open connection `db`, its records read at once.
    ResultsGridModel(QSqlDatabase db, QString table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The field's value, as the connection gives it, for the display and edit roles.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A caption set for the column, else the field's name.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The column of the field `name`; -1 when the table has none.
    int fieldIndex(const QString& name) const { return int(fields_.indexOf(name)); }

    // Adds the records stored since the last look, at the end; reads nothing else.
    void fetchNewRows();
    // Reads the record ids again, after records went (the shown rows are read anew).
    void reload();

  private:
    using Row = std::vector<QVariant>;
    static constexpr int kPageRows = 32;
    static constexpr std::size_t kPagesKept = 16;

    // The ids after `after` (all of them without it), ascending.
    void readIds(std::optional<qint64> after, std::vector<qint64>& into) const;
    const Row* row(int r) const;
    void forgetPage(int page) const;

    QSqlDatabase db_;
    QString table_;
    QStringList fields_;
    std::vector<qint64> ids_;                   // rowid of each row, ascending
    QHash<int, QHash<int, QVariant>> headers_;  // column, role: value
    // Pages read, the latest first.
    mutable std::list<std::pair<int, std::vector<Row>>> pages_;
};

}  // namespace varnel
