#pragma once
// The 25 values kept in "sekonic.ini". Options are held as the selected choice, check
// boxes as their values (0, 1, 2), text boxes as their texts; the main window's copies
// ("variables") are kept beside them under the names the program reads.

#include <QString>
#include <array>

namespace varnel {

enum class Connection { Com1 = 0, Com2 = 1, Usb = 2, Usb731 = 3 };  // Option1(n)

// The reader the settings choose. The file names it by two lines (the connection, line 1, and
// the reader family, line 18); the registry (readers/registry) maps each kind to its backend,
// its name and its place in the settings panel.
enum class ReaderKind { SekonicSerial, SekonicUsb, Nanhao };

struct Settings {
    // line 1: Option1(0) "Com1", (1) "Com2", (2) "USB", (3) "USB 731"; the serial reader's port
    Connection connection = Connection::Com1;
    // lines 1 and 18: "Nanhao" (line 18) is the Nanhao reader, reached over USB; else "USB" is
    // the Sekonic USB reader and any other connection the Sekonic serial reader. Kept in step
    // with the connection by selectReader and selectConnection (settings_file.h).
    ReaderKind reader = ReaderKind::SekonicSerial;
    // line 2: Option2(0) "38400" when true, Option2(1) "19200" when false
    bool baud38400 = true;
    // line 3: Option2(2) "Var" when true, Option2(3) "Yok" when false (frame "Çift Çıkış Tepsisi")
    bool secondTray = false;
    // line 4: Option2(4) "Evet" when true, Option2(5) "Hayır" (frame "Çift Yüzlü Makine")
    bool duplexMachine = false;
    // line 5: Option2(6) "Evet" when true, Option2(7) "Hayır" (frame "Çift Yüzlü Kağıt")
    bool duplexPaper = false;
    // line 6: Text1 and DataExtension (first three characters, trimmed)
    QString extensionText = QStringLiteral("dat");
    QString DataExtension = QStringLiteral("dat");
    // line 7: Text2 shows FeedWaitSeconds, two decimal digits
    QString FeedWaitSeconds = QStringLiteral("00");
    // line 8: Check1 and UpperLimitOn
    int check1 = 0;
    int UpperLimitOn = 0;
    // line 9: Text3 and UpperLimit
    QString upperLimitText;
    int UpperLimit = 0;
    // line 10: Check2 "Dursun" and StopOnError
    int check2 = 0;
    int StopOnError = 0;
    // line 11
    int IdlePollSetting = 1000;
    // line 12: Check3 "Var" (barcode)
    int check3 = 0;
    // line 13: Check4 "Kullanılsın" and PrinterEnabled
    int check4 = 0;
    int PrinterEnabled = 0;
    // line 14: Text5 and PrintPosition
    QString printPositionText;
    int PrintPosition = 0;
    // lines 15-17: Check5(0) "Sıra No", Check5(1) "Okundu", Check5(2) "Tarih && Saat"
    std::array<int, 3> check5{0, 0, 0};
    // line 18: Option2(9) "Sekonic", Option2(8) "Nanhao": the reader, above
    // line 19: Check7 "SR-410"
    int check7 = 0;
    // line 21
    int NanhaoScriptPause = 0;
    // line 22: 0 -> Timer2 at 1 ms, 1 -> 750 ms, else 1000 ms
    int TickSpeed = 1;
    // line 24: Check9 "Kullanılsın" (separator in use); line 25: Text10
    int check9 = 0;
    QString separatorText;

    // Derived: two-sided machine and two-sided paper.
    bool TwoSidedReading = false;

    bool sr410() const { return check7 != 0; }
    bool barcode() const { return check3 != 0; }
    bool separatorOn() const { return check9 != 0; }
    int timer2IntervalMs() const { return TickSpeed == 0 ? 1 : TickSpeed == 1 ? 750 : 1000; }
};

}  // namespace varnel
