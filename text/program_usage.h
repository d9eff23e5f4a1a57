#pragma once
// What every program says to "--help" and "--version", and how it refuses a wrong call, in
// one place. A program names itself and its usage once:
//
//     const varnel::ProgramUsage program{QStringLiteral("varnel-x"),
//                                        QStringLiteral("Kullanım: varnel-x DOSYA\n...")};
//     if (const auto status = varnel::answerHelpOrVersion(program, argc, argv)) return *status;
//     ...
//     if (wrong) return varnel::refuseCall(program, QStringLiteral("bilinmeyen seçenek: --y"));

#include <QString>
#include <optional>

namespace varnel {

// The exit status of a wrong call (an unknown option, a missing argument).
inline constexpr int kWrongCallExit = 2;

struct ProgramUsage {
    QString name;   // "varnel-batch"
    QString usage;  // "Kullanım: ..." lines, then what the program does; Turkish, '\n' at the end
};

// The usage with the lines of "--help" and "--version", as both print it.
QString usageText(const ProgramUsage& program);

// The program's name and version, "varnel-batch 5.09".
QString versionText(const ProgramUsage& program);

// "--help" or "-h" among the arguments prints the usage on stdout, "--version" the version;
// the exit status (0) is returned then, nothing otherwise. Called first in main, before
// anything that needs a display, a folder or a server.
std::optional<int> answerHelpOrVersion(const ProgramUsage& program, int argc,
                                       const char* const* argv);

// A wrong call: "name: why" and the usage on stderr. Returns kWrongCallExit.
int refuseCall(const ProgramUsage& program, const QString& why);

// Whether a window program can reach a window system (a display, a platform named in the
// environment or by "-platform"); without one Qt would abort it.
bool hasWindowSystem(int argc, const char* const* argv);

}  // namespace varnel
