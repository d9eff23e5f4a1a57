#pragma once
// The one QGuiApplication of a test program that draws: the sheet's type needs it.

#include <QGuiApplication>

namespace varnel::testing {

inline QGuiApplication& guiApp() {
    static int argc = 1;
    static char name[] = "varnel-test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

}  // namespace varnel::testing
