/*
 * Turns one query on the sender's connection into a KeyAnswer: no result stays Unreachable, an
 * error result becomes Refused, and otherwise the first row alone decides between NotRead and
 * ReadAt.
 */
#include "center/key_question.h"

#include "center/sender.h"

namespace varnel::center {

KeyAnswer askKeyQuestion(Sender& sender, const QString& exam, const QString& key,
                         std::chrono::milliseconds timeout) {
    // Prepared once a connection: each sheet's question is then one short round trip.
    const std::optional<PgResult> r = sender.ask(
        "varnel_key_question", "SELECT station, listed FROM public.varnel_key_question($1, $2)", 2,
        {PgParam::text(exam), PgParam::text(key)}, Clock::now() + timeout);
    KeyAnswer answer;
    if (!r) return answer;
    if (!r->ok()) {
        answer.kind = KeyAnswer::Kind::Refused;
        answer.error = r->error();
        return answer;
    }
    if (r->rows() == 0) {
        answer.kind = KeyAnswer::Kind::NotRead;
        return answer;
    }
    // A null leaves `listed` empty, which is not the same as false; PostgreSQL's text form of true
    // is "t".
    if (!r->isNull(0, 1)) answer.listed = r->text(0, 1) == u"t";
    // `listed` is already set here, so an unread key can still be reported as listed.
    if (r->isNull(0, 0)) {
        answer.kind = KeyAnswer::Kind::NotRead;
    } else {
        answer.kind = KeyAnswer::Kind::ReadAt;
        answer.station = r->text(0, 0);
    }
    return answer;
}

}  // namespace varnel::center
