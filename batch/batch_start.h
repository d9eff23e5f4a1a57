#pragma once
// The Click of "&Oku" / "Devam" (Command1), "&Dur" (Command12), and the batch itself: its
// set-up and its sheet cycle (the program's routine `Reader`).

#include <QString>

namespace varnel {

struct ProgramState;

// The Click of Command1: runs a batch for the form named formName (the text of the form list):
// the set-up, or none when a stopped batch continues ("Devam"), then the sheet cycle until the
// batch ends. May throw ProgramEnd.
void startOrContinueBatch(ProgramState& state, const QString& formName);

// The Click of Command12 ("&Dur"): the sheet cycle stops at the top of its next turn.
void requestStop(ProgramState& state);

// `Reader`: the set-up (skipped when continuing) and the sheet cycle. fmt_dosya is the form file's
// full path, DosyaAdi the data file's name without extension.
void readBatch(ProgramState& state, const QString& fmt_dosya, const QString& DosyaAdi);

}  // namespace varnel
