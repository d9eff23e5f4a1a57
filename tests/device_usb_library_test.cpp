/*
 * Loads the two reader libraries from temporary folders that hold either nothing or a file that is
 * no library, and checks that the result is false and its message says which library failed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "device/reader_library.h"

using namespace varnel;

TEST(ReaderLibrary, MissingLibraryIsNamedNeverATable) {
    QTemporaryDir folder;
    const auto omr = loadOmrApi(folder.path());
    EXPECT_FALSE(omr);
    EXPECT_EQ(omr.message, QStringLiteral("OMRAPI kütüphanesi bulunamadı: ") + omrApiFileName());
    const auto usb = loadOmrUsb(folder.path());
    EXPECT_FALSE(usb);
    EXPECT_EQ(usb.message, QStringLiteral("OmrUsb kütüphanesi bulunamadı: ") + omrUsbFileName());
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
    // The message ends with the upper-case name, so it gives the file as found in the folder, not
    // as asked for.
    EXPECT_TRUE(omr.message.endsWith(omrApiFileName().toUpper()));
}
