// "Devam" after the tray ran empty: the No to "Tepsi boş" closed the port, and "Devam" opens
// it again and resets the reader without a question, then reads on (varnel-batch over
// varnel-sim-serial on a pseudo-terminal).

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/serial_batch_cases.h"

namespace varnel::testing {
namespace {

TEST(SerialDevam, AfterAnEmptyTrayTheReaderIsResetAndReadsOn) {
    int argc = 1;
    char name[] = "sim_serial_devam_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // The second sheet finds the tray empty once; put back, it is read after "Devam".
    Scenario s{"devam after an empty tray",
               kForm,
               sheet("BDA", "307", 4) + sheet("EEC", "512", 6, u"fault serial B\n"_qs),
               [](Settings&) {},
               {Answer::No, Answer::No}};
    s.pressDevam = true;
    const BatchRun run = runBatch(s, ReaderPlace::VarnelBatch);
    EXPECT_EQ(run.data, (QStringList{u"BDA307DAB  "_qs, u"EEC512FAB  "_qs}));
    EXPECT_EQ(run.trays, (QStringList{u"sheet 1 tray 1"_qs, u"sheet 2 tray 1"_qs}));
    EXPECT_EQ(run.messages, (std::vector<QString>{kTrayEmpty, kTrayEmpty}));
    EXPECT_FALSE(run.ended);
}

}  // namespace
}  // namespace varnel::testing
