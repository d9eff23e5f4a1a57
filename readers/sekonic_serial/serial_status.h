#pragma once
// The serial reader's status characters worded as operator questions.

#include <QString>
#include <optional>

#include "backend/error_routine.h"
#include "device/operator.h"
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

// Asks the operator about the status, after reporting an empty tray to the hooks. Stop: the
// operator said No, and the port and every open file were closed (through the hooks'
// closeOpenFiles); GoOn: Yes; None: a status that is not asked.
ErrorAnswer Hata(Operator& op, const QString& StatusText, const Settings& settings,
                 const ErrorHooks& hooks);

}  // namespace varnel
