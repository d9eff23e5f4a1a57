// varnel-batch's arguments and exit statuses, through the built program.

#include "batch/batch_runner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "settings/settings_file.h"
#include "text/textfile.h"

using namespace varnel;

// Checks the command line at two levels. parseRunnerArguments is called directly on a table of
// argument lists, then the built program is started as a separate process on a temporary folder
// that holds a form and a settings file. The folder's contents and the arguments decide the
// outcome, which is read back as the exit code and the printed lines. runProgram serves the runs
// that need standard output alone; the runs that also check standard error start their own
// process.
TEST(RunnerArguments, ParsedOrRefused) {
    struct Case {
        QStringList arguments;
        // Each refused row breaks one thing in a valid call: no --data, --data without its value,
        // a stop count of 0, a stop count that is not a number, an unknown option, an answers file
        // that does not exist.
        bool ok;
    } cases[] = {
        {{u"--dir"_qs, u"d"_qs, u"--form"_qs, u"f"_qs, u"--data"_qs, u"x"_qs}, true},
        {{u"--dir"_qs, u"d"_qs, u"--form"_qs, u"f"_qs, u"--data"_qs, u"x"_qs, u"--stop-after"_qs,
          u"3"_qs, u"--continue"_qs},
         true},
        {{u"--dir"_qs, u"d"_qs, u"--form"_qs, u"f"_qs}, false},
        {{u"--dir"_qs, u"d"_qs, u"--form"_qs, u"f"_qs, u"--data"_qs}, false},
        {{u"--dir"_qs, u"d"_qs, u"--form"_qs, u"f"_qs, u"--data"_qs, u"x"_qs, u"--stop-after"_qs,
          u"0"_qs},
         false},
        {{u"--dir"_qs, u"d"_qs, u"--form"_qs, u"f"_qs, u"--data"_qs, u"x"_qs, u"--stop-after"_qs,
          u"iki"_qs},
         false},
        {{u"--dir"_qs, u"d"_qs, u"--form"_qs, u"f"_qs, u"--data"_qs, u"x"_qs, u"--hizli"_qs},
         false},
        {{u"--dir"_qs, u"d"_qs, u"--form"_qs, u"f"_qs, u"--data"_qs, u"x"_qs, u"--answers"_qs,
          u"/yok/cevaplar"_qs},
         false},
    };
    for (const Case& c : cases) {
        const ParsedArguments parsed = parseRunnerArguments(c.arguments);
        EXPECT_EQ(parsed.options.has_value(), c.ok) << c.arguments.join(u' ').toStdString();
        // Options and error exclude each other: an accepted list has options and an empty error, a
        // refused one has no options and a reason.
        EXPECT_EQ(parsed.error.isEmpty(), c.ok);
    }
    const auto full =
        parseRunnerArguments({u"--dir"_qs, u"d"_qs, u"--form"_qs, u"f"_qs, u"--data"_qs, u"x"_qs,
                              u"--stop-after"_qs, u"3"_qs, u"--continue"_qs});
    // ASSERT, because the lines below dereference the optional; with EXPECT a refused list would
    // go on to read an empty one.
    ASSERT_TRUE(full.options);
    EXPECT_EQ(full.options->stopAfter, 3);
    EXPECT_TRUE(full.options->continueAfterStop);
    EXPECT_FALSE(full.options->simulatedTime);
    const auto simulated = parseRunnerArguments({u"--dir"_qs, u"d"_qs, u"--form"_qs, u"f"_qs,
                                                 u"--data"_qs, u"x"_qs, u"--simulated-time"_qs});
    ASSERT_TRUE(simulated.options);
    EXPECT_TRUE(simulated.options->simulatedTime);
}

namespace {

// Exit code and standard output of one run. A run that printed nothing still gives one empty line,
// since splitting an empty string yields a single element, so last() is valid.
struct Finished {
    int status;
    QStringList lines;
};

Finished runProgram(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral(VARNEL_BINARY_DIR "/batch/varnel-batch"), arguments);
    // EXPECT, as gtest's ASSERT macros return without a value and do not compile in a function
    // that returns one. The limit is 30 seconds; a program that could not be started fails here
    // too.
    EXPECT_TRUE(p.waitForFinished(30000));
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Without this the final newline would add an empty last element: "a\nexit\n" would split into
    // "a", "exit" and "", and last() would miss "exit".
    if (out.endsWith(u'\n')) out.chop(1);
    return {p.exitCode(), out.split(u'\n')};
}

}  // namespace

