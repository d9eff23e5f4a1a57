#pragma once
// Window decoders: the marks of one window become its text. Pure functions.

#include <QString>

#include "decode/marks.h"

namespace varnel {

// The form-wide inputs every decoder reads.
struct DecodeOptions {
    bool reversed = false;          // the form's direction is "T"
    bool doubleSidedPaper = false;  // "Evet" of "Çift Yüzlü Kağıt"
    QString MultiMarkSymbol = QStringLiteral("*");
    QString BlankSymbol = QStringLiteral(" ");
    int UpperLimitOn = 0;
    int UpperLimit = 0;
};

// No window text grows beyond this many characters, however large its window: a real window
// (at most 48 x 155 cells) stays far below it.
inline constexpr qsizetype kMaxWindowText = 65536;

// Mark-table decoders. Window cell (x, y) is table cell (position y - 1, line x - 1).
QString USB_Ts_Coz(const MarkGrid& m, const DecodeOptions& o, int x1, int x2, int y1, int y2, int t,
                   const QString& Cozx, const QString& YonuX, int Araligi);
QString USB_Hr_Coz(const MarkGrid& m, const DecodeOptions& o, int x1, int x2, int y1, int y2, int t,
                   const QString& Cozx, const QString& YonuX, int Araligi);
QString USB_Ts_Coz_Coklu(const MarkGrid& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                         int t, const QString& Cozx, const QString& YonuX, int Araligi);
QString USB_Hr_Coz_Coklu(const MarkGrid& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                         int t, const QString& Cozx, const QString& YonuX);
QString USB_Kutu_Coz(const MarkGrid& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                     int t, const QString& Cozx, const QString& YonuX, int Araligi);

QString SR410TsCoz(const Sr410Marks& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                   int t, const QString& Cozx, const QString& YonuX, int Araligi);
QString SR410HrCoz(const Sr410Marks& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                   int t, const QString& Cozx, const QString& YonuX, int Araligi);
QString SR410TsCozCoklu(const Sr410Marks& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                        int t, const QString& Cozx, const QString& YonuX, int Araligi);
QString SR410HrCozCoklu(const Sr410Marks& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                        int t, const QString& Cozx, const QString& YonuX);

// Serial decoders of the per-window texts of the serial reader. ThresholdHex is the form's
// threshold as upper-case hexadecimal text.
QString Ts_Coz(const DecodeOptions& o, const QString& ThresholdHex, const QString& gelen,
               const QString& SIK, const QString& Tersmi);
QString Ts_Coz_Coklu(const DecodeOptions& o, const QString& ThresholdHex, const QString& gelen,
                     const QString& SIK, const QString& Tersmi);
QString Kr_Coz(const DecodeOptions& o, const QString& ThresholdHex, const QString& Uz1,
               const QString& Tip, const QString& gelen, const QString& Harf,
               const QString& Tersmi);
QString Hr_Coz(const DecodeOptions& o, const QString& ThresholdHex, const QString& Uz1,
               const QString& Tip, const QString& gelen, const QString& Harf,
               const QString& Tersmi);

}  // namespace varnel
