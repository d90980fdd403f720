#pragma once

#include "platform/sys/SystemServices.h"

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace k4::test {

// The scripted stand-in for dialogs and the outside world: every question is
// answered from a queue, in order, and recorded. A question that finds its queue
// empty fails the test and is answered as cancelled.
class ScriptedServices : public sys::SystemServices {
public:
    // Answers.
    std::deque<int> dialogAnswers;     // ShowDialog: 1, 7 or 2
    std::deque<int> messageBoxAnswers; // QMessageBox::StandardButton values
    std::deque<QString> fileAnswers;   // file and folder dialogs; empty = cancelled
    std::deque<bool> printAnswers;     // print and page setup dialogs
    // Runs on the printer of every print or page setup dialog, as the user's
    // choices would (for example: print into a PDF file at 150 dpi).
    std::function<void(QPrinter&)> printerSetup;
    int shellResult = 42; // > 32: the shell opened it
    bool processResult = true;
    QDateTime clock = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
    QString computer = QStringLiteral("arbeitsplatz-1");
    QString address = QStringLiteral("192.0.2.10");
    QString user; // the session's user; none: the address alone names the holder
    // Runs once, the next time the workstation's address is asked (another
    // workstation acting at that moment).
    std::function<void()> whenAddressAsked;
    // Runs once, the next time a message box is shown, before it is answered:
    // what the event loop of a real modal box would run meanwhile.
    std::function<void()> whileMessageBoxOpen;

    // Record.
    std::vector<sys::DialogRequest> dialogs;
    std::vector<sys::MessageBoxRequest> messageBoxes;
    std::vector<sys::FileDialogRequest> fileDialogs;
    int printDialogs = 0;
    std::vector<QString> shellOpened;
    std::vector<std::pair<QString, QStringList>> processes;

    // The captions of the program's own dialogs shown so far, in order.
    QStringList dialogCaptions() const;

    int showDialog(const sys::DialogRequest& request) override;
    int messageBox(const sys::MessageBoxRequest& request) override;
    QString openFileName(const sys::FileDialogRequest& request) override;
    QString saveFileName(const sys::FileDialogRequest& request) override;
    QString existingFolder(const sys::FileDialogRequest& request) override;
    bool printDialog(QPrinter& printer, QWidget* parent) override;
    bool pageSetupDialog(QPrinter& printer, QWidget* parent) override;
    int shellOpen(const QString& target) override;
    bool startProcess(const QString& program, const QStringList& arguments) override;
    QDate today() override { return clock.date(); }
    QDateTime now() override { return clock; }
    QString computerName() override { return computer; }
    QString workstationAddress() override {
        if (const std::function<void()> act = std::exchange(whenAddressAsked, nullptr))
            act();
        return address;
    }
    QString userName() override { return user; }

private:
    QString nextFile(const sys::FileDialogRequest& request);
};

// Installs a ScriptedServices for the lifetime of the object and puts the
// previous implementation back afterwards.
class ScopedScriptedServices {
public:
    ScopedScriptedServices();
    ~ScopedScriptedServices();
    ScopedScriptedServices(const ScopedScriptedServices&) = delete;
    ScopedScriptedServices& operator=(const ScopedScriptedServices&) = delete;

    ScriptedServices* operator->() const { return m_services; }
    ScriptedServices& operator*() const { return *m_services; }

private:
    ScriptedServices* m_services;
    std::unique_ptr<sys::SystemServices> m_previous;
};

} // namespace k4::test
