#pragma once
// What one turn of the sheet cycle may write: the texts of the sheet in hand, and the values
// typed at batch start for the form's "D" and "R" windows.

#include <QString>

#include "backend/window_texts.h"
#include "formdef/form.h"

namespace varnel {

// The typed values of the batch's form, the one part of it a turn may change: a counter
// advances with every sheet it numbers, and the serial reader asks the fixed values again
// after a reader condition.
class TypedValues {
  public:
    explicit TypedValues(FormDefinition& form) : form_(form) {}
    QString& FixedValue(int i) { return form_.window(i).FixedValue; }
    QString& CounterValue(int i) { return form_.window(i).CounterValue; }

  private:
    FormDefinition& form_;
};

struct Sheet {
    WindowTexts&
        WindowText;  // kept from sheet to sheet: a window no decoder ran for keeps its text
    TypedValues values;
};

}  // namespace varnel
