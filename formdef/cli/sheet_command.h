#pragma once
// varnel-form --sheet: the printable answer sheet of a form, and its layout file.

#include "text/program_usage.h"

namespace varnel {

// Exit status 0 when the sheet was written; 1 with the reason, and no file written, when the
// form cannot be read or does not fit the page; 2 with `program`'s usage for a command line
// it does not understand.
int sheetCommand(const ProgramUsage& program, int argc, char** argv);

}  // namespace varnel
