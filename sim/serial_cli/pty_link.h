#pragma once
// A pseudo-terminal that stands where a reader's serial port would, linked into a program
// folder under the name the program looks for ("COM5").

#include <QString>

namespace varnel::sim {

struct PtyLink {
    int master = -1;
    int slave = -1;  // kept open so that the program may close and reopen its side
    QString device;  // /dev/pts/N
    QString link;    // the "COMn" entry made in the folder
};

// Opens the pair in raw mode and links folder/COMn to it, replacing an old entry. On failure
// the returned error text is not empty.
QString openPtyLink(const QString& folder, int port, PtyLink& out);
void closePtyLink(PtyLink& link);

// The line speed the program set on its side; 38400 when it set none.
int ptyBaud(const PtyLink& link);

}  // namespace varnel::sim
