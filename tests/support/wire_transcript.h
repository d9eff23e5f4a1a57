/*
 * Turns a text file into an ordered list of sent and answered byte strings, then plays the
 * answering side against whatever code does the writing. readTranscript decodes the marked lines,
 * replayOf hands the steps to a TranscriptReplay, and that object is called once for each write
 * and returns the bytes to feed back. A difference is recorded and the replay goes on, so a caller
 * has to check both faults and done() at the end.
 */
#pragma once
// Wire transcripts: "> " lines are what the program writes (one write a line), "< " lines
// what the reader answers after it. Control characters are written by name: <CAN>, <CR>...

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <vector>

namespace varnel::testing {

struct WireStep {
    bool sent = true;
    QByteArray bytes;
};

// Tries each name at the current position; text that matches none, such as "<FOO>", passes through
// byte by byte. "A<CR>" gives the two bytes 65 and 13.
inline QByteArray decodeWireText(const QByteArray& text) {
    static const std::pair<const char*, char> names[] = {
        {"<STX>", 2},  {"<ENQ>", 5},  {"<ACK>", 6},  {"<CR>", 13},
        {"<DLE>", 16}, {"<DC3>", 19}, {"<CAN>", 24}, {"<SP>", ' '}};
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        bool named = false;
        for (const auto& [name, code] : names) {
            const QByteArray n(name);
            if (text.mid(i, n.size()) == n) {
                out += code;
                i += n.size();
                named = true;
                break;
            }
        }
        if (!named) out += text[i++];
    }
    return out;
}

// Not a full inverse of decodeWireText: a space stays a plain space instead of becoming <SP>.
inline QString encodeWireText(const QByteArray& bytes) {
    QString out;
    for (char c : bytes) {
        switch (c) {
            case 2:
                out += QStringLiteral("<STX>");
                break;
            case 5:
                out += QStringLiteral("<ENQ>");
                break;
            case 6:
                out += QStringLiteral("<ACK>");
                break;
            case 13:
                out += QStringLiteral("<CR>");
                break;
            case 16:
                out += QStringLiteral("<DLE>");
                break;
            case 19:
                out += QStringLiteral("<DC3>");
                break;
            case 24:
                out += QStringLiteral("<CAN>");
                break;
            default:
                out += QChar::fromLatin1(c);
        }
    }
    return out;
}

// Replays a transcript as the reader's side: every write must be the next "> " step; the
// "< " steps after it are the answer. Differences are kept in `faults`.
struct TranscriptReplay {
    std::vector<WireStep> steps;
    // The first step not yet used up. After a matched or differing write it stands on a sent step
    // or at the end.
    std::size_t next = 0;
    QStringList faults;

    std::vector<QByteArray> operator()(const QByteArray& written) {
        std::vector<QByteArray> answer;
        // An unexpected write leaves next where it is, so a transcript that opens with a "< " line
        // faults on every write.
        if (next >= steps.size() || !steps[next].sent) {
            faults << QStringLiteral("unexpected write ") + encodeWireText(written);
            return answer;
        }
        if (steps[next].bytes != written)
            faults << QStringLiteral("expected ") + encodeWireText(steps[next].bytes) +
                          QStringLiteral(" got ") + encodeWireText(written);
        // A differing write still uses up its step and gets its answers, so one difference does
        // not shift the steps after it.
        ++next;
        while (next < steps.size() && !steps[next].sent) answer.push_back(steps[next++].bytes);
        return answer;
    }
    bool done() const { return next == steps.size(); }
};

inline std::vector<WireStep> readTranscript(const QString& path);
inline TranscriptReplay replayOf(const QString& path) {
    TranscriptReplay replay;
    replay.steps = readTranscript(path);
    return replay;
}

inline std::vector<WireStep> readTranscript(const QString& path) {
    std::vector<WireStep> steps;
    QFile file(path);
    // An unopened file gives no steps: done() is then true from the start, and the first write is
    // a fault.
    if (!file.open(QIODevice::ReadOnly)) return steps;
    for (QByteArray line : file.readAll().split('\n')) {
        // Drops the CR of a CR LF line end; a CR that belongs to the data has to be written as
        // <CR>.
        if (line.endsWith('\r')) line.chop(1);
        if (line.startsWith("> ")) steps.push_back({true, decodeWireText(line.mid(2))});
        if (line.startsWith("< ")) steps.push_back({false, decodeWireText(line.mid(2))});
    }
    return steps;
}

}  // namespace varnel::testing
