#include "sim/deck.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

#include "text/textfile.h"

namespace varnel::sim {

int DeckSide::level(int position, int line) const {
    if (position < 0 || position >= kPositions || line < 0 || line >= kLines) return 0;
    return levels_[static_cast<std::size_t>(line * kPositions + position)];
}

void DeckSide::set(int position, int line, int level) {
    if (position < 0 || position >= kPositions || line < 0 || line >= kLines) return;
    levels_[static_cast<std::size_t>(line * kPositions + position)] =
        static_cast<std::uint8_t>(std::clamp(level, 0, 15));
}

int DeckSide::usedLines() const {
    for (int line = kLines; line > 0; --line)
        for (int p = 0; p < kPositions; ++p)
            if (level(p, line - 1) > 0) return line;
    return 0;
}

namespace {

class Parser {
  public:
    DeckParse run(const QString& text) {
        const QStringList lines = splitTextLines(text);
        for (int i = 0; i < lines.size(); ++i) {
            lineNo_ = i + 1;
            if (!line(lines[i])) {
                DeckParse out;
                out.errorLine = lineNo_;
                out.error = QStringLiteral("line %1: %2").arg(lineNo_).arg(error_);
                return out;
            }
        }
        DeckParse out;
        out.deck = std::move(deck_);
        return out;
    }

  private:
    bool fail(const QString& why) {
        error_ = why;
        return false;
    }

    static std::optional<int> count(const QString& word) {
        if (word.isEmpty() || !word[0].isDigit()) return std::nullopt;
        bool ok = false;
        const int n = word.toInt(&ok, 10);
        if (!ok || n < 0) return std::nullopt;
        return n;
    }

    bool line(const QString& raw) {
        const QString text = raw.trimmed();
        if (text.isEmpty() || text.startsWith(u'#')) return true;
        const qsizetype blank = text.indexOf(u' ');
        const QString word = blank < 0 ? text : text.left(blank);
        const QString rest = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
        const QStringList args = rest.split(u' ', Qt::SkipEmptyParts);

        if (word == u"open-fails" || word == u"reset-fails" || word == u"columns-fails" ||
            word == u"device-info") {
            if (!deck_.sheets.empty())
                return fail(word + QStringLiteral(" belongs before the first sheet"));
            if (args.size() != 1) return fail(word + QStringLiteral(" takes one value"));
            if (word == u"device-info") {
                bool ok = false;
                const uint v = args[0].toUInt(&ok, 16);
                if (!ok || args[0].size() > 8)
                    return fail(QStringLiteral("device-info needs hexadecimal digits"));
                deck_.setup.deviceInfo = v;
                return true;
            }
            const auto n = count(args[0]);
            if (!n) return fail(word + QStringLiteral(" needs a count"));
            (word == u"open-fails"    ? deck_.setup.openFailures
             : word == u"reset-fails" ? deck_.setup.resetFailures
                                      : deck_.setup.columnFailures) = *n;
            return true;
        }
        if (word == u"sheet") {
            deck_.sheets.emplace_back();
            sheet().name = rest;
            sheet().sourceLine = lineNo_;
            side_ = &sheet().front;
            nextLine_ = 0;
            seen_ = {};
            return true;
        }
        if (deck_.sheets.empty())
            return fail(QStringLiteral("'%1' before the first sheet").arg(word));

        if (word == u"front" || word == u"back") {
            if (!args.isEmpty()) return fail(word + QStringLiteral(" takes no value"));
            if (word == u"back") {
                if (sheet().back) return fail(QStringLiteral("the sheet has two back sides"));
                sheet().back.emplace();
                side_ = &*sheet().back;
            } else {
                side_ = &sheet().front;
            }
            nextLine_ = 0;
            seen_ = {};
            return true;
        }
        if (word == u"lines") {
            const auto n = args.size() == 1 ? count(args[0]) : std::nullopt;
            if (!n) return fail(QStringLiteral("lines needs a count"));
            sheet().linesRead = *n;
            return true;
        }
        if (word == u"barcode") {
            sheet().barcode = rest;
            return true;
        }
        if (word == u"fault") return fault(args);
        return row(text);
    }

    bool fault(QStringList args) {
        if (sheet().fault.kind != FaultKind::None)
            return fail(QStringLiteral("the sheet has a fault already"));
        if (args.isEmpty()) return fail(QStringLiteral("fault needs a kind"));
        SheetFault f;
        const QString kind = args.takeFirst();
        if (kind == u"omr") {
            f.kind = FaultKind::OmrStatus;
            bool ok = false;
            if (!args.isEmpty()) f.status = args.first().toUInt(&ok, 16);
            if (!ok || args.first().size() > 8)
                return fail(QStringLiteral("fault omr needs a hexadecimal status"));
            args.removeFirst();
        } else if (kind == u"serial" || kind == u"nanhao") {
            f.kind = kind == u"serial" ? FaultKind::SerialStatus : FaultKind::NanhaoError;
            if (args.isEmpty()) return fail(QStringLiteral("fault %1 needs a code").arg(kind));
            f.text = args.takeFirst();
        } else if (kind == u"jam") {
            f.kind = FaultKind::Jam;
        } else if (kind == u"silent") {
            f.kind = FaultKind::Silent;
        } else {
            return fail(QStringLiteral("unknown fault '%1'").arg(kind));
        }
        while (!args.isEmpty()) {
            const QString key = args.takeFirst();
            if (args.isEmpty()) return fail(key + QStringLiteral(" needs a value"));
            const QString value = args.takeFirst();
            if (key == u"after" && f.kind == FaultKind::OmrStatus) {
                if (value == u"feed")
                    f.phase = FaultPhase::Feed;
                else if (value == u"marks")
                    f.phase = FaultPhase::Marks;
                else if (value == u"eject")
                    f.phase = FaultPhase::Eject;
                else
                    return fail(QStringLiteral("after takes feed, marks or eject"));
            } else if (key == u"times") {
                const auto n = count(value);
                if (!n || *n < 1) return fail(QStringLiteral("times needs a count of 1 or more"));
                f.times = *n;
            } else {
                return fail(QStringLiteral("unknown fault word '%1'").arg(key));
            }
        }
        sheet().fault = f;
        return true;
    }

