// Any bytes as a page: a PNG, JPEG, TIFF or PDF file of them, or their pixels as a grey image,
// read against a small form. Every page that does not read says why; none crashes or hangs.
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <opencv2/core.hpp>

#include "formdef/form_reader.h"
#include "image/page_reading.h"
#include "sheet/sheet_code.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

const QByteArray kForm =
    "63=48=5=D=*= =\r\n"
    "03=03=01=04=1=K=ABCD=T0=Kitapcik=\r\n"
    "05=44=01=05=1=Y=ABCDE=T0=Cevaplar 1-40=\r\n";

struct Form {
    FormDefinition form = parseFormDefinition(splitTextLines(fromCp1254(kForm)));
    sheet::SheetGeometry geometry = *sheet::layoutSheet(form).sheet;
    image::PageExpect expect{&form, &geometry, QStringLiteral("sade"), sheet::formChecksum(kForm)};
};

const char* const kSuffixes[] = {".png", ".jpg", ".tif", ".pdf"};

void check(const image::PageReading& r) {
    if (!r.ok && r.reason.isEmpty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Form f;
    static const QString file = QDir::temp().filePath(
        QStringLiteral("image_page_fuzz-%1").arg(QString::number(qint64(::getpid()))));
    if (size < 1) return 0;
    const int mode = data[0] % 5;
    ++data, --size;
    if (mode < 4) {
        const QString path = file + QLatin1String(kSuffixes[mode]);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
        out.close();
        check(image::readPageFile({path, 1}, f.expect));
        QFile::remove(path);
        return 0;
    }
    // The bytes as pixels, rows of the width the first two say.
    if (size < 2) return 0;
    const int width = 16 + (data[0] << 8 | data[1]) % 2048;
    data += 2, size -= 2;
    const int rows = int(size / std::size_t(width));
    if (rows < 16) return 0;
    const cv::Mat grey(rows, width, CV_8UC1, const_cast<std::uint8_t*>(data));
    try {
        check(image::readPageImage(grey, f.expect));
    } catch (const cv::Exception&) {
        // The reader's caller makes it an error sheet, as for a file (readPageFile).
    }
    return 0;
}
