// The exit's export as the operator sees it: the hourglass and no sheet display while the
// data file is written, the normal pointer again before any message.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "batch/program.h"
#include "batch/program_state.h"
#include "tests/batch_results_fixture.h"
#include "tests/support/fake_operator.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

// A batch of a one-window form set up in `dir` for `info`, with `rows` sheets stored.
void batchWithRows(ProgramState& state, const QString& dir, const BatchInfo& info, int rows) {
    state.ProgramDir = dir;
    ASSERT_NE(state.results.open(dir), ResultsDb::OpenStatus::Unusable);
    ASSERT_TRUE(state.results.rebuild(makeForm(1)));
    ASSERT_TRUE(state.results.setBatchInfo(info));
    for (int n = 1; n <= rows; ++n) ASSERT_TRUE(state.results.addRecord({QString::number(n)}, n));
}

}  // namespace

TEST(ProgramExit, ExportRunsUnderTheHourglassWithTheSheetDisplayHidden) {
    ensureApplication();
    const struct Case {
        const char* what;
        const char16_t* dataFile;  // below the program folder
        QByteArray written;
        std::size_t messages;
        bool exported;
    } cases[] = {
        {"rows written", u"/sonuc.dat", "1 \r\n2 \r\n", 0, true},
        {"a folder that is gone", u"/yok/sonuc.dat", {}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        FakeOperator op;
        ProgramState state(op);
        const QString data = dir.path() + QString::fromUtf16(c.dataFile);
        ASSERT_NO_FATAL_FAILURE(batchWithRows(state, dir.path(), {data, 0}, 2));
        state.batch.DataFile = data;
        op.visible[Control::Picture3] = true;

        struct Seen {
            bool busy;
            QByteArray data;
            bool display;
            std::size_t messages;
        };
        std::vector<Seen> seen;
        op.onBusyCursor = [&](bool busy) {
            seen.push_back({busy, readAll(state.batch.DataFile), op.visible[Control::Picture3],
                            op.messages.size()});
        };
        EXPECT_EQ(programExit(state, QString()), c.exported);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[0].busy);
        EXPECT_EQ(seen[0].data, QByteArray());
        EXPECT_FALSE(seen[1].busy);
        EXPECT_EQ(seen[1].data, c.written);
        EXPECT_FALSE(seen[1].display);
        EXPECT_EQ(seen[1].messages, 0u);
        EXPECT_EQ(op.messages.size(), c.messages);
    }
}

// The exit writes only the data file the tables belong to: a file the batch in hand merely
// named (its start was refused) is never opened, and the rows stay for their own file.
TEST(ProgramExit, NoDataFileIsOpenedThatNoRowBelongsTo) {
    ensureApplication();
    QTemporaryDir dir;
    FakeOperator op;
    ProgramState state(op);
    ASSERT_NO_FATAL_FAILURE(
        batchWithRows(state, dir.path(), {dir.filePath(u"birinci.dat"_qs), 7}, 1));
    const QString named = dir.filePath(u"ikinci.dat"_qs);
    writeAll(named, "eski\r\n");
    state.batch.DataFile = named;
    state.batch.AppendAnswer = 7;
    programExit(state, QString());
    EXPECT_EQ(readAll(named), "eski\r\n");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"birinci.dat"_qs)));
    EXPECT_EQ(state.results.recordCount(), 1);
}
