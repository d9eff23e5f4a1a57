// A fifth reader, made in this file and added through the registry's table alone: a reader
// whose sheets are fixed mark grids. The batch start, the sheet cycle, the record check, the
// results database and the export read its sheets as they read any reader's, and the panel's
// table helpers offer it.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "backend/grid_decode.h"
#include "batch/batch_start.h"
#include "batch/program.h"
#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "formdef/form_reader.h"
#include "registry/readers.h"
#include "sim/deck_generator.h"
#include "text/cp1254.h"
#include "text/textfile.h"

namespace varnel {
namespace {

// A kind beyond the program's three: the registry goes by its table, not by a list of kinds.
constexpr auto kFixedGrid = static_cast<ReaderKind>(4);

std::vector<MarkGrid> fixedSheets;

class FixedGridReader final : public ReaderBackend {
  public:
    explicit FixedGridReader(const ReaderContext& ctx) : ctx_(ctx) {}

    bool open() override { return true; }
    QStringList formLimits(const FormDefinition&) const override { return {}; }
    TurnOutcome turn(Sheet& sheet) override {
        if (next_ == fixedSheets.size()) return TurnOutcome::EndBatch;
        decodeGrid(ctx_, fixedSheets[next_++], nullptr, sheet);
        return TurnOutcome::Sheet;
    }
    void putInTray(Tray tray) override { trays.push_back(tray); }

    std::vector<Tray> trays;

  private:
    const ReaderContext& ctx_;
    std::size_t next_ = 0;
};

template <class R>
std::unique_ptr<ReaderBackend> make(const ReaderContext& ctx) {
    return std::make_unique<R>(ctx);
}

const QStringList kForm = {
    u"40=48=5=D==="_qs,
    u"01=03=01=10=x=Y=0123456789=E1=No="_qs,
    u"05=09=01=05=x=Y=ABCDE=Y1=Cevap="_qs,
};

}  // namespace

TEST(FifthReader, ABatchReadsThroughTheRegistryTableAlone) {
    // The program's table and one line more.
    std::vector<ReaderEntry> table(readerTable().begin(), readerTable().end());
    table.push_back({kFixedGrid,
                     make<FixedGridReader>,
                     u"Sabit",
                     {10, u"Sabit Izgara", 0xC0C0C0, 0b0100, nullptr}});

    const sim::GeneratedDeck deck =
        sim::generateDeck(parseFormDefinition(kForm),
                          {{{u"123"_qs, u"ABCDE"_qs}, {}}, {{u"456"_qs, u"EDC A"_qs}, {}}});
    ASSERT_TRUE(deck.ok()) << deck.error.toStdString();
    fixedSheets.clear();
    for (const sim::DeckSheet& s : deck.deck.sheets) {
        MarkGrid grid;
        std::memcpy(grid.data(), s.front.data(), MarkGrid::size());
        fixedSheets.push_back(grid);
    }

    QTemporaryDir dir;
    ASSERT_TRUE(writeTextLines(dir.filePath(u"sinav.fmt"_qs), kForm));
    ScriptedOperator op;
    ProgramState state(op, table);
    programStart(state, dir.path());
    state.settings.reader = kFixedGrid;  // the settings file names only the program's readers
    op.setOpenFileAnswer(dir.filePath(u"cevap.txt"_qs));
    startOrContinueBatch(state, u"sinav"_qs);
    EXPECT_TRUE(programExit(state, u"sinav"_qs));

    QFile data(dir.filePath(u"cevap.dat"_qs));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly)) << op.transcript().join(u'\n').toStdString();
    EXPECT_EQ(data.readAll(), toCp1254(deck.dataLines.join(u"\r\n"_qs) + u"\r\n"_qs));
    EXPECT_EQ(state.readers.get<FixedGridReader>().trays,
              (std::vector<Tray>{Tray::Accepted, Tray::Accepted}));

    // Its place in the panel: a reader family of its own, chosen over USB, named in Label12.
    const std::vector<ReaderFamily> families = readerFamilies(table);
    ASSERT_EQ(families.size(), 3u);
    EXPECT_EQ(families.back().caption, u"Sabit Izgara"_qs);
    EXPECT_EQ(panelReader(10, Connection::Com1, table), kFixedGrid);
    EXPECT_EQ(QString::fromUtf16(readerEntry(kFixedGrid, table).name), u"Sabit"_qs);
}

}  // namespace varnel
