// varnel-center: sets up a results center on PostgreSQL, reads what the stations sent, and
// serves the coordinator's page.

#include <QCoreApplication>
#include <cstdio>

#include "center/center_cli.h"
#include "center/cli/serve.h"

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
            // serve goes on running: what it said must reach whoever waits for it.
            std::fflush(stream);
        };
    };
    if (!arguments.isEmpty() && arguments.first() == u"serve")
        return varnel::center::runServe(arguments.mid(1), print(stdout), print(stderr));
    return varnel::center::runCenterCli(arguments, print(stdout), print(stderr));
}