TEST(RunnerProgram, ExitStatusesAndTranscript) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeTextLines(dir.filePath(u"sinav.fmt"_qs), {u"40=48=5=D==="_qs}));
    Settings settings;
    selectReader(settings, ReaderKind::SekonicUsb);
    ASSERT_TRUE(writeSettingsFile(dir.path(), settings));
    // an existing data file: the append question, answered Cancel, ends the program
    ASSERT_TRUE(writeTextLines(dir.filePath(u"veri.dat"_qs), {u"eski"_qs}));
    ASSERT_TRUE(writeTextLines(dir.filePath(u"cevaplar"_qs), {u"Cancel"_qs}));
    const QStringList base = {u"--dir"_qs, dir.path(),   u"--form"_qs,
                              u"sinav"_qs, u"--data"_qs, dir.filePath(u"veri.txt"_qs)};

    // --dir stands without its value.
    EXPECT_EQ(runProgram({u"--dir"_qs}).status, kRunBadArguments);
    // a program folder that does not exist is a bad argument, and is not made
    const QString gone = dir.filePath(u"yok"_qs);
    EXPECT_EQ(runProgram({u"--dir"_qs, gone, u"--form"_qs, u"sinav"_qs, u"--data"_qs,
                          dir.filePath(u"veri.txt"_qs)})
                  .status,
              kRunBadArguments);
    EXPECT_FALSE(QFileInfo::exists(gone));
    // no data file, or one in a folder that is not there: a wrong call, said so
    for (const QString& data : {QString(), dir.filePath(u"yok/veri.txt"_qs)}) {
        SCOPED_TRACE(data.toStdString());
        // Not runProgram, which drops standard error: here the complaint must be there, while the
        // transcript on standard output stays empty.
        QProcess p;
        p.start(QStringLiteral(VARNEL_BINARY_DIR "/batch/varnel-batch"),
                {u"--dir"_qs, dir.path(), u"--form"_qs, u"sinav"_qs, u"--data"_qs, data});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), kRunBadArguments);
        EXPECT_TRUE(p.readAllStandardError().startsWith("varnel-batch: "));
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }

    // no reader library in the folder: the batch is refused and the program exits normally
    const Finished refused = runProgram(base);
    // A refused batch is not a bad call: the arguments were fine, so the status is that of a
    // normal exit and the reason stands in the transcript.
    EXPECT_EQ(refused.status, kRunExited);
    EXPECT_EQ(refused.lines.last(), u"exit"_qs);
    // Exactly one line may name the library, so the refusal is told once and not repeated.
    EXPECT_TRUE(refused.lines.filter(u"OMRAPI"_qs).size() == 1)
        << refused.lines.join(u'\n').toStdString();
}

// The start says so when "sekonic.ini" could not be read and the defaults are used.
TEST(RunnerProgram, AnUnreadableSettingsFileIsToldAtStart) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeTextLines(dir.filePath(u"sinav.fmt"_qs), {u"40=48=5=D==="_qs}));
    ASSERT_TRUE(writeTextLines(dir.filePath(u"sekonic.ini"_qs), {u"bozuk bir dosya"_qs}));
    const Finished run = runProgram({u"--dir"_qs, dir.path(), u"--form"_qs, u"sinav"_qs,
                                     u"--data"_qs, dir.filePath(u"veri.txt"_qs)});
    ASSERT_FALSE(run.lines.isEmpty());
    // The first line, so the warning comes before anything else the run prints; startsWith lets
    // further text follow on that line.
    EXPECT_TRUE(run.lines.first().startsWith(
        u"message OK Ayar dosyası (sekonic.ini) okunamadı; varsayılan ayarlar kullanılıyor."_qs))
        << run.lines.join(u'\n').toStdString();
}
