#pragma once
// varnel-deck --pages: the scanned pages of a deck's sheets, printed from a form.

namespace varnel {

// Exit status 0 when every page was written; 1 with the reason on stderr when the form, the
// deck or the folder cannot be used; 2 for a command line it does not understand.
int pageCommand(int argc, char** argv);

}  // namespace varnel
