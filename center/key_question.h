#pragma once
// The record check's question to the center: which station, if any, has read this key of the
// exam, and whether the key is on the exam's class list. Asked on the sheet cycle's thread over
// the sender's connection, with a short deadline; while the center does not answer, the
// answer is Unreachable at once.

#include <QString>
#include <chrono>
#include <optional>

namespace varnel::center {

class Sender;

struct KeyAnswer {
    enum class Kind {
        NotRead,      // no station has sent the key
        ReadAt,       // `station` sent it first
        Unreachable,  // the center did not answer in time
        Refused,      // the center answered with a refusal (`error`): not enrolled, asked too often
    };
    Kind kind = Kind::Unreachable;
    QString station;
    std::optional<bool> listed;  // on the exam's list; nothing without a list or an answer
    QString error;

    bool answered() const { return kind == Kind::NotRead || kind == Kind::ReadAt; }
};

inline constexpr std::chrono::milliseconds kKeyQuestionTimeout{2000};

KeyAnswer askKeyQuestion(Sender& sender, const QString& exam, const QString& key,
                         std::chrono::milliseconds timeout = kKeyQuestionTimeout);

}  // namespace varnel::center
