// varnel-sim-serial: a simulated Sekonic serial reader on a pseudo-terminal, linked into a
// program folder as "COMn", serving the sheets of a deck.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <chrono>
#include <cstdio>
#include <thread>

#include "pty_link.h"
#include "sim/deck_feed.h"
#include "sim/deck_generator.h"
#include "sim/serial_line.h"
#include "sim/serial_reader.h"
#include "text/folder.h"
#include "text/platform.h"
#include "text/program_usage.h"
#include "text/textfile.h"

namespace {

volatile sig_atomic_t stopRequested = 0;
void onSignal(int) {
    stopRequested = 1;
}

const varnel::ProgramUsage kProgram{
    QStringLiteral("varnel-sim-serial"),
    QStringLiteral(
        "Kullanım: varnel-sim-serial --folder KLASÖR [--deck DOSYA] [--port N] [--duplex]\n"
        "                            [--lines N] [--trays DOSYA] [--no-pace]\n"
        "                            [--status-delay MS]\n"
        "Bir sahte terminalde benzetilmiş bir Sekonic seri okuyucu çalıştırır, onu program\n"
        "klasörüne \"COMn\" olarak bağlar ve destenin kağıtlarını verir; SIGTERM ya da\n"
        "SIGINT ile durur.\n")};

// Writes all of `bytes`, as far as the terminal takes them.
bool writeAll(int fd, const char* bytes, qsizetype count) {
    for (qsizetype done = 0; done < count;) {
        const ssize_t n = ::write(fd, bytes + done, static_cast<std::size_t>(count - done));
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Sleeps `ms` milliseconds, or less when the simulator is told to stop.
void holdBack(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopRequested && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = varnel::answerHelpOrVersion(kProgram, argc, argv)) return *status;
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString folder, deckFile, trayFile;
    int port = 1;
    bool pace = true;
    int statusDelayMs = 0;
    varnel::sim::SerialReaderOptions options;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        auto value = [&]() { return args.isEmpty() ? QString() : args.takeFirst(); };
        if (a == u"--folder")
            folder = value();
        else if (a == u"--deck")
            deckFile = value();
        else if (a == u"--trays")
            trayFile = value();
        else if (a == u"--port")
            port = value().toInt();
        else if (a == u"--lines")
            options.readingLines = value().toInt();
        else if (a == u"--duplex")
            options.duplexMachine = true;
        else if (a == u"--no-pace")
            pace = false;
        else if (a == u"--status-delay")
            statusDelayMs = value().toInt();
        else
            return varnel::refuseCall(kProgram, QStringLiteral("bilinmeyen seçenek: ") + a);
    }
    if (folder.isEmpty()) return varnel::refuseCall(kProgram, QStringLiteral("--folder verilmeli"));
    if (port < 1 || statusDelayMs < 0)
        return varnel::refuseCall(kProgram,
                                  QStringLiteral("--port 1'den, --status-delay 0'dan başlar"));

    // Like the other simulated readers: the folder's "sim-deck.txt", else the demo sheets.
    if (deckFile.isEmpty() && varnel::folderHasFile(folder, QStringLiteral("sim-deck.txt")))
        deckFile = varnel::folderEntry(folder, QStringLiteral("sim-deck.txt"));
    // A deck file is read sheet by sheet as the sheets are fed.
    varnel::sim::DeckFeed deck(varnel::sim::demoDeck());
    if (!deckFile.isEmpty()) {
        deck = varnel::sim::DeckFeed::fromFile(deckFile, [](const QString& error) {
            std::fprintf(stderr, "varnel-sim-serial: %s\n", qPrintable(error));
        });
        if (!deck.error().isEmpty()) return 1;
    }
    const QString source =
        deckFile.isEmpty() ? QStringLiteral("demo sheets") : QStringLiteral("deck ") + deckFile;
    varnel::sim::SerialReaderSim reader(std::move(deck), options);

    varnel::sim::PtyLink pty;
    const QString error = varnel::sim::openPtyLink(folder, port, pty);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "varnel-sim-serial: %s\n", qPrintable(error));
        varnel::sim::closePtyLink(pty);
        return 1;
    }
    ::signal(SIGTERM, onSignal);
    ::signal(SIGINT, onSignal);
    std::printf("varnel-sim-serial: %s -> %s, %s (simulated reader)\n", qPrintable(pty.link),
                qPrintable(pty.device), qPrintable(source));
    std::fflush(stdout);

    // Paced, the pseudo-terminal is a line at the speed the program set: its commands come in
    // and the answers go out a character time a character (the terminal itself would hand
    // both over at once). The waits are short; the system must not stretch them.
    varnel::setFineTimerSlack();
    varnel::sim::SerialLine line;
    std::size_t traysWritten = 0;
    QByteArray partial;  // the start of a command whose CR has not come yet
    while (!stopRequested) {
        pollfd fd{pty.master, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
        if (n <= 0) continue;
        // Written by the program no later than now.
        const auto written = varnel::sim::SerialLine::Clock::now();
        partial.append(buffer, static_cast<qsizetype>(n));
        // One command at a time, so that the answer to "?" can be held back on its own.
        for (qsizetype cr = partial.indexOf('\r'); cr >= 0; cr = partial.indexOf('\r')) {
            const QByteArray command = partial.left(cr + 1);
            partial.remove(0, cr + 1);
            if (pace) {
                line.setBaud(varnel::sim::ptyBaud(pty));
                line.receive(command.size(), written);
            }
            const QByteArray answer = reader.take(command);
            // The log is up to date before the program hears the answer.
            if (!trayFile.isEmpty() && reader.trays().size() != traysWritten) {
                traysWritten = reader.trays().size();
                varnel::writeTextLines(trayFile, reader.trayLog());
            }
            if (answer.isEmpty()) continue;
            if (statusDelayMs > 0 && command == "?\r") holdBack(statusDelayMs);
            const auto write = [&](const char* bytes, qsizetype count) {
                return writeAll(pty.master, bytes, count);
            };
            if (pace)
                line.send(answer, write);
            else
                write(answer.constData(), answer.size());
        }
    }
    if (!trayFile.isEmpty()) varnel::writeTextLines(trayFile, reader.trayLog());
    for (const QByteArray& unknown : reader.unknownCommands())
        std::fprintf(stderr, "varnel-sim-serial: unknown command %s\n",
                     unknown.toPercentEncoding().constData());
    varnel::sim::closePtyLink(pty);
    return 0;
}
