// varnel-report: scores a batch's data file against its key and writes an HTML report of
// the scores and of how each question worked, with the student rows, the question figures,
// a workbook and result slips when asked.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <memory>

#include "report/options.h"
#include "report/report.h"
#include "report/report_error.h"
#include "text/program_usage.h"

using namespace varnel::report;

namespace {

// Writes UTF-8 bytes whatever the locale, so the Turkish letters come out the same everywhere.
void print(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
}

// The slips are drawn with Qt's fonts, which want a GUI application; no window is shown,
// so it runs on the offscreen platform whatever the desktop.
bool wantsSlips(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--slips") == 0) return true;
    return false;
}

// A GUI application run by a user without a session (root in a terminal, a service) warns
// that it has no runtime folder; it needs none, and the warning is no news to the user.
void quietAboutTheRuntimeFolder(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (text.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR")) return;
    if (type != QtDebugMsg) print(stderr, text + u'\n');
}

}  // namespace

int main(int argc, char** argv) {
    const varnel::ProgramUsage program{QStringLiteral("varnel-report"), usageText()};
    if (const auto status = varnel::answerHelpOrVersion(program, argc, argv)) return *status;
    std::unique_ptr<QCoreApplication> app;
    if (wantsSlips(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietAboutTheRuntimeFolder);
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const ParsedArguments parsed = parseArguments(QCoreApplication::arguments().mid(1));
    if (!parsed.options) return varnel::refuseCall(program, parsed.error);
    try {
        const ReportOutcome done = makeReport(*parsed.options);
        for (const QString& line : done.lines) print(stdout, line + u'\n');
    } catch (const ReportError& e) {
        print(stderr, QStringLiteral("varnel-report: ") + e.message + u'\n');
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
