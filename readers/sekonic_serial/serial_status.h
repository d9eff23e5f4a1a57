#pragma once
// The serial reader's status characters worded as operator questions.

#include <QString>
#include <optional>

#include "backend/reader_condition.h"
#include "settings/settings.h"

namespace varnel {

// What Hata shows for a status: the message, or none when the sheet goes on unasked, and
// whether the status is the empty tray (the batch then continues with "Devam").
struct StatusQuestion {
    std::optional<QString> message;
    bool trayEmpty = false;
};

// StatusText: one status character, two from a two-sided machine (back head first), or "@"
// for a wrong reading-line count. secondTray: "Var" of "Çift Çıkış Tepsisi".
StatusQuestion statusQuestion(const QString& StatusText, bool secondTray, int StopOnError);

// The condition of the status for the engine to settle: its question (Yes and No, no title),
// none for a status that is not asked, and whether it is the empty tray.
ReaderCondition Hata(const QString& StatusText, const Settings& settings);

}  // namespace varnel
