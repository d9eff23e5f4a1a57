#include "image/page_file.h"

#include <poppler-qt6.h>

#include <QFileInfo>
#include <QImage>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace varnel::image {
namespace {

bool isPdf(const QString& path) {
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

bool isTiff(const QString& path) {
    return path.endsWith(QStringLiteral(".tif"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".tiff"), Qt::CaseInsensitive);
}

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString unreadable() {
    return QStringLiteral("Dosya okunamadı (bozuk ya da desteklenmeyen görüntü)");
}

std::unique_ptr<Poppler::Document> openPdf(const QString& path) {
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc || doc->isLocked()) return nullptr;
    return doc;
}

cv::Mat toGrey(const cv::Mat& m) {
    if (m.empty()) return m;
    cv::Mat grey;
    if (m.channels() == 1)
        grey = m;
    else if (m.channels() == 3)
        cv::cvtColor(m, grey, cv::COLOR_BGR2GRAY);
    else
        cv::cvtColor(m, grey, cv::COLOR_BGRA2GRAY);
    if (grey.depth() != CV_8U) {
        cv::Mat eight;
        const double scale = grey.depth() == CV_16U ? 1.0 / 257 : 1.0;
        grey.convertTo(eight, CV_8U, scale);
        grey = eight;
    }
    return grey;
}

}  // namespace

bool isPageFileName(const QString& name) {
    static const char* const kSuffixes[] = {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".pdf"};
    for (const char* s : kSuffixes)
        if (name.endsWith(QLatin1String(s), Qt::CaseInsensitive)) return true;
    return false;
}

PageCount countPages(const QString& path) {
    if (!QFileInfo(path).isFile()) return {0, QStringLiteral("Dosya bulunamadı")};
    try {
        if (isPdf(path)) {
            const std::unique_ptr<Poppler::Document> doc = openPdf(path);
            if (!doc || doc->numPages() < 1) return {0, unreadable()};
            return {doc->numPages(), {}};
        }
        if (isTiff(path)) {
            const std::size_t n = cv::imcount(localPath(path), cv::IMREAD_GRAYSCALE);
            if (n < 1) return {0, unreadable()};
            return {static_cast<int>(n), {}};
        }
        // A single-page image: its header is enough to know it can be decoded.
        if (!cv::haveImageReader(localPath(path))) return {0, unreadable()};
        return {1, {}};
    } catch (const cv::Exception&) {
        return {0, unreadable()};
    }
}

PageImage readPage(const QString& path, int page) {
    try {
        if (isPdf(path)) {
            const std::unique_ptr<Poppler::Document> doc = openPdf(path);
            if (!doc || page < 1 || page > doc->numPages()) return {{}, unreadable()};
            const std::unique_ptr<Poppler::Page> p = doc->page(page - 1);
            if (!p) return {{}, unreadable()};
            const QImage image =
                p->renderToImage(kPdfDpi, kPdfDpi).convertToFormat(QImage::Format_Grayscale8);
            if (image.isNull()) return {{}, unreadable()};
            const cv::Mat view(image.height(), image.width(), CV_8UC1,
                               const_cast<uchar*>(image.constBits()),
                               static_cast<std::size_t>(image.bytesPerLine()));
            return {view.clone(), {}};
        }
        cv::Mat m;
        if (isTiff(path)) {
            std::vector<cv::Mat> mats;
            if (cv::imreadmulti(localPath(path), mats, page - 1, 1, cv::IMREAD_GRAYSCALE) &&
                !mats.empty())
                m = mats.front();
        } else if (page == 1) {
            m = cv::imread(localPath(path), cv::IMREAD_GRAYSCALE);
        }
        m = toGrey(m);
        if (m.empty() || m.cols < 16 || m.rows < 16) return {{}, unreadable()};
        return {m, {}};
    } catch (const cv::Exception&) {
        return {{}, unreadable()};
    }
}

}  // namespace varnel::image
