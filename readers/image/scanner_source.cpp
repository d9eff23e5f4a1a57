#include "image/scanner_source.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QDir>
#include <QFile>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace varnel::image {
namespace {

constexpr int kDpi = 200;

// SANE is initialised once for the program's life.
bool saneReady() {
    static const bool ready = [] {
        SANE_Int version = 0;
        return sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }();
    return ready;
}

QString faultText(SANE_Status status) {
    switch (status) {
        case SANE_STATUS_JAMMED:
            return QStringLiteral("Tarayıcıda kağıt sıkıştı");
        case SANE_STATUS_COVER_OPEN:
            return QStringLiteral("Tarayıcının kapağı açık");
        case SANE_STATUS_DEVICE_BUSY:
            return QStringLiteral("Tarayıcı meşgul");
        case SANE_STATUS_IO_ERROR:
        case SANE_STATUS_ACCESS_DENIED:
            return QStringLiteral("Tarayıcıyla bağlantı kesildi");
        case SANE_STATUS_NO_MEM:
            return QStringLiteral("Tarayıcı için bellek yetmedi");
        default:
            return QStringLiteral("Tarayıcı hatası: ") + QString::fromUtf8(sane_strstatus(status));
    }
}

// Sets an option by its name when the scanner has it: a text option to the first of `words`
// it offers (or its first word), a number to `number`.
void setOption(SANE_Handle h, const char* name, const std::vector<const char*>& words,
               double number) {
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d || !d->name || std::strcmp(d->name, name) != 0 || !SANE_OPTION_IS_SETTABLE(d->cap))
            continue;
        SANE_Int info = 0;
        if (d->type == SANE_TYPE_STRING) {
            if (d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return;
            for (const char* want : words)
                for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
                    if (std::strcmp(*s, want) == 0) {
                        std::vector<char> value(std::size_t(d->size), 0);
                        std::strncpy(value.data(), *s, value.size() - 1);
                        sane_control_option(h, i, SANE_ACTION_SET_VALUE, value.data(), &info);
                        return;
                    }
        } else if (d->type == SANE_TYPE_INT) {
            SANE_Int v = SANE_Int(number);
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, &v, &info);
        } else if (d->type == SANE_TYPE_FIXED) {
            SANE_Fixed v = SANE_FIX(number);
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, &v, &info);
        }
        return;
    }
}

}  // namespace

std::vector<ScannerDevice> scannerDevices() {
    std::vector<ScannerDevice> out;
    if (!saneReady()) return out;
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list) return out;
    for (const SANE_Device** d = list; *d; ++d)
        out.push_back({QString::fromUtf8((*d)->name),
                       QString::fromUtf8((*d)->vendor) + u' ' + QString::fromUtf8((*d)->model)});
    return out;
}

ScannerSource::ScannerSource(QString device, QString saveDir, bool duplex)
    : device_(std::move(device)), saveDir_(std::move(saveDir)), duplex_(duplex) {}

ScannerSource::~ScannerSource() {
    close();
}

void ScannerSource::close() {
    if (!handle_) return;
    sane_cancel(static_cast<SANE_Handle>(handle_));
    sane_close(static_cast<SANE_Handle>(handle_));
    handle_ = nullptr;
}

QString ScannerSource::open() {
    close();
    if (!saneReady()) return QStringLiteral("SANE başlatılamadı");
    SANE_Handle h = nullptr;
    const SANE_Status status = sane_open(device_.toUtf8().constData(), &h);
    if (status != SANE_STATUS_GOOD) return faultText(status);
    handle_ = h;
    // The sheet feeder, both sides when asked, 8-bit grey at 200 dpi.
    std::vector<const char*> feeder = {"ADF", "Automatic Document Feeder", "ADF Front", "Feeder"};
    if (duplex_)
        feeder.insert(feeder.begin(), {"ADF Duplex", "Duplex", "Automatic Document Feeder Duplex"});
    setOption(h, SANE_NAME_SCAN_SOURCE, feeder, 0);
    setOption(h, SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_GRAY, "Grayscale", "Gray"}, 0);
    setOption(h, SANE_NAME_BIT_DEPTH, {}, 8);
    setOption(h, SANE_NAME_SCAN_RESOLUTION, {}, kDpi);
    if (!QDir().mkpath(saveDir_)) return QStringLiteral("Tarama klasörü yapılamadı: ") + saveDir_;
    return {};
}

