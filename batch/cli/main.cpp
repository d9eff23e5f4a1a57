// varnel-batch: one batch of the reading program without its window, for automation,
// support and tests.

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "batch/batch_runner.h"
#include "text/platform.h"

namespace {

const char kUsage[] =
    "usage: varnel-batch --dir PROGRAM_DIR --form NAME --data DATA_FILE [--answers FILE]\n"
    "                    [--stop-after N] [--continue] [--leftover-data FILE]\n"
    "                    [--simulated-time]\n";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const varnel::ParsedArguments parsed = varnel::parseRunnerArguments(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "varnel-batch: %s\n%s", parsed.error.toUtf8().constData(), kUsage);
        return varnel::kRunBadArguments;
    }
    // A folder that is not there would only be told as a database that cannot be opened.
    if (!QFileInfo(parsed.options->programDir).isDir()) {
        std::fprintf(stderr, "varnel-batch: no such program folder: %s\n",
                     parsed.options->programDir.toUtf8().constData());
        return varnel::kRunBadArguments;
    }
    // Each line is out as soon as it is told: a runner killed mid-batch leaves a transcript
    // that ends with its last event, not a buffer's worth before it.
    const auto line = [](const QString& text) {
        const QByteArray bytes = text.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        std::fflush(stdout);
    };
    std::function<void(const QString&)> progress;
    if (varnel::stderrIsTerminal()) {
        progress = [](const QString& text) {
            std::fprintf(stderr, "\r%s\033[K", text.toUtf8().constData());
        };
    }
    const int status = varnel::runBatch(*parsed.options, line, progress);
    if (progress) std::fputc('\n', stderr);
    std::fflush(stdout);
    return status;
}
