/*
 * Compares the output paths with the input paths and with one another, and throws on the first
 * pair that leads to one file.
 */
#include "report/output_paths.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#include "report/report_error.h"

namespace varnel::report {

namespace {

namespace fs = std::filesystem;

// Uses the bytes Qt itself passes to the file system, so both look at the same name.
fs::path pathOf(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

// The same file: one existing file reached two ways, or two names that resolve to one
// place (an output that does not exist yet).
bool sameFile(const QString& a, const QString& b) {
    std::error_code error;
    // Catches links to an existing file. With the error code, a missing file is no exception but
    // falls through to the comparison of names.
    if (fs::equivalent(pathOf(a), pathOf(b), error) && !error) return true;
    std::error_code errorA, errorB;
    // Resolves the part that exists and tidies the rest: with a directory "d", "d/new.html" and
    // "d/../d/new.html" come out equal.
    const fs::path ca = fs::weakly_canonical(pathOf(a), errorA);
    const fs::path cb = fs::weakly_canonical(pathOf(b), errorB);
    return !errorA && !errorB && ca == cb;
}

}  // namespace

void refuseOverlappingPaths(const std::vector<NamedPath>& inputs,
                            const std::vector<NamedPath>& outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const NamedPath& out = outputs[i];
        if (out.path.isEmpty()) continue;
        for (const NamedPath& in : inputs)
            if (!in.path.isEmpty() && sameFile(out.path, in.path))
                throw ReportError{QStringLiteral("%1 %2 ile aynı dosya: %3. Rapor okuduğu "
                                                 "dosyanın üzerine yazmaz; başka bir ad verin.")
                                      .arg(out.option, in.option, out.path)};
        // Looking back at earlier outputs is enough to meet each pair once.
        for (std::size_t k = 0; k < i; ++k)
            if (!outputs[k].path.isEmpty() && sameFile(out.path, outputs[k].path))
                throw ReportError{
                    QStringLiteral("%1 ile %2 aynı dosya: %3. Her çıktıya ayrı bir ad verin.")
                        .arg(outputs[k].option, out.option, out.path)};
    }
}

}  // namespace varnel::report
