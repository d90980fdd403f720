#pragma once

#include "platform/sys/SystemServices.h"

#include <functional>

namespace k4::ui {

// The services of a program on the desktop: Qt's dialogs, the desktop's
// default applications, detached processes, the system clock and this
// machine's identity. The program's own message dialog lives in the
// application core, which hands it in.
class DesktopServices : public sys::SystemServices {
public:
    using DialogRunner = std::function<int(const sys::DialogRequest&)>;
    explicit DesktopServices(DialogRunner runDialog);

    int showDialog(const sys::DialogRequest& request) override;
    int messageBox(const sys::MessageBoxRequest& request) override;
    QString openFileName(const sys::FileDialogRequest& request) override;
    QString saveFileName(const sys::FileDialogRequest& request) override;
    QString existingFolder(const sys::FileDialogRequest& request) override;
    bool printDialog(QPrinter& printer, QWidget* parent) override;
    bool pageSetupDialog(QPrinter& printer, QWidget* parent) override;
    bool defaultPrinter(QPrinter& printer) override;
    int shellOpen(const QString& target) override;
    bool startProcess(const QString& program, const QStringList& arguments) override;
    QDate today() override;
    QDateTime now() override;
    QString computerName() override;
    QString workstationAddress() override;
    QString userName() override;

private:
    DialogRunner m_runDialog;
    QString m_workstationAddress; // resolved once, on first use
};

} // namespace k4::ui
