// The scanner source through SANE. Against SANE's own test backend, set up in a configuration
// folder of the test's own that lists only that backend: its devices, its feeder's pages until
// it is empty, the frames it can send, the faults it reports, whole batches. Against a stand-in
// scanner for what the test backend cannot play: a duplex feeder, a flatbed only, a scanner
// that stops answering, faults when a scan starts.

#include <gtest/gtest.h>
#include <pthread.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "batch/batch_start.h"
#include "batch/program.h"
#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "image/image_backend.h"
#include "image/scanner_frame.h"
#include "image/scanner_options.h"
#include "image/scanner_source.h"
#include "settings/settings_file.h"
#include "tests/support/gui_app.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;
using namespace varnel::image;

// SANE's test backend stops its reader thread with an asynchronous pthread_cancel at the end of
// every frame and on sane_cancel. A thread cancelled inside malloc or free keeps the allocator's
// lock and hangs the program (most runs of a few hundred cancelled scans, here). Cancelling
// nothing lets the thread end by itself: the backend closes the pipe first, so the thread's next
// write fails and it returns, and the backend's join then finds it ended. What the backend
// hands the scanner source is the same.
extern "C" int pthread_cancel(pthread_t) {
    return 0;
}

namespace {

const QString kRefeed = u"\rSon kağıt okunmadı: yeniden besleyiniz."_qs;

// SANE reads its configuration folder once a process: one folder for all the tests, its files
// written anew by each (SANE is set up afresh for every source, and reads them again).
QString configDir() {
    static QTemporaryDir dir;
    static const bool set = [] {
        // The test backend's reader thread writes into a pipe the backend may have closed.
        std::signal(SIGPIPE, SIG_IGN);
        return qputenv("SANE_CONFIG_DIR", dir.path().toUtf8());
    }();
    (void)set;
    return dir.path();
}

void writeText(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Only the test backend, with these lines of "test.conf" (one device unless they say).
void testBackend(const QStringList& lines = {}) {
    writeText(configDir() + u"/dll.conf"_qs, u"test\n"_qs);
    writeText(configDir() + u"/test.conf"_qs,
              u"number_of_devices 1\n"_qs + lines.join(u'\n') + u'\n');
}

cv::Mat readPng(const QString& file) {
    return cv::imread(QFile::encodeName(file).toStdString(), cv::IMREAD_UNCHANGED);
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

}  // namespace

TEST(ScannerTestBackend, ListsItsDevicesForThePanel) {
    testBackend({u"number_of_devices 3"_qs});
    const std::vector<ScannerDevice> devices = scannerDevices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, u"test:0"_qs);
    EXPECT_EQ(devices[2].name, u"test:2"_qs);
    EXPECT_EQ(devices[0].description, u"Noname frontend-tester"_qs);
    EXPECT_EQ(devices[0].type, u"virtual device"_qs);

    // A scanner "goruntu.ini" names that is no longer there.
    QTemporaryDir out;
    ScannerSource gone(u"test:3"_qs, out.path(), false);
    EXPECT_EQ(gone.open(), u"Tarayıcı bulunamadı"_qs);
    // No backend at all: no scanner.
    writeText(configDir() + u"/dll.conf"_qs, u"\n"_qs);
    EXPECT_TRUE(scannerDevices().empty());
}

// The test backend starts on its flatbed at 50 dpi: the source chooses the feeder and 200 dpi
// grey, and the feeder runs out after ten sheets. It is full again once the operator has been
// asked, as a stack put in for "Devam".
TEST(ScannerTestBackend, TheFeedersPagesThenTheEmptyFeederHeldUntilResumed) {
    testBackend({u"test-picture \"Grid\""_qs});
    QTemporaryDir out;
    const QString dir = out.filePath(u"tarama"_qs);
    ScannerSource source(u"test:0"_qs, dir, false);
    ASSERT_EQ(source.open(), QString());
    for (int k = 1; k <= 10; ++k) {
        const ScanStep step = source.next();
        ASSERT_TRUE(step.page) << k << ' ' << step.fault.toStdString();
        EXPECT_EQ(step.page->ref.file,
                  dir + QStringLiteral("/%1-a.png").arg(k, 4, 10, QChar(u'0')));
        EXPECT_TRUE(step.page->error.isEmpty());
    }
    // 80 x 100 mm at 200 dpi, one grey channel; the grid's 10 mm squares black and white.
    const cv::Mat page = readPng(dir + u"/0001-a.png"_qs);
    ASSERT_EQ(page.type(), CV_8UC1);
    EXPECT_EQ(page.cols, 629);
    EXPECT_EQ(page.rows, 787);
    EXPECT_NE(page.at<uchar>(40, 40), page.at<uchar>(40, 40 + 79));

    for (int ask = 0; ask < 2; ++ask) {
        // Asked again before resume(): the feeder is not started (it would be full again).
        const ScanStep empty = source.next();
        EXPECT_TRUE(empty.feederEmpty);
        EXPECT_FALSE(empty.page);
        EXPECT_TRUE(empty.fault.isEmpty());
        EXPECT_TRUE(source.fault().isEmpty());
    }
    EXPECT_EQ(filesIn(dir).size(), 10);
    source.resume();
    const ScanStep again = source.next();
    ASSERT_TRUE(again.page);
    EXPECT_EQ(again.page->ref.file, dir + u"/0011-a.png"_qs);
}

// Whatever the backend starts with, and however it sends the frame, the page is the same grey
// picture (a hand-scanner's width is its own, its length known only at the end).
TEST(ScannerTestBackend, FramesItCanSendGiveTheGreyPage) {
    const struct {
        QStringList conf;
        int cols, rows;  // rows 0: as many as the backend sends
    } cases[] = {
        // Color three-pass at 16 bits unless the source sets grey: three frames a page.
        {{u"mode Color"_qs, u"three-pass true"_qs, u"depth 16"_qs, u"resolution 300"_qs}, 629, 787},
        {{u"read-limit true"_qs, u"read-limit-size 7"_qs}, 629, 787},
        {{u"fuzzy-parameters true"_qs}, 629, 787},
        {{u"ppl-loss 5"_qs}, 624, 787},
        {{u"hand-scanner true"_qs}, 866, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.conf.join(u", "_qs).toStdString());
        testBackend(c.conf);
        QTemporaryDir out;
        ScannerSource source(u"test:0"_qs, out.path(), false);
        ASSERT_EQ(source.open(), QString());
        const ScanStep step = source.next();
        ASSERT_TRUE(step.page) << step.fault.toStdString();
        const cv::Mat page = readPng(step.page->ref.file);
        ASSERT_EQ(page.type(), CV_8UC1);
        EXPECT_EQ(page.cols, c.cols);
        if (c.rows > 0) {
            EXPECT_EQ(page.rows, c.rows);
        } else {
            EXPECT_GT(page.rows, 0);
        }
        EXPECT_EQ(page.at<uchar>(10, 10), 0);  // "Solid black"
    }
}

// The backend's read-return-value: every read answers with that status.
TEST(ScannerTestBackend, FaultsAreTurkishHeldUntilResumedAndLeaveNoPage) {
    const struct {
        const char* status;
        QString fault;  // empty: the empty feeder
    } cases[] = {
        {"SANE_STATUS_JAMMED", u"Tarayıcıda kağıt sıkıştı"_qs + kRefeed},
        {"SANE_STATUS_COVER_OPEN", u"Tarayıcının kapağı açık"_qs + kRefeed},
        {"SANE_STATUS_IO_ERROR", u"Tarayıcıyla bağlantı kesildi"_qs + kRefeed},
        {"SANE_STATUS_DEVICE_BUSY", u"Tarayıcı meşgul"_qs + kRefeed},
        {"SANE_STATUS_CANCELLED", u"Tarama tarayıcıda durduruldu"_qs + kRefeed},
        {"SANE_STATUS_EOF", u"Tarayıcı boş görüntü verdi"_qs + kRefeed},
        {"SANE_STATUS_NO_DOCS", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        testBackend({QStringLiteral("read-status-code \"%1\"").arg(QLatin1String(c.status))});
        QTemporaryDir out;
        ScannerSource source(u"test:0"_qs, out.path(), false);
        ASSERT_EQ(source.open(), QString());
        for (int round = 0; round < 2; ++round) {
            for (int ask = 0; ask < 2; ++ask) {
                const ScanStep step = source.next();
                EXPECT_FALSE(step.page);
                EXPECT_EQ(step.fault, c.fault);
                EXPECT_EQ(step.feederEmpty, c.fault.isEmpty());
                EXPECT_EQ(source.fault(), c.fault);
            }
            // The next try meets the same fault: a lost scanner is opened anew for it.
            source.resume();
        }
        EXPECT_TRUE(filesIn(out.path()).isEmpty());
    }
}

TEST(ScannerTestBackend, HasNoDuplexAndSaysSoAtSetUp) {
    testBackend();
    QTemporaryDir out;
    const QString noDuplex =
        u"Tarayıcı kağıdın iki yüzünü birden tarayamıyor; formun arka yüzünde de pencereler var."_qs;
    ScannerSource both(u"test:0"_qs, out.path(), true);
    EXPECT_EQ(both.open(), noDuplex);
    ScannerSource one(u"test:0"_qs, out.path(), false);
    ASSERT_EQ(one.open(), QString());
    EXPECT_EQ(one.setDuplex(true), noDuplex);
    EXPECT_EQ(one.setDuplex(false), QString());
    EXPECT_TRUE(one.next().page);
}

TEST(ScannerOptionChoice, FromTheListsScannersOffer) {
    const struct {
        QStringList sources;
        QString oneSide, bothSides;
    } feeders[] = {
        {{u"Flatbed"_qs, u"Automatic Document Feeder"_qs}, u"Automatic Document Feeder"_qs, {}},
        {{u"ADF Front"_qs, u"ADF Back"_qs, u"ADF Duplex"_qs}, u"ADF Front"_qs, u"ADF Duplex"_qs},
        {{u"Flatbed"_qs, u"ADF"_qs, u"Duplex"_qs}, u"ADF"_qs, u"Duplex"_qs},
        {{u"FlatBed"_qs, u"Automatic Document Feeder(left aligned)"_qs,
          u"Automatic Document Feeder(left aligned,Duplex)"_qs},
         u"Automatic Document Feeder(left aligned)"_qs,
         u"Automatic Document Feeder(left aligned,Duplex)"_qs},
        {{u"Flatbed"_qs, u"Transparency Adapter"_qs}, {}, {}},
        {{u"ADF Back"_qs, u"ADF Duplex"_qs}, {}, u"ADF Duplex"_qs},
    };
    for (const auto& f : feeders) {
        EXPECT_EQ(feederSource(f.sources, false), f.oneSide) << f.sources.join(u'|').toStdString();
        EXPECT_EQ(feederSource(f.sources, true), f.bothSides) << f.sources.join(u'|').toStdString();
    }
    EXPECT_EQ(greyMode({u"Lineart"_qs, u"Gray"_qs, u"Color"_qs}), u"Gray"_qs);
    EXPECT_EQ(greyMode({u"Binary"_qs, u"True Gray"_qs, u"Color"_qs}), u"True Gray"_qs);
    EXPECT_EQ(greyMode({u"Lineart"_qs, u"Color"_qs}), QString());

    const auto words = [](std::vector<SANE_Word> w, SANE_Value_Type type = SANE_TYPE_INT) {
        static std::vector<std::vector<SANE_Word>> keep;
        w.insert(w.begin(), SANE_Word(w.size()));
        keep.push_back(std::move(w));
        SANE_Option_Descriptor d{};
        d.type = type;
        d.constraint_type = SANE_CONSTRAINT_WORD_LIST;
        d.constraint.word_list = keep.back().data();
        return d;
    };
    const auto range = [](const SANE_Range& r, SANE_Value_Type type = SANE_TYPE_INT) {
        static std::vector<SANE_Range> keep;
        keep.reserve(8);
        keep.push_back(r);
        SANE_Option_Descriptor d{};
        d.type = type;
        d.constraint_type = SANE_CONSTRAINT_RANGE;
        d.constraint.range = &keep.back();
        return d;
    };
    const struct {
        SANE_Option_Descriptor option;
        std::optional<double> dpi;
    } resolutions[] = {
        {words({75, 150, 300, 600}), 150},
        {words({75, 100, 600}), 600},
        {words({75, 100}), std::nullopt},
        {words({SANE_FIX(100), SANE_FIX(200.0), SANE_FIX(400)}, SANE_TYPE_FIXED), 200},
        {range({1, 1200, 1}), 200},
        {range({100, 600, 75}), 175},
        {range({SANE_FIX(50), SANE_FIX(1200), 0}, SANE_TYPE_FIXED), 200},
        {range({300, 1200, 0}), 300},
    };
    for (std::size_t k = 0; k < std::size(resolutions); ++k)
        EXPECT_EQ(nearestResolution(resolutions[k].option, 200), resolutions[k].dpi) << k;
}

TEST(ScannerFrame, EveryDepthAndFormatGivesGrey) {
    const auto params = [](SANE_Frame format, int depth, int pixels, int bytes) {
        SANE_Parameters p{};
        p.format = format;
        p.last_frame = SANE_TRUE;
        p.depth = depth;
        p.pixels_per_line = pixels;
        p.bytes_per_line = bytes;
        p.lines = -1;
        return p;
    };
    const std::uint16_t w16 = 0xff00, d16 = 0x1234;  // in this machine's byte order
    std::vector<unsigned char> sixteen(4, 0);
    std::memcpy(&sixteen[0], &w16, 2);
    std::memcpy(&sixteen[2], &d16, 2);
    const struct {
        const char* what;
        SANE_Parameters p;
        std::vector<unsigned char> bytes;
        std::vector<std::vector<int>> page;  // empty: not readable
    } cases[] = {
        {"8-bit grey, lines padded, a partial last line",
         params(SANE_FRAME_GRAY, 8, 3, 4),
         {1, 2, 3, 99, 4, 5, 6, 99, 7},
         {{1, 2, 3}, {4, 5, 6}}},
        {"1-bit grey: set is black, read across bytes",
         params(SANE_FRAME_GRAY, 1, 10, 3),
         {0b10100000, 0b01000000, 0xff},
         {{0, 255, 0, 255, 255, 255, 255, 255, 255, 0}}},
        {"16-bit grey: the high byte", params(SANE_FRAME_GRAY, 16, 2, 4), sixteen, {{255, 0x12}}},
        {"8-bit RGB", params(SANE_FRAME_RGB, 8, 2, 6), {255, 0, 0, 0, 0, 255}, {{76, 29}}},
        {"16-bit RGB",
         params(SANE_FRAME_RGB, 16, 1, 6),
         [&] {
             std::vector<unsigned char> b(6);
             for (int c = 0; c < 3; ++c) std::memcpy(&b[std::size_t(2 * c)], &w16, 2);
             return b;
         }(),
         {{255}}},
        {"lines shorter than their pixels", params(SANE_FRAME_GRAY, 8, 5, 4), {1, 2, 3, 4}, {}},
        {"4-bit samples", params(SANE_FRAME_GRAY, 4, 2, 1), {0x12}, {}},
        {"one colour of a three-pass scan", params(SANE_FRAME_RED, 8, 2, 2), {1, 2}, {}},
        {"no whole line", params(SANE_FRAME_GRAY, 8, 4, 4), {1, 2, 3}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat page = frameToGrey(c.p, c.bytes.data(), c.bytes.size());
        if (c.page.empty()) {
            EXPECT_TRUE(page.empty());
            continue;
        }
        ASSERT_EQ(page.rows, int(c.page.size()));
        ASSERT_EQ(page.cols, int(c.page[0].size()));
        for (int y = 0; y < page.rows; ++y)
            for (int x = 0; x < page.cols; ++x)
                EXPECT_EQ(page.at<uchar>(y, x), c.page[std::size_t(y)][std::size_t(x)])
                    << y << ',' << x;
    }
}

namespace {

// A scanner of the test's own behind the SANE calls: its options from lists, its pages a grey
// ramp, its faults where the test puts them. One at a time.
struct StandIn {
    QStringList sources;  // none: no source option
    QStringList modes{u"Lineart"_qs, u"Gray"_qs, u"Color"_qs};
    std::vector<SANE_Word> resolutions{3, 150, 200, 300};  // a word list, its count first
    bool duplexSwitch = false;
    std::string type = "sheetfed scanner";
    int pages = 4;                               // before the feeder is empty
    std::map<int, SANE_Status> atStart, atRead;  // page (from 1) → status
    bool stallAtRead = false;
    SANE_Parameters frame{SANE_FRAME_GRAY, SANE_TRUE, 40, 40, -1, 8};
    int rows = 30;

    // What the source did.
    std::map<std::string, std::string> set;
    int opens = 0, closes = 0, starts = 0;
    std::atomic<int> cancels{0};
    // A scan started and neither sent to its end nor cancelled: a scanner is busy with it.
    std::atomic<bool> running{false};

    // The options as the source sees them.
    std::vector<SANE_Option_Descriptor> options;
    std::vector<std::string> optionNames;
    std::vector<std::vector<const char*>> lists;
    std::vector<QByteArray> words;
    std::map<int, std::string> strings;
    std::map<int, SANE_Word> numbers;
    SANE_Device device{"standin:0", "Stand", "In", nullptr};
    const SANE_Device* devices[2] = {&device, nullptr};
    int page = 0;
    std::size_t sent = 0;
    std::mutex m;
    std::condition_variable cancelled;

    void build() {
        options.clear();
        lists.clear();
        words.clear();
        options.push_back({"",
                           "",
                           "",
                           SANE_TYPE_INT,
                           SANE_UNIT_NONE,
                           sizeof(SANE_Word),
                           SANE_CAP_SOFT_DETECT,
                           SANE_CONSTRAINT_NONE,
                           {}});
        lists.reserve(2);
        const auto stringList = [&](const char* name, const QStringList& values) {
            lists.emplace_back();
            for (const QString& v : values) words.push_back(v.toUtf8());
            words.reserve(words.size() + 8);
            std::size_t from = words.size() - std::size_t(values.size());
            for (std::size_t k = from; k < words.size(); ++k)
                lists.back().push_back(words[k].constData());
            lists.back().push_back(nullptr);
            SANE_Option_Descriptor d{name,
                                     "",
                                     "",
                                     SANE_TYPE_STRING,
                                     SANE_UNIT_NONE,
                                     64,
                                     SANE_CAP_SOFT_DETECT | SANE_CAP_SOFT_SELECT,
                                     SANE_CONSTRAINT_STRING_LIST,
                                     {}};
            d.constraint.string_list = lists.back().data();
            options.push_back(d);
            strings[int(options.size()) - 1] = values.isEmpty() ? "" : values[0].toStdString();
        };
        words.reserve(64);
        if (!sources.isEmpty()) stringList("source", sources);
        stringList("mode", modes);
        SANE_Option_Descriptor res{"resolution",
                                   "",
                                   "",
                                   SANE_TYPE_INT,
                                   SANE_UNIT_DPI,
                                   sizeof(SANE_Word),
                                   SANE_CAP_SOFT_DETECT | SANE_CAP_SOFT_SELECT,
                                   SANE_CONSTRAINT_WORD_LIST,
                                   {}};
        res.constraint.word_list = resolutions.data();
        options.push_back(res);
        numbers[int(options.size()) - 1] = 75;
        if (duplexSwitch) {
            options.push_back({"duplex",
                               "",
                               "",
                               SANE_TYPE_BOOL,
                               SANE_UNIT_NONE,
                               sizeof(SANE_Word),
                               SANE_CAP_SOFT_DETECT | SANE_CAP_SOFT_SELECT,
                               SANE_CONSTRAINT_NONE,
                               {}});
            numbers[int(options.size()) - 1] = SANE_FALSE;
        }
        device.type = type.c_str();
    }
};

StandIn* standIn = nullptr;

const SaneCalls& standInCalls() {
    static const SaneCalls calls{
        [](SANE_Int*, SANE_Auth_Callback) { return SANE_STATUS_GOOD; },
        [] {},
        [](const SANE_Device*** list, SANE_Bool) {
            *list = standIn->devices;
            return SANE_STATUS_GOOD;
        },
        [](SANE_String_Const name, SANE_Handle* h) {
            if (std::strcmp(name, "standin:0") != 0) return SANE_STATUS_INVAL;
            ++standIn->opens;
            standIn->build();
            *h = standIn;
            return SANE_STATUS_GOOD;
        },
        [](SANE_Handle) { ++standIn->closes; },
        [](SANE_Handle, SANE_Int n) -> const SANE_Option_Descriptor* {
            return n >= 0 && std::size_t(n) < standIn->options.size()
                       ? &standIn->options[std::size_t(n)]
                       : nullptr;
        },
        [](SANE_Handle, SANE_Int n, SANE_Action action, void* value, SANE_Int*) {
            StandIn& s = *standIn;
            if (n == 0 && action == SANE_ACTION_GET_VALUE) {
                *static_cast<SANE_Word*>(value) = SANE_Word(s.options.size());
                return SANE_STATUS_GOOD;
            }
            if (n <= 0 || std::size_t(n) >= s.options.size()) return SANE_STATUS_INVAL;
            const SANE_Option_Descriptor& d = s.options[std::size_t(n)];
            if (d.type == SANE_TYPE_STRING) {
                if (action == SANE_ACTION_GET_VALUE) {
                    std::strcpy(static_cast<char*>(value), s.strings[n].c_str());
                    return SANE_STATUS_GOOD;
                }
                const char* v = static_cast<const char*>(value);
                for (const char* const* w = d.constraint.string_list; *w; ++w)
                    if (std::strcmp(*w, v) == 0) {
                        s.strings[n] = v;
                        s.set[d.name] = v;
                        return SANE_STATUS_GOOD;
                    }
                return SANE_STATUS_INVAL;
            }
            if (action == SANE_ACTION_GET_VALUE) {
                *static_cast<SANE_Word*>(value) = s.numbers[n];
                return SANE_STATUS_GOOD;
            }
            const SANE_Word v = *static_cast<SANE_Word*>(value);
            if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST &&
                std::find(d.constraint.word_list + 1,
                          d.constraint.word_list + 1 + d.constraint.word_list[0],
                          v) == d.constraint.word_list + 1 + d.constraint.word_list[0])
                return SANE_STATUS_INVAL;
            s.numbers[n] = v;
            s.set[d.name] = std::to_string(v);
            return SANE_STATUS_GOOD;
        },
        [](SANE_Handle) {
            StandIn& s = *standIn;
            ++s.starts;
            if (s.running) return SANE_STATUS_DEVICE_BUSY;
            if (s.page >= s.pages) return SANE_STATUS_NO_DOCS;
            const auto fault = s.atStart.find(s.page + 1);
            if (fault != s.atStart.end()) {
                const SANE_Status status = fault->second;
                s.atStart.erase(fault);
                return status;
            }
            ++s.page;
            s.sent = 0;
            s.running = true;
            return SANE_STATUS_GOOD;
        },
        [](SANE_Handle, SANE_Parameters* p) {
            *p = standIn->frame;
            return SANE_STATUS_GOOD;
        },
        [](SANE_Handle, SANE_Byte* data, SANE_Int most, SANE_Int* length) {
            StandIn& s = *standIn;
            *length = 0;
            if (s.stallAtRead) {
                // Nothing comes until the scan is cancelled; a source that never cancels fails
                // the test here instead of hanging it.
                std::unique_lock held(s.m);
                return s.cancelled.wait_for(held, std::chrono::seconds(30),
                                            [&] { return s.cancels > 0; })
                           ? SANE_STATUS_CANCELLED
                           : SANE_STATUS_IO_ERROR;
            }
            const auto fault = s.atRead.find(s.page);
            if (fault != s.atRead.end()) return fault->second;
            const std::size_t total = std::size_t(s.rows) * std::size_t(s.frame.bytes_per_line);
            if (s.sent >= total) {
                s.running = false;
                return SANE_STATUS_EOF;
            }
            const std::size_t n = std::min(total - s.sent, std::size_t(std::min(most, 100)));
            for (std::size_t k = 0; k < n; ++k)
                data[k] = SANE_Byte((s.sent + k) / std::size_t(s.frame.bytes_per_line) * 8);
            s.sent += n;
            *length = SANE_Int(n);
            return SANE_STATUS_GOOD;
        },
        [](SANE_Handle) {
            {
                const std::lock_guard held(standIn->m);
                ++standIn->cancels;
                standIn->running = false;
            }
            standIn->cancelled.notify_all();
        },
    };
    return calls;
}

struct WithStandIn {
    StandIn scanner;
    QTemporaryDir out;
    WithStandIn() { standIn = &scanner; }
    ~WithStandIn() { standIn = nullptr; }
    std::unique_ptr<ScannerSource> source(bool duplex) {
        return std::make_unique<ScannerSource>(u"standin:0"_qs, out.path(), duplex, standInCalls());
    }
};

}  // namespace

TEST(ScannerStandIn, ADuplexFeederGivesBothSidesInTurn) {
    WithStandIn rig;
    rig.scanner.sources = {u"Flatbed"_qs, u"ADF Front"_qs, u"ADF Back"_qs, u"ADF Duplex"_qs};
    auto source = rig.source(false);
    ASSERT_EQ(source->open(), QString());
    EXPECT_EQ(rig.scanner.set["source"], "ADF Front");
    ASSERT_EQ(source->setDuplex(true), QString());
    EXPECT_EQ(rig.scanner.set["source"], "ADF Duplex");
    EXPECT_EQ(rig.scanner.set["mode"], "Gray");
    EXPECT_EQ(rig.scanner.set["resolution"], "200");
    QStringList names;
    for (ScanStep step = source->next(); step.page; step = source->next())
        names.append(QFileInfo(step.page->ref.file).fileName());
    EXPECT_EQ(names, (QStringList{u"0001-a.png"_qs, u"0001-b.png"_qs, u"0002-a.png"_qs,
                                  u"0002-b.png"_qs}));
    EXPECT_TRUE(source->next().feederEmpty);
    // The pages as sent: 30 lines whose grey steps by 8.
    const cv::Mat page = readPng(rig.out.filePath(u"0002-b.png"_qs));
    ASSERT_EQ(page.size(), cv::Size(40, 30));
    EXPECT_EQ(page.at<uchar>(29, 0), 29 * 8);
}

TEST(ScannerStandIn, TheFeederIsChosenOrTheScannerRefused) {
    const QString noFeeder = u"Tarayıcının kağıt besleyicisi (ADF) yok"_qs;
    const struct {
        const char* what;
        QStringList sources;
        std::string type;
        bool duplexSwitch;
        bool duplex;
        QString why;
    } cases[] = {
        {"a flatbed and its transparency unit",
         {u"Flatbed"_qs, u"Transparency Adapter"_qs},
         "flatbed scanner",
         false,
         false,
         noFeeder},
        {"no source, a flatbed", {}, "flatbed scanner", false, false, noFeeder},
        {"no source, a sheet-fed scanner", {}, "sheetfed scanner", false, false, {}},
        {"a duplex switch beside the feeder",
         {u"Flatbed"_qs, u"ADF"_qs},
         "multi-function peripheral",
         true,
         true,
         {}},
        {"neither a duplex source nor a switch",
         {u"ADF"_qs},
         "sheetfed scanner",
         false,
         true,
         u"Tarayıcı kağıdın iki yüzünü birden tarayamıyor; formun arka yüzünde de pencereler var."_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WithStandIn rig;
        rig.scanner.sources = c.sources;
        rig.scanner.type = c.type;
        rig.scanner.duplexSwitch = c.duplexSwitch;
        auto source = rig.source(c.duplex);
        EXPECT_EQ(source->open(), c.why);
        if (c.why.isEmpty()) {
            EXPECT_TRUE(source->next().page);
            if (c.duplexSwitch) {
                EXPECT_EQ(rig.scanner.set["duplex"], std::to_string(SANE_TRUE));
            }
        } else {
            // Refused: closed, nothing fed.
            EXPECT_EQ(rig.scanner.closes, rig.scanner.opens);
            EXPECT_EQ(rig.scanner.starts, 0);
        }
    }
    // A scanner that offers nothing fine enough to read a sheet.
    WithStandIn rig;
    rig.scanner.sources = {u"ADF"_qs};
    rig.scanner.resolutions = {2, 75, 100};
    EXPECT_EQ(rig.source(false)->open(), u"Tarayıcı 200 dpi'ye (en az 150 dpi) ayarlanamadı"_qs);
}

TEST(ScannerStandIn, FaultsWhenAScanStartsOrStalls) {
    const struct {
        const char* what;
        std::map<int, SANE_Status> atStart, atRead;
        bool stall;
        QString fault;
        bool opensAgain;
    } cases[] = {
        {"a jam as the sheet is taken",
         {{2, SANE_STATUS_JAMMED}},
         {},
         false,
         u"Tarayıcıda kağıt sıkıştı"_qs,
         false},
        {"the scanner lost as the sheet is taken",
         {{2, SANE_STATUS_IO_ERROR}},
         {},
         false,
         u"Tarayıcıyla bağlantı kesildi"_qs,
         true},
        {"access taken away while reading",
         {},
         {{2, SANE_STATUS_ACCESS_DENIED}},
         false,
         u"Tarayıcıya erişim izni yok"_qs + kRefeed,
         true},
        {"the feeder empty at the first read", {}, {{2, SANE_STATUS_NO_DOCS}}, false, {}, false},
        {"the page ended before anything came",
         {},
         {{2, SANE_STATUS_EOF}},
         false,
         u"Tarayıcı boş görüntü verdi"_qs + kRefeed,
         false},
        {"a scanner that stops sending",
         {},
         {},
         true,
         u"Tarayıcı yanıt vermiyor"_qs + kRefeed,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WithStandIn rig;
        rig.scanner.sources = {u"ADF"_qs};
        rig.scanner.atStart = c.atStart;
        rig.scanner.atRead = c.atRead;
        auto source = rig.source(false);
        ASSERT_EQ(source->open(), QString());
        ASSERT_TRUE(source->next().page);
        rig.scanner.stallAtRead = c.stall;
        // Short only while the stand-in sends nothing until cancelled: a page that is sent is
        // never given up, however slowly this machine runs.
        if (c.stall) source->setStallLimit(std::chrono::milliseconds(50));
        const ScanStep step = source->next();
        source->setStallLimit(std::chrono::minutes(2));
        EXPECT_FALSE(step.page);
        EXPECT_EQ(step.fault, c.fault);
        EXPECT_EQ(step.feederEmpty, c.fault.isEmpty());
        EXPECT_EQ(rig.scanner.closes, c.opensAgain ? 1 : 0);
        // Cancelled, not left mid-page; the operator's Yes feeds the sheet again.
        EXPECT_GE(rig.scanner.cancels, 1);
        rig.scanner.stallAtRead = false;
        rig.scanner.atRead.clear();
        source->resume();
        const ScanStep next = source->next();
        ASSERT_TRUE(next.page) << next.fault.toStdString();
        EXPECT_EQ(rig.scanner.opens, c.opensAgain ? 2 : 1);
        EXPECT_EQ(QFileInfo(next.page->ref.file).fileName(), u"0002-a.png"_qs);
    }
}

namespace {

const QString kForm = QStringLiteral(
    "20=48=5=D=*= =\n"
    "02=06=01=05=1=Y=ABCDE=T0=Cevaplar=\n"
    "08=08=01=04=1=K=ABCD=T0=Kitapçık=\n");

// A batch of the form above read from the test backend's first scanner.
struct ScannerBatch {
    QTemporaryDir dir;
    QString data() const { return dir.filePath(u"cevap.dat"_qs); }

    ScannerBatch() {
        varnel::testing::guiApp();
        QFile f(dir.filePath(u"deneme.fmt"_qs));
        f.open(QIODevice::WriteOnly);
        f.write(toCp1254(kForm));
    }
    QStringList run(const QStringList& answers) {
        ScriptedOperator op(answers);
        ProgramState state(op);
        programStart(state, dir.path());
        selectReader(state.settings, ReaderKind::Image);
        state.settings.imageSource = ImageSource::Scanner;
        state.settings.imageScanner = u"test:0"_qs;
        state.settings.secondTray = true;
        op.setOpenFileAnswer(data());
        startOrContinueBatch(state, u"deneme"_qs);
        programExit(state, u"deneme"_qs);
        return op.transcript();
    }
    QStringList evidence() const {
        return readTextLines(dir.filePath(u"goruntuler/kagitlar.txt"_qs)).value_or(QStringList{});
    }
};

}  // namespace

// The test backend's pictures are no answer sheets: each page is an error sheet with its reason
// and file; the empty feeder is the empty tray, and Yes reads the stack put in again.
TEST(ScannerBatch, TestBackendPagesAreErrorSheetsAndTheEmptyFeederTheEmptyTray) {
    testBackend({u"test-picture \"Grid\""_qs});
    ScannerBatch b;
    const QStringList transcript = b.run({u"Yes"_qs, u"No"_qs});
    const QString all = transcript.join(u'\n');
    EXPECT_EQ(transcript.filter(u"Tepsi Boş"_qs).size(), 2) << all.toStdString();
    const QStringList unread = transcript.filter(u"display Okunamayan sayfa: "_qs);
    ASSERT_EQ(unread.size(), 20) << all.toStdString();
    EXPECT_TRUE(unread[0].startsWith(u"display Okunamayan sayfa: 0001-a.png\\r"_qs));
    EXPECT_TRUE(unread[19].startsWith(u"display Okunamayan sayfa: 0020-a.png\\r"_qs));
    EXPECT_GT(unread[0].size(), u"display Okunamayan sayfa: 0001-a.png\\r"_qs.size());
    const QStringList evidence = b.evidence();
    ASSERT_EQ(evidence.size(), 20);
    EXPECT_TRUE(evidence[0].contains(u"\thata\t"_qs + b.dir.filePath(u"goruntuler/tarama-"_qs)));
    EXPECT_TRUE(evidence[19].contains(u"/0020-a.png\t1"_qs));
    EXPECT_TRUE(readTextLines(b.data()).value_or(QStringList{u"?"_qs}).isEmpty());
}

// A jam, an open cover, a lost scanner: the Turkish reason and the question to go on; Yes
// feeds again (opening a lost scanner anew) and meets the fault again, No stops the batch.
TEST(ScannerBatch, AFaultAsksToGoOnYesFeedsAgainNoStops) {
    const struct {
        const char* status;
        QString reason;
    } cases[] = {
        {"SANE_STATUS_JAMMED", u"Tarayıcıda kağıt sıkıştı"_qs},
        {"SANE_STATUS_COVER_OPEN", u"Tarayıcının kapağı açık"_qs},
        {"SANE_STATUS_IO_ERROR", u"Tarayıcıyla bağlantı kesildi"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        testBackend({QStringLiteral("read-status-code \"%1\"").arg(QLatin1String(c.status))});
        ScannerBatch b;
        const QStringList transcript = b.run({u"Yes"_qs, u"No"_qs});
        const QString all = transcript.join(u'\n');
        const QString asked = u"message YesNo "_qs + c.reason +
                              u"\\rSon kağıt okunmadı: yeniden besleyiniz.\\rDevam edilecek mi?"_qs;
        EXPECT_EQ(all.count(asked + u"\nanswer Yes"_qs), 1) << all.toStdString();
        EXPECT_EQ(all.count(asked + u"\nanswer No"_qs), 1) << all.toStdString();
        EXPECT_EQ(transcript.filter(u"Tepsi Boş"_qs).size(), 0);
        EXPECT_TRUE(b.evidence().isEmpty());
    }
}

TEST(ScannerBatch, ATwoSidedFormOnASimplexScannerIsRefusedAtSetUp) {
    testBackend();
    ScannerBatch b;
    QFile f(b.dir.filePath(u"deneme.fmt"_qs));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QFile sample(QStringLiteral(VARNEL_SOURCE_DIR "/samples/deneme.fmt"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    f.write(sample.readAll());
    f.close();
    const QString all = b.run({}).join(u'\n');
    EXPECT_TRUE(all.contains(
        u"message OK Tarayıcı kağıdın iki yüzünü birden tarayamıyor; formun arka yüzünde de "
        u"pencereler var."_qs))
        << all.toStdString();
    EXPECT_TRUE(b.evidence().isEmpty());
}

// The feeder puts a sheet out as it scans it: a program that ends before the sheet is decided
// on names it at the next start.
TEST(ScannerBatch, ASheetScannedButNeverDecidedOnIsNamedAtTheNextStart) {
    testBackend({u"test-picture \"Grid\""_qs});
    ScannerBatch b;
    struct EndsAtTheSecondPage : ScriptedOperator {
        int pages = 0;
        void showDisplay(const QString& text) override {
            ScriptedOperator::showDisplay(text);
            if (text.startsWith(u"Okunamayan sayfa"_qs) && ++pages == 2) throw ProgramEnd{};
        }
    } op;
    {
        ProgramState state(op);
        programStart(state, b.dir.path());
        selectReader(state.settings, ReaderKind::Image);
        state.settings.imageSource = ImageSource::Scanner;
        state.settings.imageScanner = u"test:0"_qs;
        state.settings.secondTray = true;
        op.setOpenFileAnswer(b.data());
        EXPECT_THROW(startOrContinueBatch(state, u"deneme"_qs), ProgramEnd);
    }
    ScriptedOperator again;
    {
        ProgramState state(again);
        programStart(state, b.dir.path());
    }
    const QString all = again.transcript().join(u'\n');
    EXPECT_TRUE(all.contains(u"Son okunan kağıt (1. kağıt) kaydedilmedi: yeniden okutunuz."_qs))
        << all.toStdString();
}
