/*
 * Answers the calls that need no window, using only the arguments, the environment and the C
 * streams, so it works before any application object exists.
 */
#include "text/program_usage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace varnel {

namespace {

void print(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    std::fprintf(to, "%.*s", static_cast<int>(bytes.size()), bytes.constData());
    std::fflush(to);
}

}  // namespace

QString usageText(const ProgramUsage& program) {
    return program.usage + QStringLiteral("--help bu metni, --version sürümü yazar.\n");
}

QString versionText(const ProgramUsage& program) {
    return program.name + u' ' + QStringLiteral(VARNEL_VERSION);
}

std::optional<int> answerHelpOrVersion(const ProgramUsage& program, int argc,
                                       const char* const* argv) {
    // argv[0] is the program's name. The first match decides: "--version --help" prints only the
    // version, and after "--" nothing is looked at.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            print(stdout, usageText(program));
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            print(stdout, versionText(program) + u'\n');
            return 0;
        }
    }
    return std::nullopt;
}

int refuseCall(const ProgramUsage& program, const QString& why) {
    print(stderr, program.name + QStringLiteral(": ") + why + u'\n' + usageText(program));
    return kWrongCallExit;
}

bool hasWindowSystem(int argc, const char* const* argv) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as missing.
        if (value && *value) return true;
    }
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) return true;
    return false;
}

}  // namespace varnel
