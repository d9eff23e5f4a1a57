#pragma once
// Drives the main window as an operator would: an application for the widget tests, and a
// hand that answers the modal dialogs the window opens, in the order a script gives.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

#include "text/qt_turkish.h"

namespace varnel::testing {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "ui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Varnel"));
        loadQtTurkish(*a);
        return a;
    }();
    return *instance;
}

// One dialog seen by the hand.
struct SeenDialog {
    QString kind;  // "message", "input", "file"
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;  // captions of a message box's buttons
    QStringList filters;  // a file dialog's list of file types
    QString startFile;    // the file a file dialog starts on
};

// What to do with one dialog: a button caption for a message box ("&Evet", "&Hayır", "Tamam"),
// a text for an input box (nullopt cancels), a path for a file dialog (empty cancels).
using Reply = std::optional<QString>;

class DialogHand {
  public:
    // Looks at every pass of the event loop, so that the batch's yields meet it too.
    DialogHand() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    void answer(std::initializer_list<Reply> replies) {
        for (const Reply& r : replies) replies_.push_back(r);
    }
    void answer(const Reply& reply) { replies_.push_back(reply); }
    // Called for every dialog before it is answered.
    std::function<void(const SeenDialog&)> onDialog;
    // Called at every look, also while no dialog is open: the hand may press the window's
    // buttons while a batch runs.
    std::function<void()> onTick;
    const std::vector<SeenDialog>& seen() const { return seen_; }
    bool done() const { return replies_.empty(); }
    QStringList texts() const {
        QStringList out;
        for (const SeenDialog& d : seen_) out.append(d.text);
        return out;
    }

  private:
    void look() {
        if (onTick) onTick();
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == busy_) return;
        busy_ = modal;
        SeenDialog seen;
        seen.title = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.kind = QStringLiteral("message");
            seen.text = box->text();
            seen.icon = box->icon();
            for (QAbstractButton* b : box->buttons()) seen.buttons.append(b->text());
        } else if (auto* in = qobject_cast<QInputDialog*>(modal)) {
            seen.kind = QStringLiteral("input");
            seen.text = in->labelText();
        } else if (auto* file = qobject_cast<QFileDialog*>(modal)) {
            seen.kind = QStringLiteral("file");
            seen.filters = file->nameFilters();
            seen.startFile = file->selectedFiles().value(0);
        }
        seen_.push_back(seen);
        if (onDialog) onDialog(seen);
        if (replies_.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << seen.text.toStdString();
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            busy_ = nullptr;
            return;
        }
        const Reply reply = replies_.front();
        replies_.pop_front();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            for (QAbstractButton* b : box->buttons())
                if (reply && b->text() == *reply) {
                    b->click();
                    busy_ = nullptr;
                    return;
                }
            ADD_FAILURE() << "no button " << reply.value_or(QString()).toStdString() << " for "
                          << seen.text.toStdString();
            box->reject();
        } else if (auto* in = qobject_cast<QInputDialog*>(modal)) {
            if (reply) {
                in->setTextValue(*reply);
                in->accept();
            } else {
                in->reject();
            }
        } else if (auto* file = qobject_cast<QFileDialog*>(modal)) {
            if (reply && !reply->isEmpty()) {
                file->selectFile(*reply);
                static_cast<QDialog*>(file)->accept();
            } else {
                file->reject();
            }
        } else if (auto* d = qobject_cast<QDialog*>(modal)) {
            d->reject();
        }
        busy_ = nullptr;
    }

    QTimer timer_;
    std::deque<Reply> replies_;
    std::vector<SeenDialog> seen_;
    QWidget* busy_ = nullptr;
};

}  // namespace varnel::testing
