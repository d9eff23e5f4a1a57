/*
 * Builds the JSON text by appending to one byte array, with the header fields on lines of their
 * own and each window as an object on a single line. The outer object and each window have their
 * own writer on that shared array, so the order of the calls is the order of the keys. Braces and
 * array brackets are appended by hand around the writers' output.
 */
#include "formdef/form_json.h"

#include "formdef/json_writer.h"

namespace varnel {
namespace {

void appendWindow(QByteArray& out, const WindowDef& w) {
    out.append('{');
    ObjectWriter o(out, ", ");
    o.number("x1", w.x1);
    o.number("x2", w.x2);
    o.number("y1", w.y1);
    o.number("y2", w.y2);
    o.text("Layout", w.Layout);
    o.number("Araligi", w.Araligi);
    o.text("Tip", w.Tip);
    o.number("OutWidth", w.OutWidth);
    o.text("FieldSize", w.FieldSize);
    o.text("Cozx", w.Cozx);
    o.text("LabelColumns", w.LabelColumns);
    o.text("FieldCode", w.FieldCode);
    o.text("FieldName", w.FieldName);
    o.text("MinValue", w.MinValue);
    o.text("MaxValue", w.MaxValue);
    o.text("Win", w.Win);
    out.append('}');
}

}  // namespace

QByteArray formDefinitionJson(const FormDefinition& form,
                              const std::vector<FormWarning>& warnings) {
    QByteArray out("{\n  ");
    ObjectWriter o(out, ",\n  ");
    o.number("ReadingLineCount", form.ReadingLineCount);
    o.number("ColumnCount", form.ColumnCount);
    o.text("ThresholdHex", form.ThresholdHex);
    o.text("FormDirection", form.FormDirection);
    o.text("MultiMarkSymbol", form.MultiMarkSymbol);
    o.text("BlankSymbol", form.BlankSymbol);
    o.number("WindowCount", form.WindowCount);
    o.number("FirstBackWindow", form.FirstBackWindow);
    o.number("KeyWindow", form.KeyWindow);
    o.key("windows");
    out.append('[');
    for (std::size_t i = 0; i < form.windows.size(); ++i) {
        // The separator goes before an element, and the first gets none, so no comma is left after
        // the last.
        out.append(i == 0 ? "\n    " : ",\n    ");
        appendWindow(out, form.windows[i]);
    }
    // An empty list closes at once as "[]"; otherwise the bracket stands on its own line.
    out.append(form.windows.empty() ? "]" : "\n  ]");
    o.key("warnings");
    out.append('[');
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        out.append(i == 0 ? "\n    " : ",\n    ");
        out.append(jsonString(warnings[i].text));
    }
    out.append(warnings.empty() ? "]" : "\n  ]");
    out.append("\n}\n");
    return out;
}

}  // namespace varnel
