#pragma once
// A question or a notice in a message box with Turkish buttons.

#include <QMessageBox>

namespace varnel::dizgen {

// The button pressed; closing the box answers as its Esc button would.
QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton);

}  // namespace varnel::dizgen
