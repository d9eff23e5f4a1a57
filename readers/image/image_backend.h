#pragma once
// The reader of page images: the sheets of a form printed with "varnel-form --sheet", scanned
// into a folder or fed through a scanner, read from the pages themselves into the same mark
// grid a Sekonic USB reader hands over. A page that cannot be read is an error sheet with its
// reason; the scans are never changed.

#include <memory>
#include <optional>

#include "backend/reader_backend.h"
#include "image/read_ahead.h"
#include "image/sheet_evidence.h"
#include "sheet/sheet_geometry.h"

namespace varnel::image {
class ScannerSource;
}

namespace varnel {

class ImageBackend final : public ReaderBackend {
  public:
    explicit ImageBackend(const ReaderContext& ctx);
    ~ImageBackend() override;

    bool open() override;
    QStringList formLimits(const FormDefinition& form) const override;
    std::optional<FormPlan> prepareForm() override;
    TurnOutcome turn(Sheet& sheet) override;
    bool readBarcode(WindowTexts& WindowText) override;
    void putInTray(Tray tray) override;
    void putAside() override;
    std::vector<SheetImage> sheetImages(qint64 Sira) override;

    // Files that change within this many milliseconds wait for a later look (tests: 0).
    void setSettleMs(qint64 ms) { settleMs_ = ms; }

  private:
    std::optional<image::SourcePage> nextPage();
    void tellUnreadable(const image::PageReading& page);
    QString formName() const;

    const ReaderContext& ctx_;
    std::optional<sheet::SheetGeometry> geometry_;
    image::PageExpect expect_;
    QString checksum_;
    std::unique_ptr<image::FolderSource> folder_;
    std::unique_ptr<image::ScannerSource> scanner_;
    std::unique_ptr<image::ReadAhead> ahead_;
    image::SheetEvidence evidence_;
    image::SheetPages inHand_;
    std::vector<std::pair<int, QString>> barcodes_;
    QString reasonInHand_;
    std::vector<DoubtfulWindow> doubtful_;
    qint64 settleMs_ = 1000;
};

}  // namespace varnel
