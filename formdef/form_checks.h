#pragma once
// The checks of a form definition that need no reader: what makes the batch start refuse the
// form, and what reads but will not do what the form's maker meant. The batch start and the
// form designer both ask these functions.

#include <QString>
#include <QStringList>
#include <vector>

#include "formdef/form.h"

namespace varnel {

// Darkest level a reader reports; the threshold and the upper limit must lie within.
inline constexpr int kDarkestLevel = 15;

struct FormCheck {
    enum class Severity {
        Refusal,  // the batch start refuses the form
        Warning,  // the form is read, but probably not as meant
    };
    enum class Kind {
        TooManyWindows,
        Threshold,
        NotDrawable,
        SideOrder,
        SecondKey,
        RangeBounds,
        FewerLabels,
        FewerCharacters,
        Overlap,
        OutsideForm,
        Symbol,
        SerialWindowString,
    };
    Severity severity;
    Kind kind;
    int window = 0;  // the window it is about; 0 for the form as a whole
    int other = 0;   // the second window of an overlap
    QString text;
};

// The checks of the form, rule by rule in the order of the rules' table, each rule's findings
// in window order; only the refusals when `refusalsOnly`.
std::vector<FormCheck> formChecks(const FormDefinition& form, bool refusalsOnly = false);

// The texts of the refusals among `checks`, in their order.
QStringList refusalTexts(const std::vector<FormCheck>& checks);

// Bubbles of one row (or of the whole box) that the window's decoder tells apart, that is the
// entries of its character set it can pick; 0 for a window no decoder reads.
int bubbleCount(const WindowDef& w);

// Entries of the set the window's bubbles stand for: its labels when its Cozx holds "~", the
// decoder's default letters for a Cozx of one blank, else the characters of Cozx.
int setSize(const WindowDef& w);

// The side a window is read from: windows from FirstBackWindow on are back-side windows.
inline bool readFromBack(const FormDefinition& form, int i) {
    return form.FirstBackWindow > 0 && i >= form.FirstBackWindow;
}

}  // namespace varnel
