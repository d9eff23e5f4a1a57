/*
 * Checks that loading from an empty folder fails with a message that names the library file.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "nanhao/omrusb_library.h"

using namespace varnel;

TEST(ReaderLibrary, MissingOmrUsbIsNamedNeverATable) {
    QTemporaryDir folder;
    const auto usb = loadOmrUsb(folder.path());
    EXPECT_FALSE(usb);
    EXPECT_EQ(usb.message, QStringLiteral("OmrUsb kütüphanesi bulunamadı: ") + omrUsbFileName());
}
