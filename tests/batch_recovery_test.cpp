// Sheets an earlier run left in the results tables (it ended at once, crashed or was killed
// before its exit) reach that run's data file when the program starts again: once, whole,
// and the operator is told how many went where.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QSqlQuery>

#include "batch/batch_runner.h"
#include "batch/program.h"
#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "formdef/form_reader.h"
#include "sekonic_usb/omrapi_library.h"
#include "settings/settings_file.h"
#include "sim/deck_generator.h"
#include "support/sim_folder.h"
#include "tests/batch_results_fixture.h"

using namespace varnel;
using namespace varnel::testing;
using varnel::testing::SimFolder;

namespace {

struct Start {
    QStringList messages;
    qint64 rowsLeft = 0;
};

// One program start in `dir`, answered by default, and what it said.
Start startProgram(const QString& dir) {
    ScriptedOperator op;
    Start start;
    {
        ProgramState state(op);
        const QString keep = QDir::currentPath();
        programStart(state, dir);
        QDir::setCurrent(keep);
        start.rowsLeft = state.results.recordCount();
    }
    for (const QString& line : op.transcript())
        if (line.startsWith(u"message ")) start.messages << line.mid(8);
    return start;
}

// Where the program ended with the last sheet of a run.
enum class LastStep {
    InTray,        // in its tray
    Stored,        // stored, never sent to a tray
    Sent,          // the reader was told to put it in the tray
    NotesLost,     // the notes of the trays are gone
    ReadNotStored  // after it, a sheet that the reader put out as it read it
};

// What a run that never reached its exit leaves: three sheets of two windows (sizes 2 and 3),
// the last `untrayed` of them stored but never put in a tray (the very last left at `last`);
// window `keyWindow` is the key.
void leaveRows(const QString& dir, const std::optional<BatchInfo>& info, int untrayed = 0,
               int keyWindow = 1, LastStep last = LastStep::Stored) {
    ResultsDb db;
    ASSERT_NE(db.open(dir), ResultsDb::OpenStatus::Unusable);
    ASSERT_TRUE(db.rebuild(makeForm(2, keyWindow, [](int i) { return i + 1; })));
    if (info) {
        ASSERT_TRUE(db.setBatchInfo(*info));
    }
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(db.addRecord({QString::number(n * 10), QStringLiteral("x")}, 56 + n));
        if (n <= 3 - untrayed || (n == 3 && last != LastStep::Stored)) {
            db.sheetToTray();
            if (n <= 3 - untrayed) ASSERT_TRUE(db.sheetInTray());
        }
    }
    if (last == LastStep::NotesLost)
        ASSERT_TRUE(QFile::remove(QDir(dir).filePath(QStringLiteral("okuma.mdb-tepsi"))));
    if (last == LastStep::ReadNotStored) db.sheetFed(60);
}

const QByteArray kOld = "eski\r\n";
const QByteArray kRows = "10x  \r\n20x  \r\n30x  \r\n";

}  // namespace

TEST(Recovery, LeftRowsReachTheirOwnDataFileOnce) {
    ensureApplication();
    struct Case {
        const char* name;
        int appendAnswer;
        bool separator;
        QByteArray expected;
        QString extension = u"dat"_qs;  // the setting at the restart
    } cases[] = {
        {"appending", 6, false, kOld + kRows},
        {"replacing", 7, false, kRows},
        {"no append question", 0, false, kRows},
        {"separated", 6, true, kOld + "10;x  \r\n20;x  \r\n30;x  \r\n"},
        {"extension changed since", 6, false, kOld + kRows, u"txt"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString data = QDir(dir.path()).filePath(QStringLiteral("sonuc.dat"));
        writeAll(data, kOld);
        Settings settings;
        settings.check9 = c.separator ? 1 : 0;
        settings.separatorText = QStringLiteral(";");
        settings.DataExtension = c.extension;
        ASSERT_TRUE(writeSettingsFile(dir.path(), settings));
        leaveRows(dir.path(), BatchInfo{data, c.appendAnswer});

        const Start first = startProgram(dir.path());
        EXPECT_EQ(readAll(data), c.expected);
        EXPECT_EQ(first.messages, QStringList{u"OK Önceki okumadan kalan 3 kağıt "_qs + data +
                                              u" dosyasına yazıldı."_qs});
        EXPECT_EQ(first.rowsLeft, 0);

        const Start second = startProgram(dir.path());
        EXPECT_EQ(readAll(data), c.expected);
        EXPECT_TRUE(second.messages.isEmpty());
        EXPECT_EQ(QDir(dir.path()).entryList({u"sonuc*"_qs}), QStringList{u"sonuc.dat"_qs});
    }
}

// Rows whose data file is not known wait for the batch start's question; rows whose file
// cannot be written stay until it can.
TEST(Recovery, RowsThatCannotBeWrittenStay) {
    ensureApplication();
    {
        QTemporaryDir dir;
        leaveRows(dir.path(), std::nullopt);
        const Start start = startProgram(dir.path());
        EXPECT_TRUE(start.messages.isEmpty());
        EXPECT_EQ(start.rowsLeft, 3);
    }
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("yok"));
    const QString data = QDir(folder).filePath(QStringLiteral("sonuc.dat"));
    leaveRows(dir.path(), BatchInfo{data, 7});
    const Start refused = startProgram(dir.path());
    ASSERT_EQ(refused.messages.size(), 1);
    EXPECT_TRUE(refused.messages[0].startsWith(u"OK Önceki okumadan kalan kağıtlar "_qs + data +
                                               u" dosyasına yazılamadı.\\r"_qs))
        << refused.messages[0].toStdString();
    EXPECT_EQ(refused.rowsLeft, 3);

    ASSERT_TRUE(QDir().mkpath(folder));
    const Start later = startProgram(dir.path());
    EXPECT_EQ(readAll(data), kRows);
    EXPECT_EQ(later.rowsLeft, 0);
}

