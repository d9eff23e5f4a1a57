#pragma once
// The serial reader's status characters worded as operator questions.

#include <QString>
#include <functional>
#include <optional>

#include "device/operator.h"
#include "settings/settings.h"

namespace varnel {

// What Hata shows for a status: the message, or none when the sheet goes on unasked, and
// whether the status is the empty tray (Command1 then reads "Devam").
struct StatusQuestion {
    std::optional<QString> message;
    bool trayEmpty = false;
};

// StatusText: one status character, two from a two-sided machine (back head first), or "@"
// for a wrong reading-line count. secondTray: "Var" of "Çift Çıkış Tepsisi".
StatusQuestion statusQuestion(const QString& StatusText, bool secondTray, int StopOnError);

// Asks the operator about the status. No closes the port and every open file (through
// closeAll) and returns false; Yes, or a status that is not asked, returns true.
bool Hata(Operator& op, const QString& StatusText, const Settings& settings,
          const std::function<void()>& closeAll);

}  // namespace varnel
