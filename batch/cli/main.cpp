// varnel-batch: one batch of the reading program without its window, for automation,
// support and tests.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "batch/batch_runner.h"
#include "text/platform.h"
#include "text/program_usage.h"

namespace {

const varnel::ProgramUsage kProgram{
    QStringLiteral("varnel-batch"),
    QStringLiteral(
        "Kullanım: varnel-batch --dir PROGRAM_KLASÖRÜ --form AD --data VERİ_DOSYASI\n"
        "                       [--answers DOSYA] [--stop-after N] [--continue]\n"
        "                       [--leftover-data DOSYA] [--simulated-time]\n"
        "                       [--reader usb|serial|nanhao|image] [--pages KLASÖR]\n"
        "Bir okuma işini pencere olmadan yürütür: program başlangıcı, AD formuyla \"&Oku\",\n"
        "iş bitene dek kağıtlar ve \"Çı&kış\". Her olay standart çıktıda bir satırdır.\n"
        "--reader ayarlar ne derse desin okuyucuyu seçer; --pages KLASÖR'deki sayfa\n"
        "görüntülerini görüntü okuyucusuyla okur.\n")};

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = varnel::answerHelpOrVersion(kProgram, argc, argv)) return *status;
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const varnel::ParsedArguments parsed = varnel::parseRunnerArguments(arguments);
    if (!parsed.options) return varnel::refuseCall(kProgram, parsed.error);
    // A folder that is not there would only be told as a database that cannot be opened.
    if (!QFileInfo(parsed.options->programDir).isDir())
        return varnel::refuseCall(
            kProgram, QStringLiteral("program klasörü yok: ") + parsed.options->programDir);
    // As the dialog takes a choice: the data file's folder must be there.
    if (!QFileInfo(parsed.options->dataFile).absoluteDir().exists())
        return varnel::refuseCall(
            kProgram, QStringLiteral("veri dosyasının klasörü yok: ") + parsed.options->dataFile);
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
