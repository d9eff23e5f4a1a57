/*
 * Builds the whole JSON text of a form definition in one byte array, in a fixed key order. An
 * ObjectWriter appends keys and simple values to that shared array and places the separators,
 * while arrays are appended directly after a bare key. Each window gets its own writer on the same
 * array, so the output depends on the order of the calls.
 */
#include "formdef/form_json.h"

namespace varnel {
namespace {

// Returns the text quoted and escaped as UTF-8. Working by byte is sound because every byte of a
// multi-byte character is 0x80 or above and so passes through unchanged.
QByteArray jsonString(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 2);
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        // Where char is signed, those bytes would be negative and wrongly pass the test for
        // control characters below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    static const char digits[] = "0123456789abcdef";
                    out.append("\\u00");
                    out.append(digits[c >> 4]);
                    out.append(digits[c & 0xF]);
                } else {
                    out.append(ch);
                }
        }
    }
    out.append('"');
    return out;
}

// Writes the members of one object but not its braces. The array is held by reference and must
// outlive the writer.
class ObjectWriter {
  public:
    explicit ObjectWriter(QByteArray& out, const char* separator)
        : out_(out), separator_(separator) {}
    // The separator goes before every key but the first, so none trails at the end. One value must
    // be appended before the next key. The name is not escaped and must need no escaping.
    void key(const char* name) {
        if (!first_) out_.append(separator_);
        first_ = false;
        out_.append('"').append(name).append("\": ");
    }
    void number(const char* name, long long value) {
        key(name);
        out_.append(QByteArray::number(value));
    }
    void text(const char* name, const QString& value) {
        key(name);
        out_.append(jsonString(value));
    }

  private:
    QByteArray& out_;
    const char* separator_;
    bool first_ = true;
};

// One window on a single line. FixedValue and CounterValue are left out, as they are typed at
// batch start and not part of the form file.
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
    // The opening text indents the first key and the separator indents the later ones, so both
    // must use the same two spaces.
    QByteArray out("{\n  ");
    ObjectWriter o(out, ",\n  ");
    o.number("ReadingLineCount", form.ReadingLineCount);
    o.number("ColumnCount", form.ColumnCount);
    o.text("ThresholdHex", form.ThresholdHex);
    o.text("FormDirection", form.FormDirection);
    o.text("MultiMarkSymbol", form.MultiMarkSymbol);
    o.text("BlankSymbol", form.BlankSymbol);
    // This is the stored count, not the length of the array written below.
    o.number("WindowCount", form.WindowCount);
    o.number("FirstBackWindow", form.FirstBackWindow);
    o.number("KeyWindow", form.KeyWindow);
    // Only the key is written here; the brackets and elements follow by hand, and the writer adds
    // the comma when "warnings" begins.
    o.key("windows");
    out.append('[');
    for (std::size_t i = 0; i < form.windows.size(); ++i) {
        out.append(i == 0 ? "\n    " : ",\n    ");
        appendWindow(out, form.windows[i]);
    }
    // An empty list closes at once as [], without a line break.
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
