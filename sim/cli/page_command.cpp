/*
 * Prints the sheets of a deck as scanned page files into an empty folder and lists them in
 * pages.txt. The whole command line is checked first, then the form, the deck's existence and the
 * folder, and only then is the folder made and the deck fed sheet by sheet through a PageScanner.
 * Each failure returns at once and removes nothing: pages written before it stay, and a second run
 * into that folder is refused because it is no longer empty.
 */
#include "sim/cli/page_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

#include "formdef/form_reader.h"
#include "scans/page_scanner.h"
#include "sim/deck_feed.h"
#include "text/folder.h"

namespace varnel {
namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "varnel-deck: %s\n", qPrintable(message));
    return 1;
}

// QSaveFile writes to a temporary file that takes the real name in commit(). After a short or
// failed write commit() is not reached, so no half-written page appears under its name.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

int pageCommand(const ProgramUsage& program, int argc, char** argv) {
    const auto usage = [&program](const QString& why) { return refuseCall(program, why); };
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QString dir, formPath, deckPath;
    scans::ScanOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        const QString value = hasValue ? args[i + 1] : QString();
        // Reads the next argument as a number from low to high, both included. Only on success
        // does it set `into` and step i past the value; on failure the caller returns with the
        // usage.
        auto number = [&](int low, int high, int& into) {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < low || n > high) return false;
            into = n;
            ++i;
            return true;
        };
        // Stands before the test for a value because it is the one option that takes none, so it
        // may come last.
        if (a == u"--iki-yuzlu") {
            options.sheet.doubleSidedPaper = true;
        } else if (!a.startsWith(u"--")) {
            // Whatever does not begin with two dashes is the deck, wherever it stands among the
            // options; a second one is refused.
            if (!deckPath.isEmpty()) return usage(QStringLiteral("Bir deste dosyası verilir."));
            deckPath = a;
        } else if (!hasValue) {
            return usage(a + QStringLiteral(" bir değer ister."));
        } else if (a == u"--pages") {
            dir = args[++i];
        } else if (a == u"--form") {
            formPath = args[++i];
        } else if (a == u"--exam") {
            options.exam = args[++i];
        } else if (a == u"--dpi") {
            if (!number(100, 600, options.dpi))
                return usage(QStringLiteral("--dpi 100 ile 600 arasında bir sayı ister."));
        } else if (a == u"--seed") {
            bool ok = false;
            // toUInt refuses a minus sign and numbers beyond 32 bits as well as words, so `ok`
            // covers all of these.
            options.seed = value.toUInt(&ok);
            if (!ok) return usage(QStringLiteral("--seed bir sayı ister."));
            ++i;
        } else if (a == u"--distort") {
            const auto d = scans::distortionNamed(value);
            if (!d)
                return usage(QStringLiteral("Bozulma şunlardan biri olur: ") +
                             scans::distortionNames().join(QStringLiteral(", ")));
            options.distortion = *d;
            ++i;
        } else if (a == u"--page") {
            if (value.compare(u"a4", Qt::CaseInsensitive) == 0)
                options.sheet.paper = sheet::Paper::A4;
            else if (value.compare(u"letter", Qt::CaseInsensitive) == 0)
                options.sheet.paper = sheet::Paper::Letter;
            else
                return usage(QStringLiteral("Kağıt boyu a4 ya da letter olur: ") + value);
            ++i;
        } else {
            return usage(QStringLiteral("Bilinmeyen seçenek: ") + a);
        }
    }
    if (dir.isEmpty() || formPath.isEmpty() || deckPath.isEmpty())
        return usage(QStringLiteral("--pages, --form ve bir deste dosyası gerekir."));

    const QFileInfo info(formPath);
    // From here on the path that was found is used for reading and for the form's base name, while
    // messages keep the path as typed.
    const QString form = info.exists() ? formPath : folderEntry(info.path(), info.fileName());
    QFile formFile(form);
    if (!formFile.open(QIODevice::ReadOnly)) return fail(formPath + QStringLiteral(" okunamadı."));
    // The scanner is given the form file's raw bytes as well as the definition parsed from them.
    const QByteArray fmtBytes = formFile.readAll();
    const std::optional<FormDefinition> definition = readFormDefinition(form);
    if (!definition) return fail(formPath + QStringLiteral(" okunamadı."));
    // Tested before the folder is made, so that a mistyped deck name does not leave an empty
    // folder behind.
    if (!QFileInfo::exists(deckPath)) return fail(deckPath + QStringLiteral(" okunamadı."));
    // The pages go into a folder of their own: a user's files are never written over.
    const QDir out(dir);
    // Hidden entries count, so a folder with only dot files is not empty; "." and ".." must be
    // left out, or no folder would ever be. A folder that does not exist passes and is made by
    // mkpath, with its parents.
    if (out.exists() && !out.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        return fail(dir +
                    QStringLiteral(" boş değil; sayfalar boş ya da yeni bir klasöre yazılır."));
    if (!QDir().mkpath(dir)) return fail(dir + QStringLiteral(" klasörü açılamadı."));

    // The platform is chosen when the application object is built, so this must come first;
    // "offscreen" lets the command run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is shown only the program's name, so it does not try to read this command's options.
    // QGuiApplication keeps a reference to the count, which must therefore live as long as app.
    int appArgc = 1;
    QGuiApplication app(appArgc, argv);

    scans::PageScanner scanner(*definition, QFileInfo(form).completeBaseName(), fmtBytes, options);
    if (!scanner.error().isEmpty()) return fail(scanner.error());
    // Declared before the feed because the feed's callback writes to it. A fault further down the
    // deck may be reported only while sheets are being taken, hence the test after the loop.
    QString deckError;
    sim::DeckFeed feed =
        sim::DeckFeed::fromFile(deckPath, [&](const QString& e) { deckError = e; });
    QStringList manifest;
    int pages = 0;
    while (feed.front()) {
        for (const scans::ScannedPage& page : scanner.scan(feed.take())) {
            // A page without bytes counts as a failure, not as an empty file.
            if (page.bytes.isEmpty() || !writeFile(out.filePath(page.fileName), page.bytes))
                return fail(out.filePath(page.fileName) + QStringLiteral(" yazılamadı."));
            QString line = QStringLiteral("%1 sheet %2 %3")
                               .arg(page.fileName)
                               .arg(page.sheet)
                               .arg(page.back ? QStringLiteral("back") : QStringLiteral("front"));
            if (!page.what.isEmpty()) line += u' ' + page.what;
            manifest << line;
            ++pages;
        }
    }
    // Comes before the count of sheets: a fault in the very first sheet also leaves none taken,
    // and its own message says more than "cannot be read".
    if (!deckError.isEmpty()) return fail(deckPath + QStringLiteral(", ") + deckError);
    if (feed.taken() == 0) return fail(deckPath + QStringLiteral(" okunamadı."));
    // Written last, so a folder that holds pages.txt holds every page listed in it.
    if (!writeFile(out.filePath(QStringLiteral("pages.txt")),
                   (manifest.join(u'\n') + u'\n').toUtf8()))
        return fail(out.filePath(QStringLiteral("pages.txt")) + QStringLiteral(" yazılamadı."));
    std::printf("%d sayfa: %s\n", pages, qPrintable(dir));
    return 0;
}

}  // namespace varnel
