// varnel-report: scores a batch's data file against its key and writes an HTML report of
// the scores and of how each question worked.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "report/options.h"
#include "report/report.h"
#include "report/report_error.h"
#include "text/program_usage.h"

using namespace varnel::report;

namespace {

void print(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
}

}  // namespace

int main(int argc, char** argv) {
    const varnel::ProgramUsage program{QStringLiteral("varnel-report"), usageText()};
    if (const auto status = varnel::answerHelpOrVersion(program, argc, argv)) return *status;
    const QCoreApplication app(argc, argv);
    const ParsedArguments parsed = parseArguments(QCoreApplication::arguments().mid(1));
    if (!parsed.options) return varnel::refuseCall(program, parsed.error);
    try {
        const ReportOutcome done = makeReport(*parsed.options);
        print(stdout, QStringLiteral("%1 kağıt, %2 soru: %3\n")
                          .arg(done.sheets)
                          .arg(done.questions)
                          .arg(parsed.options->out));
        if (!parsed.options->csv.isEmpty())
            print(stdout, QStringLiteral("%1 öğrenci satırı: %2\n")
                              .arg(done.sheets)
                              .arg(parsed.options->csv));
    } catch (const ReportError& e) {
        print(stderr, QStringLiteral("varnel-report: ") + e.message + u'\n');
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
