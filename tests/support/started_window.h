#pragma once
// The main window on a program folder, shown and active, as the operator finds it at start.

#include <QApplication>
#include <memory>

#include "ui/main_form.h"

namespace varnel::testing {

inline std::unique_ptr<MainForm> startedWindow(const QString& folder) {
    auto window = std::make_unique<MainForm>(folder);
    window->onEnd = [](int) {};
    window->show();
    QApplication::setActiveWindow(window.get());
    QCoreApplication::processEvents();
    return window;
}

}  // namespace varnel::testing
