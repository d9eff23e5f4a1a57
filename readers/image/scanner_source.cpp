#include "image/scanner_source.h"

#include <sane/saneopts.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <thread>

#include "image/scanner_frame.h"
#include "image/scanner_options.h"

namespace varnel::image {

namespace {

constexpr double kDpi = 200;
// A page larger than this is no sheet (a feeder that never stops).
constexpr std::size_t kMostBytes = std::size_t(256) << 20;
const char* const kDuplexSwitch = "duplex";

QString faultText(SANE_Status status) {
    switch (status) {
        case SANE_STATUS_JAMMED:
            return QStringLiteral("Tarayıcıda kağıt sıkıştı");
        case SANE_STATUS_COVER_OPEN:
            return QStringLiteral("Tarayıcının kapağı açık");
        case SANE_STATUS_DEVICE_BUSY:
            return QStringLiteral("Tarayıcı meşgul");
        case SANE_STATUS_IO_ERROR:
            return QStringLiteral("Tarayıcıyla bağlantı kesildi");
        case SANE_STATUS_ACCESS_DENIED:
            return QStringLiteral("Tarayıcıya erişim izni yok");
        case SANE_STATUS_NO_MEM:
            return QStringLiteral("Tarayıcı için bellek yetmedi");
        case SANE_STATUS_CANCELLED:
            return QStringLiteral("Tarama tarayıcıda durduruldu");
        default:
            return QStringLiteral("Tarayıcı hatası: ") + QString::fromUtf8(sane_strstatus(status));
    }
}

// After this the scanner is opened anew: the handle may no longer reach it.
bool lost(SANE_Status status) {
    return status == SANE_STATUS_IO_ERROR || status == SANE_STATUS_ACCESS_DENIED;
}

// Cancels the scan when the scanner sends nothing for `limit`: a read that waits on a scanner
// that stopped answering then ends (SANE lets sane_cancel come from another thread).
class StallGuard {
  public:
    StallGuard(std::chrono::milliseconds limit, std::function<void()> cancel)
        : cancel_(std::move(cancel)), thread_([this, limit] { watch(limit); }) {}
    ~StallGuard() {
        {
            const std::lock_guard held(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void progress() {
        {
            const std::lock_guard held(m_);
            ++ticks_;
        }
        cv_.notify_all();
    }
    bool fired() const { return fired_; }

  private:
    void watch(std::chrono::milliseconds limit) {
        std::unique_lock held(m_);
        for (;;) {
            const std::uint64_t seen = ticks_;
            if (cv_.wait_for(held, limit, [&] { return done_ || ticks_ != seen; })) {
                if (done_) return;
                continue;
            }
            fired_ = true;
            held.unlock();
            cancel_();
            return;
        }
    }

    std::function<void()> cancel_;
    std::mutex m_;
    std::condition_variable cv_;
    std::uint64_t ticks_ = 0;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// The SANE type of a device ("sheetfed scanner"), empty when SANE does not list it.
QString deviceType(const SaneCalls& calls, const QString& name) {
    const auto held = SaneSession::lock();
    const SANE_Device** list = nullptr;
    if (calls.getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return {};
    for (const SANE_Device** d = list; *d; ++d)
        if ((*d)->name && QString::fromUtf8((*d)->name) == name)
            return QString::fromUtf8((*d)->type ? (*d)->type : "");
    return {};
}

}  // namespace

std::vector<ScannerDevice> scannerDevices(const SaneCalls& calls) {
    std::vector<ScannerDevice> out;
    const SaneSession session(calls);
    if (!session.ok()) return out;
    const auto held = SaneSession::lock();
    const SANE_Device** list = nullptr;
    if (calls.getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return out;
    const auto text = [](const char* s) { return QString::fromUtf8(s ? s : "").trimmed(); };
    for (const SANE_Device** d = list; *d; ++d) {
        if (!(*d)->name) continue;
        out.push_back({QString::fromUtf8((*d)->name),
                       (text((*d)->vendor) + u' ' + text((*d)->model)).trimmed(),
                       text((*d)->type)});
    }
    return out;
}

ScannerSource::ScannerSource(QString device, QString saveDir, bool duplex, const SaneCalls& calls)
    : calls_(calls), device_(std::move(device)), saveDir_(std::move(saveDir)), duplex_(duplex) {}

ScannerSource::~ScannerSource() {
    close();
}

void ScannerSource::close() {
    if (handle_) {
        calls_.cancel(handle_);
        const auto held = SaneSession::lock();
        calls_.close(handle_);
        handle_ = nullptr;
    }
    // SANE set up anew for the next open: a scanner plugged in again is found.
    session_.reset();
}

QString ScannerSource::open() {
    close();
    session_ = std::make_unique<SaneSession>(calls_);
    if (!session_->ok()) {
        session_.reset();
        return QStringLiteral("SANE başlatılamadı");
    }
    SANE_Handle h = nullptr;
    SANE_Status status;
    {
        const auto held = SaneSession::lock();
        status = calls_.open(device_.toUtf8().constData(), &h);
    }
    if (status != SANE_STATUS_GOOD) {
        session_.reset();
        return status == SANE_STATUS_INVAL ? QStringLiteral("Tarayıcı bulunamadı")
                                           : faultText(status);
    }
    handle_ = h;
    if (const QString why = setUp(); !why.isEmpty()) {
        close();
        return why;
    }
    if (!QDir().mkpath(saveDir_)) {
        close();
        return QStringLiteral("Tarama klasörü yapılamadı: ") + saveDir_;
    }
    return {};
}

QString ScannerSource::setDuplex(bool duplex) {
    duplex_ = duplex;
    return handle_ ? setUp() : QString();
}

QString ScannerSource::chooseFeed() {
    ScannerOptions o(calls_, handle_);
    const QStringList sources = o.words(SANE_NAME_SCAN_SOURCE);
    // Without a feeder every start would scan the glass again: the same sheet, without end.
    // A scanner with no choice of source is taken as a feeder only when SANE calls it one.
    if (sources.isEmpty() &&
        !deviceType(calls_, device_).contains(u"sheetfed", Qt::CaseInsensitive))
        return QStringLiteral("Tarayıcının kağıt besleyicisi (ADF) yok");
    const QString both = duplex_ ? feederSource(sources, true) : QString();
    const QString feeder = both.isEmpty() ? feederSource(sources, false) : both;
    if (!sources.isEmpty()) {
        if (feeder.isEmpty()) return QStringLiteral("Tarayıcının kağıt besleyicisi (ADF) yok");
        if (!o.setString(SANE_NAME_SCAN_SOURCE, feeder))
            return QStringLiteral("Tarayıcının kağıt besleyicisi seçilemedi: ") + feeder;
    }
    // Scanners without a duplex source may have a switch of their own.
    const SANE_Option_Descriptor* d = nullptr;
    const bool duplexSwitch = o.find(kDuplexSwitch, &d) && d->type == SANE_TYPE_BOOL;
    if (duplex_ && both.isEmpty() && !(duplexSwitch && o.setBool(kDuplexSwitch, true)))
        return QStringLiteral(
            "Tarayıcı kağıdın iki yüzünü birden tarayamıyor; formun arka yüzünde de "
            "pencereler var.");
    if (!duplex_ && duplexSwitch) o.setBool(kDuplexSwitch, false);
    return {};
}

QString ScannerSource::setUp() {
    // The source first: choosing it may change what the other options offer.
    if (const QString why = chooseFeed(); !why.isEmpty()) return why;
    ScannerOptions o(calls_, handle_);
    // Grey and 8 bits when offered; any other frame is turned into grey.
    if (const QString grey = greyMode(o.words(SANE_NAME_SCAN_MODE)); !grey.isEmpty())
        o.setString(SANE_NAME_SCAN_MODE, grey);
    o.setNumber(SANE_NAME_BIT_DEPTH, 8);
    const SANE_Option_Descriptor* d = nullptr;
    if (o.find(SANE_NAME_SCAN_RESOLUTION, &d)) {
        const std::optional<double> dpi = nearestResolution(*d, kDpi);
        const std::optional<double> now =
            dpi ? o.setNumber(SANE_NAME_SCAN_RESOLUTION, *dpi) : std::nullopt;
        if (!now || *now < 150)
            return QStringLiteral("Tarayıcı 200 dpi'ye (en az 150 dpi) ayarlanamadı");
    }
    return {};
}

ScanStep ScannerSource::next() {
    // Nothing is fed behind the operator's question: the feeder would be started again.
    if (held_) return *held_;
    ScanStep step = scan();
    if (!step.page) held_ = step;
    return step;
}

ScanStep ScannerSource::failed(SANE_Status status, bool midPage, bool stalled) {
    ScanStep step;
    if (stalled) {
        step.fault = QStringLiteral("Tarayıcı yanıt vermiyor");
        close();
    } else if (status == SANE_STATUS_NO_DOCS) {
        step.feederEmpty = true;
        calls_.cancel(handle_);
        return step;
    } else {
        step.fault = faultText(status);
        if (lost(status))
            close();
        else
            calls_.cancel(handle_);
    }
    // The sheet went through, or part of it: it must be fed again to be read.
    if (midPage) step.fault += u'\r' + QStringLiteral("Son kağıt okunmadı: yeniden besleyiniz.");
    return step;
}

ScanStep ScannerSource::scan() {
    if (!handle_) {
        if (const QString why = open(); !why.isEmpty()) {
            ScanStep step;
            step.fault = why;
            return step;
        }
    }
    SANE_Handle h = handle_;
    std::optional<StallGuard> guard(std::in_place, stallLimit_, [this, h] { calls_.cancel(h); });
    SANE_Status status = calls_.start(h);
    if (status != SANE_STATUS_GOOD) {
        const bool stalled = guard->fired();
        guard.reset();
        return failed(status, false, stalled);
    }
    SANE_Parameters p{};
    if (calls_.parameters(h, &p) != SANE_STATUS_GOOD || !frameReadable(p)) {
        guard.reset();
        calls_.cancel(h);
        ScanStep step;
        step.fault = QStringLiteral("Tarayıcının verdiği görüntü okunamıyor") + u'\r' +
                     QStringLiteral("Son kağıt okunmadı: yeniden besleyiniz.");
        return step;
    }
    std::vector<unsigned char> bytes;
    if (p.lines > 0)
        bytes.reserve(std::min(kMostBytes, std::size_t(p.lines) * std::size_t(p.bytes_per_line)));
    std::vector<unsigned char> buffer(65536);
    for (;;) {
        SANE_Int got = 0;
        status = calls_.read(h, buffer.data(), SANE_Int(buffer.size()), &got);
        if (got > 0) {
            if (bytes.size() + std::size_t(got) > kMostBytes) {
                guard.reset();
                calls_.cancel(h);
                ScanStep step;
                step.fault = QStringLiteral("Tarayıcıdan gelen sayfa bitmiyor") + u'\r' +
                             QStringLiteral("Son kağıt okunmadı: yeniden besleyiniz.");
                return step;
            }
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
            guard->progress();
        }
        if (status == SANE_STATUS_EOF) break;
        if (status != SANE_STATUS_GOOD) {
            const bool stalled = guard->fired();
            guard.reset();
            return failed(status, status != SANE_STATUS_NO_DOCS, stalled);
        }
        // A scanner that answers at once with nothing is asked again a little later.
        if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool stalled = guard->fired();
    guard.reset();
    if (stalled) return failed(SANE_STATUS_CANCELLED, true, true);
    QString file;
    if (const QString why = writePage(bytes, p, file); !why.isEmpty()) {
        // An end with nothing sent may leave the scan running: it is ended here, or the next
        // start would leave the scanner's reader behind.
        calls_.cancel(h);
        ScanStep step;
        step.fault = why + u'\r' + QStringLiteral("Son kağıt okunmadı: yeniden besleyiniz.");
        return step;
    }
    ScanStep step;
    step.page = SourcePage{{file, 1}, {}};
    return step;
}

QString ScannerSource::writePage(const std::vector<unsigned char>& bytes, const SANE_Parameters& p,
                                 QString& file) {
    const cv::Mat page = frameToGrey(p, bytes.data(), bytes.size());
    if (page.empty()) return QStringLiteral("Tarayıcı boş görüntü verdi");
    std::vector<uchar> png;
    if (!cv::imencode(".png", page, png)) return QStringLiteral("Taranan sayfa kodlanamadı");
    ++pages_;
    const int sheet = duplex_ ? (pages_ + 1) / 2 : pages_;
    const QChar side = duplex_ && pages_ % 2 == 0 ? u'b' : u'a';
    const QString stem =
        QDir(saveDir_).filePath(QStringLiteral("%1-%2").arg(sheet, 4, 10, QChar(u'0')).arg(side));
    // Never over a page kept before (a batch started in the same second).
    for (int k = 1;; ++k) {
        file =
            k == 1 ? stem + QStringLiteral(".png") : QStringLiteral("%1-%2.png").arg(stem).arg(k);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const bool written = out.write(reinterpret_cast<const char*>(png.data()),
                                           qint64(png.size())) == qint64(png.size()) &&
                                 out.flush();
            out.close();
            if (written) return {};
            out.remove();
            return QStringLiteral("Taranan sayfa yazılamadı: ") + file;
        }
        if (!out.exists() || k > 1000) return QStringLiteral("Taranan sayfa yazılamadı: ") + file;
    }
}

}  // namespace varnel::image
