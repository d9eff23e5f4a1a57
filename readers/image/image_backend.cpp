/*
 * Runs a batch on page images from either a folder or a scanner. Opening picks the source,
 * preparing the form lays out the printed sheet and builds the read-ahead over that source, and
 * each turn takes pages from it, pairs front with back and decodes them into the window texts. A
 * turn leaves its page references, error reason and barcodes in members that the barcode and tray
 * steps use, so those steps must run before the next turn. The evidence kept for accepted sheets
 * later leads back to their pages for display.
 */
#include "image/image_backend.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "backend/grid_decode.h"
#include "image/doubtful_marks.h"
#include "image/page_file.h"
#include "image/scanner_source.h"
#include "sheet/sheet_code.h"

namespace varnel {

namespace {

// The sheet pane's page: about 150 dots an inch, enough to zoom into a bubble.
constexpr double kPanePxPerMm = 6;

// The page number is shown from the second page on: "a.tif", then "a.tif (sayfa 2)".
QString pageName(const image::PageRef& ref) {
    return QFileInfo(ref.file).fileName() +
           (ref.page > 1 ? QStringLiteral(" (sayfa %1)").arg(ref.page) : QString());
}

}  // namespace

ImageBackend::ImageBackend(const ReaderContext& ctx) : ctx_(ctx) {}

ImageBackend::~ImageBackend() = default;

QString ImageBackend::formName() const {
    return QFileInfo(ctx_.FmtFile).completeBaseName();
}

bool ImageBackend::open() {
    const Settings& s = ctx_.settings;
    evidence_.setProgramDir(ctx_.ProgramDir);
    // The read-ahead fetches through the source members that are replaced below, so it goes first.
    // Until prepareForm() builds another, turn() ends the batch at once.
    ahead_.reset();
    if (s.imageSource == ImageSource::Scanner) {
        if (s.imageScanner.isEmpty()) {
            ctx_.op.message(
                QStringLiteral("Tarayıcı seçilmemiş: Ayarlar'dan bir tarayıcı seçiniz."),
                Buttons::Ok, Icon::Error);
            return false;
        }
        // Each opening gets a folder of its own under the evidence folder, named by the time to
        // the second.
        const QString dir =
            QDir(ctx_.ProgramDir)
                .filePath(image::evidenceFolderName() + QStringLiteral("/tarama-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        scanner_ = std::make_unique<image::ScannerSource>(s.imageScanner, dir, false);
        // The scanner reports failure as a text; an empty one means that it opened.
        if (const QString why = scanner_->open(); !why.isEmpty()) {
            ctx_.op.message(QStringLiteral("Tarayıcı açılamadı: ") + s.imageScanner + u'\r' + why,
                            Buttons::Ok, Icon::Error);
            scanner_.reset();
            return false;
        }
        // nextPage() asks the folder first, so a folder left from an earlier batch would hide the
        // scanner.
        folder_.reset();
        return true;
    }
    scanner_.reset();
    const QString folder = s.imageFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ctx_.op.message(QStringLiteral("Görüntü klasörü bulunamadı: ") + folder, Buttons::Ok,
                        Icon::Error);
        return false;
    }
    folder_ = std::make_unique<image::FolderSource>(folder, settleMs_);
    return true;
}

QStringList ImageBackend::formLimits(const FormDefinition& form) const {
    // What the printed sheet adds to the form's own checks: lines or positions that do not fit
    // the page. A window outside the form's lines or positions is the form's own finding, and
    // a form with nothing to print is refused when a batch starts (prepareForm); the sheet is
    // laid out here without those windows, so that neither is told twice.
    FormDefinition inside = form;
    // The bounds are changed in the copy only; the caller's form keeps its windows.
    for (WindowDef& w : inside.windows) {
        const bool outside =
            w.x1 < 1 || w.y1 < 1 || w.x2 > form.ReadingLineCount || w.y2 > form.ColumnCount;
        if (outside) w.x2 = w.x1 - 1;  // reads nothing
    }
    const sheet::SheetLayout layout = sheet::layoutSheet(inside);
    if (!layout.sheet && layout.pageTooSmall) return {layout.error};
    return {};
}

std::optional<FormPlan> ImageBackend::prepareForm() {
    sheet::SheetLayout layout = sheet::layoutSheet(ctx_.form);
    if (!layout.sheet) {
        ctx_.op.message(layout.error, Buttons::Ok, Icon::Error);
        return std::nullopt;
    }
    geometry_ = std::move(layout.sheet);
    checksum_ = sheet::formFileChecksum(ctx_.FmtFile);
    // This takes the address of the layout inside geometry_, so the layout must be moved there
    // first, and the read-ahead can be built only afterwards.
    expect_ = {&ctx_.form, &*geometry_, formName(), checksum_};
    // Both sides of every sheet when the form has back-side windows.
    if (scanner_) {
        if (const QString why = scanner_->setDuplex(geometry_->sides.size() > 1); !why.isEmpty()) {
            ctx_.op.message(why, Buttons::Ok, Icon::Error);
            return std::nullopt;
        }
    }
    // A scanner feeds a sheet for every page taken: taken ahead, sheets would pass through
    // unread when the batch stops.
    ahead_ = std::make_unique<image::ReadAhead>([this] { return nextPage(); }, expect_,
                                                scanner_ ? 1 : 0, !scanner_);
    return FormPlan{};
}

std::optional<image::SourcePage> ImageBackend::nextPage() {
    if (folder_) return folder_->next();
    if (!scanner_) return std::nullopt;
    // Only the page is passed on; when there is none, turn() asks the scanner's fault() for the
    // reason.
    return scanner_->next().page;
}

void ImageBackend::tellUnreadable(const image::PageReading& page) {
    const QString text =
        QStringLiteral("Okunamayan sayfa: ") + pageName(page.ref) + u'\r' + page.reason;
    ctx_.op.showDisplay(text);
    // The display shows every unreadable page, but the box that waits for the operator comes only
    // when StopOnError is 1.
    if (ctx_.settings.StopOnError == 1) ctx_.op.message(text, Buttons::Ok, Icon::Error);
}

TurnOutcome ImageBackend::turn(Sheet& sheet) {
    if (!ahead_) return TurnOutcome::EndBatch;
    // Cleared for every turn, or a sheet without a barcode would be given the code of the sheet
    // before it.
    barcodes_.clear();
    doubtful_.clear();
    // Another round follows an empty source when the operator goes on, and a sheet put aside for
    // its line count; every other path returns an outcome.
    for (;;) {
        reasonInHand_.clear();
        // A scanner's feeder puts the sheet out as it scans it: from here a program that ends
        // before the sheet is stored leaves a sheet that is nowhere.
        if (scanner_ && ctx_.sheetOut) ctx_.sheetOut(true);
        std::optional<image::PageReading> front = ahead_->take();
        if (!front) {
            if (scanner_ && ctx_.sheetOut) ctx_.sheetOut(false);
            ReaderCondition condition;
            // A scanner fault also shows as a missing page. It is asked about in its own words and
            // leaves trayEmpty unset, since the tray may still hold sheets.
            if (const QString fault = scanner_ ? scanner_->fault() : QString(); !fault.isEmpty()) {
                condition =
                    ReaderCondition::asked(fault + u'\r' + QStringLiteral("Devam edilecek mi?"));
            } else {
                condition = ReaderCondition::asked(QStringLiteral("Tepsi Boş ") + u'\r' +
                                                   QStringLiteral("Devam edilecek mi?"));
                condition.trayEmpty = true;
            }
            const ErrorAnswer answer = ctx_.answer(condition);
            // Asked: the scanner feeds again on the next look, now or after "Devam".
            if (scanner_) scanner_->resume();
            if (answer == ErrorAnswer::Stop) return TurnOutcome::EndBatch;
            continue;
        }
        // Set before any check, so that the record names the page whether the sheet ends up
        // accepted, in error or put aside.
        inHand_ = {front->ref, std::nullopt};
        reasonInHand_.clear();
        // A back page where a front is due is turned into an unreadable page. It alone is used up,
        // and the next turn starts with the page after it.
        if (front->ok && front->side == sheet::Side::Back)
            front->ok = false, front->reason = QStringLiteral("Ön yüzü olmayan arka yüz");
        if (!front->ok) {
            reasonInHand_ = front->reason;
            tellUnreadable(*front);
            return TurnOutcome::ErrorSheet;
        }
        // A timing track that shows another count of reading lines: the dedicated reader's
        // question and rules for it.
        if (const int lines = ctx_.form.ReadingLineCount; front->linesRead != lines) {
            const QString question = QStringLiteral("Okuma çizgisi sayısı yanlış ") + u' ' +
                                     QString::number(front->linesRead) + u'\r' +
                                     QStringLiteral("Devam edilecek mi?");
            const Settings& settings = ctx_.settings;
            if (!settings.secondTray || settings.StopOnError == 1) {
                const bool goOn = ctx_.op.message(question, Buttons::YesNo) == Answer::Yes;
                if (goOn || !settings.secondTray) {
                    putAside();
                    if (goOn) continue;
                    return TurnOutcome::EndBatch;
                }
            } else {
                // With a second tray and StopOnError other than 1 nobody is asked: the sheet
                // becomes an error sheet with the count as its reason.
                reasonInHand_ = QStringLiteral("Okuma çizgisi sayısı yanlış ") +
                                QString::number(front->linesRead);
                return TurnOutcome::ErrorSheet;
            }
        }
        std::optional<image::PageReading> back;
        if (geometry_->sides.size() > 1) {
            // Sides are paired by order alone: the back has to be the very next page after its
            // front.
            back = ahead_->take();
            if (!back || !back->ok || back->side != sheet::Side::Back) {
                // The next page is not this sheet's back: it starts the next turn.
                if (back) ahead_->giveBack(std::move(*back));
                front->reason = QStringLiteral("Kağıdın arka yüzü bulunamadı");
                reasonInHand_ = front->reason;
                tellUnreadable(*front);
                return TurnOutcome::ErrorSheet;
            }
            inHand_.back = back->ref;
        }
        // Decoding waits until both sides are known to be there. The window texts are kept from
        // sheet to sheet, so a sheet given up earlier has not touched them.
        decodeGrid(ctx_, front->grid, back ? &back->grid : nullptr, sheet);
        // Front before back, so the doubtful windows and the barcodes are gathered in the order of
        // the sides. The doubtful entries are moved out of the page, which is not used for them
        // again.
        for (image::PageReading* page : {&*front, back ? &*back : nullptr}) {
            if (!page) continue;
            for (DoubtfulWindow& d : page->doubtful) {
                const WindowDef& w = ctx_.form.window(d.window);
                d.picture.caption = pageName(page->ref) + QStringLiteral(", pencere ") +
                                    QString::number(d.window) + QStringLiteral(": ") +
                                    w.FieldName.trimmed();
                doubtful_.push_back(std::move(d));
            }
            for (auto& code : page->barcodes) barcodes_.push_back(code);
        }
        if (sheet.doubtful) *sheet.doubtful = doubtful_;
        return TurnOutcome::Sheet;
    }
}

// The codes were already read with the pages; here each A window takes the first code that bears
// its number. The first window without one rejects the sheet, and windows handled before it keep
// the codes just written. With barcodes switched off in the settings, the sheet passes untouched.
bool ImageBackend::readBarcode(WindowTexts& WindowText) {
    if (!ctx_.settings.barcode()) return true;
    bool any = false;
    for (int i = 1; i <= ctx_.form.WindowCount; ++i) {
        if (ctx_.form.window(i).kind() != u'A') continue;
        any = true;
        const auto code = std::find_if(barcodes_.begin(), barcodes_.end(),
                                       [&](const auto& c) { return c.first == i; });
        if (code == barcodes_.end()) {
            ctx_.op.message(QStringLiteral("Barkod hatası"), Buttons::Ok);
            return false;
        }
        WindowText[i] = code->second;
    }
    (void)any;
    return true;
}

void ImageBackend::putInTray(Tray tray) {
    // The number stored with an accepted sheet is the one sheetImages() looks up, so SheetCount
    // must already count this sheet. An error sheet has no number and carries its reason instead.
    if (tray == Tray::Accepted)
        evidence_.record(formName(), ctx_.SheetCount, QStringLiteral("kabul"), inHand_);
    else
        evidence_.record(formName(), std::nullopt, QStringLiteral("hata"), inHand_, reasonInHand_);
}

void ImageBackend::putAside() {
    evidence_.record(formName(), std::nullopt, QStringLiteral("ret"), inHand_);
}

// Nothing is kept in memory for this: the recorded files are read and measured again with the form
// now prepared. A page that can no longer be opened or read is left out, so the result may hold
// fewer pages than were recorded, or none.
std::vector<SheetImage> ImageBackend::sheetImages(qint64 Sira) {
    std::vector<SheetImage> out;
    const std::optional<image::SheetPages> pages = evidence_.pagesOf(Sira);
    if (!pages || !geometry_) return out;
    const int t = image::formThreshold(ctx_.form);
    for (const std::optional<image::PageRef>& ref : {std::optional(pages->front), pages->back}) {
        if (!ref) continue;
        const image::PageImage decoded = image::readPage(ref->file, ref->page);
        if (decoded.grey.empty()) continue;
        const image::PageReading r = image::readPageImage(decoded.grey, expect_);
        if (!r.ok) continue;
        SheetImage picture;
        const sheet::BoxMm page{0, 0, geometry_->pageWidth, geometry_->pageHeight};
        picture.page =
            image::windowCrop(decoded.grey, r.mmToPx, page, kPanePxPerMm, pageName(*ref), 4000);
        // The scale comes from the picture as it was made, which need not have the width asked
        // for. A page 200 mm wide in a picture of 1000 pixels gives k = 5, and a bubble 30 mm from
        // the left is drawn at 150.
        const double k = double(picture.page.width) / geometry_->pageWidth;
        // What the record check asked about, the two darkest of a row in doubt with them.
        std::vector<image::MarkCell> asked;
        for (const DoubtfulWindow& d : r.doubtful) {
            const std::vector<image::MarkCell> cells =
                image::doubtfulCells(ctx_.form, d.window, r.grid, t, r.side == sheet::Side::Back);
            asked.insert(asked.end(), cells.begin(), cells.end());
        }
        // The binary search below needs one sorted list; the cells are in order within each window
        // but not across windows.
        std::sort(asked.begin(), asked.end());
        for (const image::BubbleRead& b : r.bubbles) {
            const sheet::BoxMm box =
                geometry_->bubbleBox(geometry_->cellCentre(b.line, b.position));
            SheetImage::Outline o{box.left * k, box.top * k, box.width * k, box.height * k,
                                  SheetImage::Bubble::Blank};
            // Doubt is tested before darkness. With t = 7, levels 6 to 8 are doubtful, 9 and up
            // are read and 5 and down are blank; a 10 beside an 11 in a one-mark row is doubtful
            // too, through the cells gathered above.
            if (std::abs(b.level - t) <= 1 ||
                std::binary_search(asked.begin(), asked.end(), image::MarkCell{b.line, b.position}))
                o.state = SheetImage::Bubble::Doubtful;
            else if (b.level > t)
                o.state = SheetImage::Bubble::Read;
            picture.bubbles.push_back(o);
        }
        out.push_back(std::move(picture));
    }
    return out;
}

}  // namespace varnel
