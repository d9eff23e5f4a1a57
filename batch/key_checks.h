#pragma once
// The key window's questions beyond the results table's own, and what the results center
// has to tell the operator: a key another station read, a key not on the exam's class list
// (the center's, or "liste.csv" of the program folder without one), and the keys stored
// while the center could not be asked that another station had read.

#include <QString>

namespace varnel {

struct ProgramState;

// The question for the key window's text `key` that this batch has not read: "Önceden
// okutulmuştu  -->  KEY ! Kaydedilsin mi?" with the station that read it, or "Listede yok  -->
// KEY ! Kaydedilsin mi?"; empty when nothing is to be asked.
QString keyQuestion(ProgramState& state, const QString& key);

// At a new batch: the class list "liste.csv" is read anew when the program folder holds one;
// one that cannot be used is named and the batch reads without it.
void loadClassList(ProgramState& state);

// At a new batch and at the exit: the rows the center refused since the operator was last
// told, and the keys stored without the center that it has since found at another station.
void tellCenterNews(ProgramState& state);

}  // namespace varnel
