#include "batch/key_checks.h"

#include "batch/center_sheet.h"
#include "batch/program_state.h"
#include "center/roster_file.h"
#include "text/folder.h"

namespace varnel {

namespace {

// More lines than this of a list's problems would not fit a message box.
constexpr int kProblemsShown = 5;

QString question(const QString& why, const QString& key) {
    return why + QStringLiteral("  -->  ") + key + QStringLiteral(" ! Kaydedilsin mi?");
}

}  // namespace

QString keyQuestion(ProgramState& state, const QString& key) {
    std::optional<bool> listed;
    if (state.center) {
        // Another station may have read it; the center names the one that did.
        const center::KeyAnswer answer = state.center->stationOf(batchFormName(state), key);
        if (answer.kind == center::KeyAnswer::Kind::ReadAt)
            return question(QStringLiteral("Önceden okutulmuştu"), key) +
                   QStringLiteral("\r(istasyon: ") + answer.station + u')';
        if (answer.answered()) listed = answer.listed;
    }
    // A center that has no list of the exam, or does not answer, leaves it to the station's.
    if (!listed && state.classList) listed = state.classList->contains(center::rosterMatchKey(key));
    if (listed == false) return question(QStringLiteral("Listede yok"), key);
    return {};
}

void loadClassList(ProgramState& state) {
    state.classList.reset();
    if (!folderHasFile(state.ProgramDir, center::kRosterFileName)) return;
    const center::RosterRead read =
        center::readRosterFile(folderEntry(state.ProgramDir, center::kRosterFileName));
    if (!read.roster) {
        QStringList shown = read.problems.mid(0, kProblemsShown);
        if (read.problems.size() > kProblemsShown) shown << QStringLiteral("…");
        state.op.message(shown.join(u'\r') + QStringLiteral("\rListe kullanılmadan okunacak."),
                         Buttons::Ok, Icon::Error);
        return;
    }
    QSet<QString> keys;
    for (const center::RosterEntry& e : read.roster->entries) keys.insert(e.matchKey);
    state.classList = std::move(keys);
}

void tellCenterNews(ProgramState& state) {
    if (!state.center) return;
    const qint64 refused = state.center->status().refused;
    if (refused > state.refusedTold) {
        state.op.message(state.center->refusedText(), Buttons::Ok, Icon::Error);
        state.refusedTold = refused;
    }
    if (const QString found = state.center->foundElsewhereText(); !found.isEmpty())
        state.op.message(found, Buttons::Ok);
}

}  // namespace varnel
