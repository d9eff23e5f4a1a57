#pragma once
// Every byte the program puts on the serial wire. Port_Yaz appends kCr to each command
// except the reset, which is written whole.

#include <QByteArray>
#include <QString>

namespace varnel::serialwire {

inline constexpr char kStx = 2;
inline constexpr char kEnq = 5;
inline constexpr char kAck = 6;
inline constexpr char kCr = 13;
inline constexpr char kDle = 16;
inline constexpr char kDc3 = 19;
inline constexpr char kCan = 24;
// Marks a command for the back reading head, and a back-side window string.
inline constexpr char kBackHead = '/';

// Written directly, not through Port_Yaz.
inline const QByteArray kReset = QByteArray(1, kCan) + kCr;

inline const QByteArray kBarcodeOn = QByteArray(1, kDc3) + "BA01";
inline const QByteArray kBarcodeSetUp = QByteArray(1, kDc3) + "BA10999000";
inline const QByteArray kBarcodeRead = QByteArray(1, kDc3) + "BA05";

inline const QByteArray kHeadS = QByteArray(1, kDle) + "S";
inline const QByteArray kHeadStart = QByteArray(1, kStx) + '/' + kCr + '*';
inline const QByteArray kHeadQ = QByteArray(1, kDle) + "Q";
inline const QByteArray kBackHeadS = kBackHead + kHeadS;
inline const QByteArray kBackHeadQ = kBackHead + kHeadQ;
// Followed by FeedWaitSeconds, two digits.
inline const QByteArray kFeedWait = QByteArray(1, kDc3) + "M1";

inline const QByteArray kWindowFront = QByteArray(1, kDle) + "W";
inline const QByteArray kWindowBack = kBackHead + kWindowFront;
// STX, the window string, then the suffix.
inline const QByteArray kWindowDataStart = QByteArray(1, kStx);
inline const QByteArray kSuffixBox = "122";
inline const QByteArray kSuffixOther = "112";

inline const QByteArray kReadSheet = "?";
inline const QByteArray kLineCount = QByteArray(1, kEnq) + "T";
inline const QByteArray kFrontData = QByteArray(1, kDle) + "R*";
inline const QByteArray kBackData = kBackHead + kFrontData;
// Followed by the three characters of the line count.
inline const QByteArray kSr410Data = QByteArray(1, kDle) + "ED001";

inline const QByteArray kTrayRecord = QByteArray(1, kDc3) + "R04";
inline const QByteArray kTrayError = QByteArray(1, kDc3) + "R05";

// Service buttons only.
inline const QByteArray kPrint10 = QByteArray(1, kDc3) + "P10";
inline const QByteArray kEnquire = QByteArray(1, kEnq);

inline const QString kLine38400 = QStringLiteral("38400,n,7,2");
inline const QString kLine19200 = QStringLiteral("19200,n,7,2");

}  // namespace varnel::serialwire
