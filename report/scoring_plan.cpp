/*
 * Turns the field names in the options into window indexes, which count from 1 so that 0 can stand
 * for none, and picks the windows to score. The id, name, class and booklet windows are settled
 * first because the automatic choice of scored windows leaves them out. When --score is given, its
 * names alone decide. An unknown name ends in an error that lists the form's fields.
 */
#include "report/scoring_plan.h"

#include <QStringList>
#include <algorithm>

#include "report/folded_name.h"
#include "report/report_error.h"

namespace varnel::report {

namespace {

QString fieldList(const FormDefinition& form) {
    QStringList names;
    for (const WindowDef& w : form.windows)
        names << QStringLiteral("\"%1\"").arg(w.FieldName.trimmed());
    return names.join(QStringLiteral(", "));
}

int requireField(const FormDefinition& form, const QString& name, const char* option) {
    const int w = windowNamed(form, name);
    if (w == 0)
        throw ReportError{QStringLiteral("%1: formda \"%2\" alanı yok. Formun alanları: %3.")
                              .arg(QLatin1StringView(option), name.trimmed(), fieldList(form))};
    return w;
}

}  // namespace

// The character set must be a run from A: "ABCD" passes, "ABDE" and "1234" do not.
bool looksLikeAnswers(const WindowDef& w) {
    static const QString letters = QStringLiteral("ABCDEFGHIJ");
    if (w.Tip != u"T" && w.Tip != u"H") return false;
    if (w.OutWidth < 2 || w.Cozx.size() < 2 || !letters.startsWith(w.Cozx)) return false;
    return !QStringLiteral("EDRBNA").contains(w.kind());
}

int bookletWindowOf(const FormDefinition& form) {
    for (int i = 1; i <= form.WindowCount; ++i)
        if (foldedName(form.window(i).FieldName).startsWith(u"kitapcik")) return i;
    return 0;
}

// The case must match here, unlike in bookletWindowOf, which compares folded names.
int windowNamed(const FormDefinition& form, const QString& name) {
    const QString wanted = name.trimmed();
    for (int i = 1; i <= form.WindowCount; ++i)
        if (form.window(i).FieldName.trimmed() == wanted) return i;
    return 0;
}

ScoringPlan scoringPlan(const FormDefinition& form, const ReportOptions& o) {
    ScoringPlan plan;
    plan.points = o.points;
    if (!o.id.isEmpty())
        plan.idWindow = requireField(form, o.id, "--id");
    else
        plan.idWindow = form.KeyWindow;
    if (!o.name.isEmpty()) plan.nameWindow = requireField(form, o.name, "--name");
    if (!o.classField.isEmpty()) plan.classWindow = requireField(form, o.classField, "--class");
    plan.bookletNamed = !o.booklet.isEmpty();
    plan.bookletWindow =
        plan.bookletNamed ? requireField(form, o.booklet, "--booklet") : bookletWindowOf(form);
    plan.net = o.net;
    plan.tests = o.tests;
    plan.bookletDefault = o.bookletDefault;
    plan.skipUnknownBooklet = o.skipUnknownBooklet;
    // Needs at least one entry in o.discrimination.
    plan.flaggedBy = o.discrimination.front();
    if (o.score) {
        for (const QString& name : *o.score) {
            // Called for its error alone. The index is not used because several windows may share
            // a name, and the loop below takes each of them.
            requireField(form, name, "--score");
            for (int i = 1; i <= form.WindowCount; ++i) {
                const WindowDef& w = form.window(i);
                if (w.FieldName.trimmed() != name.trimmed()) continue;
                if (w.Cozx.contains(u'~'))
                    throw ReportError{QStringLiteral("--score: \"%1\" etiketli (~) bir alan; "
                                                     "her sorusu bir karakter olmadığından "
                                                     "puanlanamaz.")
                                          .arg(name.trimmed())};
                // Keeps a window from being scored twice when its name is given twice.
                if (std::find(plan.scoredWindows.begin(), plan.scoredWindows.end(), i) ==
                    plan.scoredWindows.end())
                    plan.scoredWindows.push_back(i);
            }
        }
        // Puts the windows in form order whatever the order of the names, as the automatic choice
        // below does by counting up.
        std::sort(plan.scoredWindows.begin(), plan.scoredWindows.end());
    } else {
        // A role that is not set is 0 and so excludes nothing, since i starts at 1.
        for (int i = 1; i <= form.WindowCount; ++i)
            if (looksLikeAnswers(form.window(i)) && i != plan.idWindow && i != plan.nameWindow &&
                i != plan.bookletWindow && i != plan.classWindow)
                plan.scoredWindows.push_back(i);
        if (plan.scoredWindows.empty())
            throw ReportError{
                QStringLiteral(
                    "Formda çoktan seçmeli cevap alanı bulunamadı; puanlanacak alanları --score "
                    "ile verin. Formun alanları: %1.")
                    .arg(fieldList(form))};
    }
    return plan;
}

}  // namespace varnel::report
