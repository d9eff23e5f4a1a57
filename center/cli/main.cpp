// varnel-center: sets up a results center on PostgreSQL and reads what the stations sent.

#include <QCoreApplication>
#include <cstdio>

#include "center/center_cli.h"

int main(int argc, char** argv) {
    if (const auto status = varnel::answerHelpOrVersion(varnel::center::centerUsage(), argc, argv))
        return *status;
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const auto print = [](std::FILE* stream) {
        return [stream](const QString& text) {
            std::fputs(text.toUtf8().constData(), stream);
            std::fputc('\n', stream);
        };
    };
    const int status = varnel::center::runCenterCli(arguments, print(stdout), print(stderr));
    std::fflush(stdout);
    return status;
}
