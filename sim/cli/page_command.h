#pragma once
// varnel-deck --pages: the scanned pages of a deck's sheets, printed from a form.

#include "text/program_usage.h"

namespace varnel {

// Exit status 0 when every page was written; 1 with the reason on stderr when the form, the
// deck or the folder cannot be used; 2 with `program`'s usage for a command line it does not
// understand.
int pageCommand(const ProgramUsage& program, int argc, char** argv);

}  // namespace varnel
