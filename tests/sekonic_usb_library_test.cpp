/*
 * Checks the loading of the reader library from a folder. The result is either a usable table of
 * routines with an empty message, or false with a message that tells a missing file, an unloadable
 * file and a missing routine apart. Simulated libraries stand in for the reader's own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "sekonic_usb/omrapi_library.h"

using namespace varnel;

TEST(ReaderLibrary, MissingLibraryIsNamedNeverATable) {
    QTemporaryDir folder;
    const auto omr = loadOmrApi(folder.path());
    EXPECT_FALSE(omr);
    EXPECT_EQ(omr.message, QStringLiteral("OMRAPI kütüphanesi bulunamadı: ") + omrApiFileName());
}

TEST(ReaderLibrary, BrokenFileBesideTheProgramIsReported) {
    QTemporaryDir folder;
    // Found case-blind, as the program folder is on Windows.
    QFile f(folder.filePath(omrApiFileName().toUpper()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();
    const auto omr = loadOmrApi(folder.path());
    EXPECT_FALSE(omr);
    EXPECT_TRUE(omr.message.startsWith(QStringLiteral("OMRAPI kütüphanesi yüklenemedi: ")))
        << omr.message.toStdString();
    // The message has to carry the name as it stands on disk, here in upper case.
    EXPECT_TRUE(omr.message.endsWith(omrApiFileName().toUpper()));
}

#include "support/sim_folder.h"

TEST(ReaderLibrary, LoadsEveryRoutineOfTheSimulatedReader) {
    varnel::testing::SimFolder folder(VARNEL_SIM_OMRAPI, omrApiFileName());
    const auto omr = loadOmrApi(folder.path());
    ASSERT_TRUE(omr) << omr.message.toStdString();
    EXPECT_TRUE(omr.message.isEmpty());
    EXPECT_EQ(omr.path, folder.filePath(omrApiFileName()));
    EXPECT_NE(omr->OMR_SetPrintOrder, nullptr);
    EXPECT_EQ(omr->OMR_OpenDeviceUSB(), 0);
}

// One absent routine, here OMR_EjectSheet, is enough to refuse the load, so that a caller gets no
// table with a gap in it.
TEST(ReaderLibrary, MissingRoutineRefusesTheWholeLibrary) {
    varnel::testing::SimFolder folder(VARNEL_SIM_OMRAPI_PARTIAL, omrApiFileName());
    const auto omr = loadOmrApi(folder.path());
    EXPECT_FALSE(omr);
    EXPECT_EQ(omr.message, QStringLiteral("OMRAPI kütüphanesinde OMR_EjectSheet fonksiyonu "
                                          "bulunamadı: ") +
                               folder.filePath(omrApiFileName()));
}
