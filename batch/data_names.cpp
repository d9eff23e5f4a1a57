/*
 * Plain functions of their arguments, without shared state, for the names, filters and prompts of
 * a batch start.
 */
#include "batch/data_names.h"

#include "text/number.h"

namespace varnel {

QString cutDataName(const QString& chosen) {
    const qsizetype nameStart = std::max(chosen.lastIndexOf(u'\\'), chosen.lastIndexOf(u'/')) + 1;
    const qsizetype dot = chosen.lastIndexOf(u'.');
    // With "/a.b/data" the name starts at 5 and the dot is at 2, so nothing is cut; ".dat" and a
    // name without a dot also stay whole.
    if (dot <= nameStart) return chosen;
    return chosen.left(dot);
}

QString shortDataName(const QString& DataFile) {
    if (DataFile.size() <= 60) return DataFile;
    // Shortened names come to 25 + 3 + 26 = 54 characters.
    return DataFile.left(25) + QStringLiteral("...") + DataFile.right(26);
}

QStringList dataFileFilters(const QString& DataExtension) {
    const QString data = QStringLiteral("Veri Dosyaları (*.dat)");
    const QString text = QStringLiteral("Metin Dosyaları (*.txt)");
    QStringList filters =
        DataExtension == u"dat" ? QStringList{data, text} : QStringList{text, data};
    filters.append(QStringLiteral("Tüm Dosyalar (*.*)"));
    return filters;
}

int idlePollLimit(int IdlePollSetting, bool baud38400) {
    if (baud38400) return IdlePollSetting;
    return toInt16(IdlePollSetting * 4.5);
}

QString valuePrompt(const QString& FieldName, int window) {
    // A field name of one blank marks an unnamed window, which is asked for by its number instead.
    if (FieldName == u" ")
        return u' ' + QString::number(window) + QStringLiteral(". değeri giriniz");
    return FieldName + QStringLiteral(" alanını giriniz");
}

}  // namespace varnel
