/*
 * Builds the CSV as one string, a header and then a row for each student, and converts it to bytes
 * at the end. The optional columns depend on the captions alone, so header and rows have the same
 * number of fields.
 */
#include "report/scores_csv.h"

#include <QStringList>

#include "report/figures.h"
#include "text/cp1254.h"

namespace varnel::report {

namespace {

// Blanks at either end force quotes too, besides commas, quotes and line ends. For example a"b
// becomes "a""b".
QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n') && text.trimmed() == text)
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

QByteArray scoresCsv(const Analysis& a, const ReportContext& c) {
    QStringList head{QStringLiteral("Sıra")};
    for (const QString& caption : {c.idCaption, c.nameCaption, c.bookletCaption})
        if (!caption.isEmpty()) head << caption;
    head << QStringLiteral("Puan") << QStringLiteral("Doğru") << QStringLiteral("Yanlış")
         << QStringLiteral("Boş") << QStringLiteral("Çoklu");
    QString out;
    // An estimate of the size that saves reallocations; longer text still fits.
    out.reserve(static_cast<qsizetype>(256 + a.students.size() * 64));
    const auto line = [&](const QStringList& fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0) out += u',';
            out += csvField(fields[i]);
        }
        out += QStringLiteral("\r\n");
    };
    line(head);
    for (const StudentResult& s : a.students) {
        QStringList row{QString::number(s.line)};
        // These tests must match the header's in condition and order, or values slip under the
        // wrong heading.
        if (!c.idCaption.isEmpty()) row << s.id;
        if (!c.nameCaption.isEmpty()) row << s.name;
        if (!c.bookletCaption.isEmpty()) row << s.booklet;
        row << scoreC(s.score) << QString::number(s.right) << QString::number(s.wrong)
            << QString::number(s.blank) << QString::number(s.multiple);
        line(row);
    }
    return toCp1254(out);
}

}  // namespace varnel::report