ScanStep ScannerSource::next() {
    ScanStep step;
    if (!handle_) {
        // A lost scanner is opened anew when the operator goes on.
        if (const QString why = open(); !why.isEmpty()) {
            step.fault = why;
            return step;
        }
    }
    SANE_Handle h = static_cast<SANE_Handle>(handle_);
    SANE_Status status = sane_start(h);
    if (status == SANE_STATUS_NO_DOCS) {
        sane_cancel(h);
        step.feederEmpty = true;
        return step;
    }
    if (status != SANE_STATUS_GOOD) {
        step.fault = faultText(status);
        if (status == SANE_STATUS_IO_ERROR)
            close();
        else
            sane_cancel(h);
        return step;
    }
    SANE_Parameters p{};
    if (sane_get_parameters(h, &p) != SANE_STATUS_GOOD || p.bytes_per_line <= 0 ||
        (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB)) {
        sane_cancel(h);
        step.fault = QStringLiteral("Tarayıcı gri görüntü vermiyor");
        return step;
    }
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> buffer(65536);
    for (;;) {
        SANE_Int got = 0;
        status = sane_read(h, buffer.data(), SANE_Int(buffer.size()), &got);
        if (got > 0) bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
        if (status == SANE_STATUS_EOF) break;
        if (status != SANE_STATUS_GOOD) {
            step.fault = faultText(status);
            if (status == SANE_STATUS_IO_ERROR)
                close();
            else
                sane_cancel(h);
            return step;
        }
    }
    const int rows = int(bytes.size() / std::size_t(p.bytes_per_line));
    if (rows < 1) {
        step.fault = QStringLiteral("Tarayıcı boş görüntü verdi");
        return step;
    }
    cv::Mat page;
    if (p.format == SANE_FRAME_GRAY && p.depth == 8) {
        page =
            cv::Mat(rows, p.pixels_per_line, CV_8UC1, bytes.data(), std::size_t(p.bytes_per_line))
                .clone();
    } else if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
        page = cv::Mat(rows, p.pixels_per_line, CV_8UC1);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < p.pixels_per_line; ++x) {
                const unsigned char byte =
                    bytes[std::size_t(y) * std::size_t(p.bytes_per_line) + std::size_t(x / 8)];
                page.at<uchar>(y, x) = (byte >> (7 - x % 8)) & 1 ? 0 : 255;  // 1 is black
            }
    } else if (p.format == SANE_FRAME_RGB && p.depth == 8) {
        const cv::Mat rgb(rows, p.pixels_per_line, CV_8UC3, bytes.data(),
                          std::size_t(p.bytes_per_line));
        cv::cvtColor(rgb, page, cv::COLOR_RGB2GRAY);
    } else {
        step.fault = QStringLiteral("Tarayıcının verdiği görüntü okunamıyor");
        return step;
    }
    ++pages_;
    const int sheet = duplex_ ? (pages_ + 1) / 2 : pages_;
    const QChar side = duplex_ && pages_ % 2 == 0 ? u'b' : u'a';
    const QString file = QDir(saveDir_).filePath(
        QStringLiteral("%1-%2.png").arg(sheet, 4, 10, QChar(u'0')).arg(side));
    if (!cv::imwrite(QFile::encodeName(file).toStdString(), page)) {
        step.fault = QStringLiteral("Taranan sayfa yazılamadı: ") + file;
        return step;
    }
    step.page = SourcePage{{file, 1}, {}};
    return step;
}

}  // namespace varnel::image
