#pragma once
// Pages of random sheets the simulated scanner made at 200 dpi (tests/support/page_accuracy.h)
// for the image reader's benchmarks, made once a run into a temporary folder.

#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "image/page_reading.h"
#include "tests/support/gui_app.h"
#include "tests/support/page_accuracy.h"

namespace varnel::bench {

inline constexpr int kDistinctPages = 24;

// A form whose sheets never ask the operator anything: a booklet box and forty answers.
inline const QByteArray kPlainForm =
    "63=48=5=D=*= =\r\n"
    "03=03=01=04=1=K=ABCD=T0=Kitapcik=\r\n"
    "05=44=01=05=1=Y=ABCDE=T0=Cevaplar 1-40=\r\n";

struct PageSet {
    QTemporaryDir dir;
    QByteArray bytes;
    FormDefinition form;
    sheet::SheetGeometry geometry;
    image::PageExpect expect;
    QStringList files;
};

// Pages of random sheets of the form under a distortion set, made once a run.
inline const PageSet& pageSet(const QString& set,
                              const QString& formName = QStringLiteral("sinav")) {
    static std::map<QString, std::unique_ptr<PageSet>> made;
    std::unique_ptr<PageSet>& p = made[formName + u'/' + set];
    if (p) return *p;
    testing::guiApp();
    p = std::make_unique<PageSet>();
    p->bytes = formName == u"sade" ? kPlainForm : testing::accuracy::sampleBytes(formName);
    p->form = parseFormDefinition(splitTextLines(fromCp1254(p->bytes)));
    p->geometry = *sheet::layoutSheet(p->form).sheet;
    p->expect = {&p->form, &p->geometry, formName, sheet::formChecksum(p->bytes)};
    testing::AccuracyRun run{formName, set, 200, kDistinctPages, 2026, false};
    testing::accuracy::scanRun(run, p->form, p->bytes, p->dir.path());
    for (const QString& name : QDir(p->dir.path()).entryList(QDir::Files, QDir::Name))
        p->files << p->dir.filePath(name);
    return *p;
}

}  // namespace varnel::bench
