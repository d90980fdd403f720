#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QPrinter;
class QWidget;

namespace k4::sys {

struct DialogButton {
    bool visible = false;
    QString caption;
    QString hint;
};

// What the program's own message dialog is asked to show.
struct DialogRequest {
    QString caption; // full window caption
    QString text;
    std::array<DialogButton, 3> buttons;
};

// Results of the program's own message dialog.
inline constexpr int kDialogFirst = 1;
inline constexpr int kDialogSecond = 7;
inline constexpr int kDialogThird = 2;

enum class MessageIcon { None, Information, Warning, Critical, Question };

// The platform's standard message box. Buttons and result are QMessageBox's
// StandardButton values.
struct MessageBoxRequest {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::Information;
    int buttons = 0x00000400; // QMessageBox::Ok
    int defaultButton = 0;    // one of buttons; 0: the platform's choice
};

struct FileDialogRequest {
    QString caption;
    QString folder;
    QString filter;
    QString defaultSuffix;
    QString selectedFilter;       // the entry of filter chosen when the dialog opens; empty: the first
    bool confirmOverwrite = true; // a save dialog asks before an existing file is chosen
};

// Every contact of the program with the person at the screen and with the rest
// of the machine: dialogs, the shell, processes, the clock and the
// workstation's identity. The program installs the desktop implementation at
// start; tests install a scripted one that answers in order and records what
// was asked, so that no test ever blocks on a modal dialog.
class SystemServices {
public:
    virtual ~SystemServices() = default;

    virtual int showDialog(const DialogRequest& request) = 0;
    virtual int messageBox(const MessageBoxRequest& request) = 0;

    // An empty result means the user cancelled.
    virtual QString openFileName(const FileDialogRequest& request) = 0;
    virtual QString saveFileName(const FileDialogRequest& request) = 0;
    virtual QString existingFolder(const FileDialogRequest& request) = 0;

    // true when the user confirmed the dialog.
    virtual bool printDialog(QPrinter& printer, QWidget* parent) = 0;
    virtual bool pageSetupDialog(QPrinter& printer, QWidget* parent) = 0;
    // Points the printer at the system's default printer, for printing without a
    // dialog; false when there is no printer to print on.
    virtual bool defaultPrinter(QPrinter& printer) = 0;

    // Opens a file, folder, web or mail address with the desktop's default
    // application. Returns a value greater than 32 on success, as the shell does.
    virtual int shellOpen(const QString& target) = 0;
    // Starts a program detached; false when it could not be started.
    virtual bool startProcess(const QString& program, const QStringList& arguments) = 0;

    virtual QDate today() = 0;
    virtual QDateTime now() = 0;

    virtual QString computerName() = 0;
    // The IPv4 address that identifies this workstation in record locks; empty
    // when none can be determined.
    virtual QString workstationAddress() = 0;
    // The operating-system user of this session, which tells two sessions on
    // one address apart; empty when unknown.
    virtual QString userName() = 0;
};

// The installed implementation. Installing returns the one it replaces.
SystemServices& services();
std::unique_ptr<SystemServices> installServices(std::unique_ptr<SystemServices> replacement);

} // namespace k4::sys