// A run killed half-way through the export of "Çı&kış" (here by the file size limit): the next
// start cuts the file back to its last safe line and writes the rest, none twice.
TEST(Recovery, ExportCutShortIsFinishedAtStart) {
    ensureApplication();
    QTemporaryDir dir;
    const QString data = QDir(dir.path()).filePath(QStringLiteral("sonuc.dat"));
    constexpr int kSheets = 300;
    QByteArray expected;
    {
        ResultsDb db;
        ASSERT_NE(db.open(dir.path()), ResultsDb::OpenStatus::Unusable);
        ASSERT_TRUE(db.rebuild(makeForm(2, 1, [](int) { return 40; })));
        ASSERT_TRUE(db.setBatchInfo({data, 7}));
        QSqlQuery(db.database()).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        for (int n = 1; n <= kSheets; ++n) {
            ASSERT_TRUE(db.addRecord({QString::number(n), QStringLiteral("x")}, n));
            expected += QString::number(n).leftJustified(40).toLatin1() +
                        QByteArray("x").leftJustified(40) + "\r\n";
        }
        QSqlQuery(db.database()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const rlim_t half = static_cast<rlim_t>(expected.size() / 2);
        const rlimit limit{half, half};
        setrlimit(RLIMIT_FSIZE, &limit);
        ResultsDb child;
        if (child.open(dir.path()) != ResultsDb::OpenStatus::Opened) _exit(2);
        child.setExportChunkRows(20);
        child.exportRows({data, QStringLiteral("dat"), 7, false, {}});
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    ASSERT_LT(readAll(data).size(), expected.size());

    const Start start = startProgram(dir.path());
    EXPECT_EQ(readAll(data), expected);
    EXPECT_EQ(start.rowsLeft, 0);
    ASSERT_EQ(start.messages.size(), 1);
    EXPECT_TRUE(start.messages[0].contains(u" dosyasına yazıldı."_qs));
}

// varnel-batch told to append: the box that reports the written sheets does not take the Yes
// meant for the append question, which would replace the file and lose them.
TEST(Recovery, ScriptedAnswersStillReachTheAppendQuestion) {
    ensureApplication();
    const QStringList form = {u"40=48=5=D==="_qs, u"01=03=01=10=x=Y=0123456789=X1=No="_qs};
    const sim::GeneratedDeck generated =
        sim::generateDeck(parseFormDefinition(form), {{{u"456"_qs}, {}}}, {15, false});
    ASSERT_TRUE(generated.ok());
    SimFolder folder(VARNEL_SIM_OMRAPI, omrApiFileName(), sim::writeDeck(generated.deck));
    ASSERT_TRUE(writeTextLines(folder.filePath(u"sinav.fmt"_qs), form));
    Settings settings;
    selectReader(settings, ReaderKind::SekonicUsb);
    ASSERT_TRUE(writeSettingsFile(folder.path(), settings));
    const QString data = folder.filePath(u"sonuc.dat"_qs);
    writeAll(data, kOld);
    leaveRows(folder.path(), BatchInfo{data, 6});

    RunnerOptions options;
    options.programDir = folder.path();
    options.formName = u"sinav"_qs;
    options.dataFile = data;
    options.answers = {u"Yes"_qs};
    QStringList transcript;
    EXPECT_EQ(runBatch(options, [&](const QString& line) { transcript << line; }), kRunExited);
    EXPECT_EQ(readAll(data), kOld + kRows + "456\r\n") << transcript.join(u'\n').toStdString();
}

// A sheet stored but never put in a tray (a kill between the two) is still in the reader:
// the message says how many and names the last, so that it is not read twice.
TEST(Recovery, SheetsThatNeverReachedATrayAreNamed) {
    ensureApplication();
    const char16_t* const unknown =
        u"\\rBunlardan 1 kağıt kaydedildi ama çıkış tepsisine konup konmadığı bilinmiyor; "
        "sonuncusu (anahtar alanı: 30): kağıt okuyucuda kalmış ya da tepsiye gitmiş olabilir, "
        "okuyucudaysa yeniden okutmadan alınız.";
    struct Case {
        const char* what;
        int untrayed;
        int keyWindow;
        const char16_t* told;  // after the first sentence; empty: nothing more
        LastStep last = LastStep::Stored;
    } cases[] = {
        {"all in a tray", 0, 1, u""},
        {"the last by its key", 1, 1,
         u"\\rBunlardan 1 kağıt kaydedildi ama çıkış tepsisine konmadı; sonuncusu (anahtar "
         "alanı: 30) okuyucuda kalmış olabilir: yeniden okutmadan okuyucudan alınız."},
        {"by its number without a key", 2, 0,
         u"\\rBunlardan 2 kağıt kaydedildi ama çıkış tepsisine konmadı; sonuncusu (59. kağıt) "
         "okuyucuda kalmış olabilir: yeniden okutmadan okuyucudan alınız."},
        // Told to go to its tray: whether it went is not known.
        {"the reader told, the tray not noted", 1, 1, unknown, LastStep::Sent},
        {"the notes lost", 0, 1, unknown, LastStep::NotesLost},
        {"a sheet read but never stored", 0, 1,
         u"\\rSon okunan kağıt (60. kağıt) kaydedilmedi: yeniden okutunuz.",
         LastStep::ReadNotStored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString data = QDir(dir.path()).filePath(QStringLiteral("sonuc.dat"));
        leaveRows(dir.path(), BatchInfo{data, 7}, c.untrayed, c.keyWindow, c.last);
        const Start start = startProgram(dir.path());
        EXPECT_EQ(start.messages,
                  QStringList{u"OK Önceki okumadan kalan 3 kağıt "_qs + data +
                              u" dosyasına yazıldı."_qs + QString::fromUtf16(c.told)});
        EXPECT_EQ(readAll(data), kRows);
    }
}

// A sheet read but never stored is named also when no row is left, and a warning that a start
// ended while it was shown (killed, its power cut) is shown again, until it has been seen.
TEST(Recovery, TrayWarningsLastUntilSeen) {
    ensureApplication();
    QTemporaryDir dir;
    const QString data = QDir(dir.path()).filePath(QStringLiteral("sonuc.dat"));
    {
        ResultsDb db;
        ASSERT_NE(db.open(dir.path()), ResultsDb::OpenStatus::Unusable);
        ASSERT_TRUE(db.rebuild(makeForm(2, 1)));
        ASSERT_TRUE(db.setBatchInfo({data, 7}));
        db.sheetFed(1);
    }
    EXPECT_EQ(startProgram(dir.path()).messages,
              QStringList{u"OK Son okunan kağıt (1. kağıt) kaydedilmedi: yeniden okutunuz."_qs});
    EXPECT_TRUE(startProgram(dir.path()).messages.isEmpty());

    leaveRows(dir.path(), BatchInfo{data, 7}, 1);
    // The start is killed while its message is shown: the rows are written by then.
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        struct Killed : ScriptedOperator {
            Answer message(const QString&, Buttons, Icon, const std::optional<QString>&) override {
                _exit(9);
            }
        } op;
        ProgramState state(op);
        programStart(state, dir.path());
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
    EXPECT_EQ(readAll(data), kRows);

    const QString told =
        u"OK Önceki okumadan 1 kağıt kaydedildi ama çıkış tepsisine konmadı; sonuncusu (anahtar "
        "alanı: 30) okuyucuda kalmış olabilir: yeniden okutmadan okuyucudan alınız."_qs;
    EXPECT_EQ(startProgram(dir.path()).messages, QStringList{told});
    EXPECT_TRUE(startProgram(dir.path()).messages.isEmpty());
    EXPECT_EQ(readAll(data), kRows);
}
