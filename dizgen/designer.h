#pragma once
// The form being designed: its file as lines, the undo stack every edit goes through, the
// window in hand, and what the reading program makes of the form and finds wrong with it.

#include <QObject>
#include <QStringList>
#include <QUndoStack>
#include <functional>
#include <optional>
#include <vector>

#include "dizgen/batch_start_check.h"
#include "formdef/form.h"
#include "formdef/form_document.h"
#include "formdef/form_lines.h"

namespace varnel::dizgen {

enum class Side { Front, Back };

// One thing the checks found: the reading program refuses the form (a refusal), or reads it
// but probably not as meant (a warning).
struct Finding {
    bool refusal = false;
    int window = 0;  // 0 for the form as a whole
    int other = 0;   // the second window of an overlap
    QString text;
};

// What the reading program says of a form with the readers of its folder: the name of the
// reader its settings choose, the batch start's refusals with it (the form's own among them),
// and what the other readers could not read.
struct ReaderLimits {
    QString name;
    std::function<QStringList(const FormDefinition&)> refusals;
    std::function<std::vector<ReaderLimit>(const FormDefinition&)> others;
};

class Designer : public QObject {
    Q_OBJECT
  public:
    explicit Designer(QObject* parent = nullptr);

    // A document to work on, with no undo history: the file it came from (empty for a new
    // form not saved yet).
    void reset(const FormDocument& doc, const QString& path);
    const FormDocument& document() const { return doc_; }
    const QString& path() const { return path_; }
    // Saves to `path` (the document's own path when empty) and marks the state saved.
    bool save(const QString& path, QString* error);
    bool modified() const { return !undo_.isClean(); }
    QUndoStack& undoStack() { return undo_; }

    const FormDefinition& form() const { return form_; }
    const std::vector<Finding>& findings() const { return findings_; }
    bool refused() const;
    void setReaderLimits(const ReaderLimits& limits);
    const ReaderLimits& readerLimits() const { return reader_; }
    // The windows that overlap another window of their side.
    const std::vector<bool>& overlapping() const { return overlapping_; }

    int windowCount() const { return doc_.windowCount(); }
    // Window i as the designer edits it; nullopt for a line it keeps as it stands.
    std::optional<WindowFields> fields(int i) const;
    Side side(int i) const;
    HeaderFields header() const { return headerFields(doc_.header.text); }
    // Lines and positions of the form's grid.
    int gridLines() const;
    int gridPositions() const;

    int selected() const { return selected_; }
    void select(int i);

    // Edits, one undo step each. Edits with the same non-zero `merge` key that follow one
    // another on the same window make one step (a window moved key by key, a name typed).
    // A new window goes after the last window of its side; its index is returned.
    int addWindow(const WindowFields& fields);
    // A window whose side changes moves to the border of the two sides, so that the front
    // windows stay before the back windows.
    void setWindow(int i, const WindowFields& fields, int merge = 0);
    void setWindowText(int i, const QString& line);
    void removeWindow(int i);
    void setHeader(const HeaderFields& header);

  Q_SIGNALS:
    // After every edit, undo, redo and new document.
    void changed();
    void selectionChanged(int window);

  private:
    friend class DocumentEdit;
    void apply(const FormDocument& after, int selectedAfter, const QString& what, int merge,
               int mergeWindow);
    void restore(const FormDocument& doc, int selected);
    void update();

    FormDocument doc_;
    QString path_;
    QUndoStack undo_;
    FormDefinition form_;
    std::vector<Finding> findings_;
    std::vector<bool> overlapping_;
    ReaderLimits reader_;
    int selected_ = 0;
};

}  // namespace varnel::dizgen
