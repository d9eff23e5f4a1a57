#pragma once
// The report never writes over a file it reads, nor two outputs into one file.

#include <QString>
#include <vector>

namespace varnel::report {

struct NamedPath {
    QString option;  // "--data", "--out"
    QString path;    // as the user gave it; empty: not given
};

// Throws ReportError when an output names an input, or two outputs one file. Paths are
// compared as the file system resolves them: a link, "./" or "../", or a second hard link
// to the same file does not get through.
void refuseOverlappingPaths(const std::vector<NamedPath>& inputs,
                            const std::vector<NamedPath>& outputs);

}  // namespace varnel::report
