#pragma once
// The pages of a folder of scans, in natural name order ("2.png" before "10.png"), a
// multi-page file's pages in their order. The folder is only read: nothing in it is moved,
// changed or deleted. Files that appear while the batch runs are taken once the ones listed
// before are used up; a file is taken once.

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <unordered_set>

#include "image/page_reading.h"

namespace varnel::image {

// "2.png" < "10.png": runs of digits compare by their value, the rest without case.
bool naturalLess(const QString& a, const QString& b);

// A page of a source, or a file that gave none (its reason).
struct SourcePage {
    PageRef ref;
    QString error;  // the file cannot be read: an error sheet with this reason
};

class FolderSource {
  public:
    // `settleMs`: once the files there at the start are taken, a file changed within this many
    // milliseconds may still be being written and waits for a later look.
    explicit FolderSource(QString folder, qint64 settleMs = 1000);

    // The next page, or none while the folder holds no page not taken yet.
    std::optional<SourcePage> next();
    const QString& folder() const { return folder_; }

  private:
    void list();

    QString folder_;
    qint64 settleMs_;
    std::deque<QString> files_;  // listed, not yet opened
    std::unordered_set<QString> taken_;
    QString current_;
    int page_ = 0, pages_ = 0;
    bool listed_ = false;
};

}  // namespace varnel::image
