/*
 * Carries out a program's requests to its desktop through Qt's dialogs, printers, processes and
 * clock. The file and print dialogs hold the caller until the user has answered, and a cancel
 * comes back as an empty text or false. Opening a file or address ends in startProcess, so
 * whatever is started gets the same child environment. The only state is the dialog runner handed
 * in and the workstation address once it is found.
 */
#include "DesktopServices.h"

#include "platform/sys/InstallationSettings.h"
#include "platform/sys/Workstation.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHostInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace k4::ui {

namespace {

QMessageBox::Icon iconOf(sys::MessageIcon icon) {
    switch (icon) {
    case sys::MessageIcon::Information:
        return QMessageBox::Information;
    case sys::MessageIcon::Warning:
        return QMessageBox::Warning;
    case sys::MessageIcon::Critical:
        return QMessageBox::Critical;
    case sys::MessageIcon::Question:
        return QMessageBox::Question;
    case sys::MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// What the shell reports: above 32 when it opened the target.
constexpr int kShellOpened = 42;
constexpr int kShellFailed = 2;

} // namespace

DesktopServices::DesktopServices(DialogRunner runDialog)
    : m_runDialog(std::move(runDialog)) {
}

int DesktopServices::showDialog(const sys::DialogRequest& request) {
    // The runner must hold a function: calling an empty std::function throws.
    return m_runDialog(request);
}

int DesktopServices::messageBox(const sys::MessageBoxRequest& request) {
    QMessageBox box(iconOf(request.icon), request.title, request.text,
                    QMessageBox::StandardButtons(request.buttons));
    // 0 names no default button and leaves the choice to Qt.
    if (request.defaultButton != 0)
        box.setDefaultButton(QMessageBox::StandardButton(request.defaultButton));
    return box.exec();
}

QString DesktopServices::openFileName(const sys::FileDialogRequest& request) {
    return QFileDialog::getOpenFileName(nullptr, request.caption, request.folder, request.filter);
}

// Uses a dialog object because QFileDialog's static function takes no default suffix, which is
// added to a name typed without one.
QString DesktopServices::saveFileName(const sys::FileDialogRequest& request) {
    QFileDialog dialog(nullptr, request.caption, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString DesktopServices::existingFolder(const sys::FileDialogRequest& request) {
    return QFileDialog::getExistingDirectory(nullptr, request.caption, request.folder);
}

bool DesktopServices::printDialog(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool DesktopServices::pageSetupDialog(QPrinter& printer, QWidget* parent) {
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool DesktopServices::defaultPrinter(QPrinter& printer) {
    // Without a system default printer the caller's printer is left as it was.
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    if (system.isNull())
        return false;
    printer.setPrinterName(system.printerName());
    return printer.isValid();
}

int DesktopServices::shellOpen(const QString& target) {
    // The desktop's opener of files and addresses, started like every other
    // child process, so that it and what it opens do not see the passwords.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return kShellFailed;
    // An existing path is made absolute, so it does not depend on the opener's working directory.
    // Anything else is read as an address; its encoded form is plain ASCII, so Latin-1 loses
    // nothing.
    const QString argument = QFileInfo::exists(target)
                                 ? QFileInfo(target).absoluteFilePath()
                                 : QString::fromLatin1(QUrl::fromUserInput(target).toEncoded());
    // Success means that the opener was started, not that it managed to open the target.
    return startProcess(opener, {argument}) ? kShellOpened : kShellFailed;
}

bool DesktopServices::startProcess(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(sys::childProcessEnvironment());
    // The member function is used because the static startDetached takes no environment. The child
    // goes on running after this QProcess is destroyed.
    return process.startDetached();
}

QDate DesktopServices::today() {
    return QDate::currentDate();
}

QDateTime DesktopServices::now() {
    return QDateTime::currentDateTime();
}

QString DesktopServices::computerName() {
    return QHostInfo::localHostName();
}

QString DesktopServices::workstationAddress() {
    // An empty result does not count as found, so the next call looks again.
    if (m_workstationAddress.isEmpty())
        m_workstationAddress = sys::workstationAddress();
    return m_workstationAddress;
}

QString DesktopServices::userName() {
    return sys::osUserName();
}

} // namespace k4::ui