    static int digit(QChar c) {
        if (c == u'.') return 0;
        if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
        if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
        if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
        return -1;
    }

    bool row(const QString& text) {
        QString levels = text;
        int line = nextLine_;
        const qsizetype colon = text.indexOf(u':');
        if (colon >= 0) {
            const auto n = count(text.left(colon).trimmed());
            if (!n || *n < 1 || *n > DeckSide::kLines)
                return fail(
                    QStringLiteral("a row's line number must be 1 to %1").arg(DeckSide::kLines));
            line = *n - 1;
            levels = text.mid(colon + 1);
        }
        if (line >= DeckSide::kLines)
            return fail(QStringLiteral("more than %1 rows").arg(DeckSide::kLines));
        if (seen_[static_cast<std::size_t>(line)])
            return fail(QStringLiteral("line %1 of the side is given twice").arg(line + 1));
        seen_[static_cast<std::size_t>(line)] = true;
        int position = 0;
        for (QChar c : levels) {
            if (c == u' ' || c == u'\t') continue;
            const int v = digit(c);
            if (v < 0) return fail(QStringLiteral("'%1' is no level digit").arg(c));
            if (position >= DeckSide::kPositions)
                return fail(
                    QStringLiteral("a row has more than %1 levels").arg(DeckSide::kPositions));
            side_->set(position++, line, v);
        }
        nextLine_ = line + 1;
        return true;
    }

    DeckSheet& sheet() { return deck_.sheets.back(); }

    Deck deck_;
    DeckSide* side_ = nullptr;
    int nextLine_ = 0;
    std::array<bool, DeckSide::kLines> seen_{};
    int lineNo_ = 0;
    QString error_;
};

void writeSide(QStringList& out, const DeckSide& side) {
    static const char16_t kDigits[] = u".123456789ABCDEF";
    for (int line = 0; line < DeckSide::kLines; ++line) {
        QString row;
        bool any = false;
        for (int p = 0; p < DeckSide::kPositions; ++p) {
            const int v = side.level(p, line);
            any = any || v > 0;
            row += QChar(kDigits[v]);
        }
        if (any) out << QStringLiteral("%1: ").arg(line + 1, 3, 10, QChar(u'0')) + row;
    }
}

QString hex(std::uint32_t v) {
    return QString::number(v, 16).toUpper();
}

}  // namespace

DeckParse parseDeck(const QString& text) {
    return Parser().run(text);
}

DeckParse readDeckFile(const QString& path) {
    const auto lines = readTextLines(path);
    if (!lines) {
        DeckParse out;
        out.error = QStringLiteral("cannot read the deck ") + path;
        return out;
    }
    return parseDeck(lines->join(u'\n'));
}

QString writeDeck(const Deck& deck) {
    QStringList out;
    out << QStringLiteral("# sheet deck: levels 0-F by position (across) for each line (down)");
    const DeckSetup& s = deck.setup;
    if (s.openFailures) out << QStringLiteral("open-fails %1").arg(s.openFailures);
    if (s.resetFailures) out << QStringLiteral("reset-fails %1").arg(s.resetFailures);
    if (s.columnFailures) out << QStringLiteral("columns-fails %1").arg(s.columnFailures);
    if (s.deviceInfo != DeckSetup{}.deviceInfo)
        out << QStringLiteral("device-info ") + hex(s.deviceInfo);
    for (const DeckSheet& sheet : deck.sheets) {
        out << QString();
        out << (sheet.name.isEmpty() ? QStringLiteral("sheet")
                                     : QStringLiteral("sheet ") + sheet.name);
        if (sheet.linesRead) out << QStringLiteral("lines %1").arg(*sheet.linesRead);
        if (!sheet.barcode.isEmpty()) out << QStringLiteral("barcode ") + sheet.barcode;
        const SheetFault& f = sheet.fault;
        if (f.kind != FaultKind::None) {
            QString line = QStringLiteral("fault ");
            switch (f.kind) {
                case FaultKind::OmrStatus:
                    line += QStringLiteral("omr ") + hex(f.status);
                    break;
                case FaultKind::SerialStatus:
                    line += QStringLiteral("serial ") + f.text;
                    break;
                case FaultKind::NanhaoError:
                    line += QStringLiteral("nanhao ") + f.text;
                    break;
                case FaultKind::Jam:
                    line += QStringLiteral("jam");
                    break;
                case FaultKind::Silent:
                    line += QStringLiteral("silent");
                    break;
                case FaultKind::None:
                    break;
            }
            if (f.kind == FaultKind::OmrStatus && f.phase != FaultPhase::Feed)
                line += f.phase == FaultPhase::Marks ? QStringLiteral(" after marks")
                                                     : QStringLiteral(" after eject");
            if (f.times != 1) line += QStringLiteral(" times %1").arg(f.times);
            out << line;
        }
        out << QStringLiteral("front");
        writeSide(out, sheet.front);
        if (sheet.back) {
            out << QStringLiteral("back");
            writeSide(out, *sheet.back);
        }
    }
    return out.join(u'\n') + u'\n';
}

bool writeDeckFile(const QString& path, const Deck& deck) {
    return writeTextLines(path, splitTextLines(writeDeck(deck)));
}

}  // namespace varnel::sim
