#pragma once
// The Click of "&Oku" / "Devam" and the batch set-up of Reader.

#include <QString>

namespace varnel {

struct ProgramState;

// Runs a batch for the form named formName (the text of the form list): the set-up, or
// none when a stopped batch continues ("Devam"), then the sheet cycle until the batch ends.
// May throw ProgramEnd.
void Command1_Click(ProgramState& state, const QString& formName);

// "&Dur": the sheet cycle stops at the top of its next turn.
void Command12_Click(ProgramState& state);

// The set-up (skipped when continuing) and the sheet cycle. fmt_dosya is the form file's full
// path, DosyaAdi the data file's name without extension.
void Reader(ProgramState& state, const QString& fmt_dosya, const QString& DosyaAdi);

}  // namespace varnel
