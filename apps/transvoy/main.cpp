#include "core/uFormDialog.h"
#include "legacyexport/uMain.h"

#include "platform/ui/DesktopServices.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/TerminationSignals.h"

int main(int argc, char** argv) {
    k4::ui::GuardedApplication application(argc, argv);
    k4::ui::TerminationSignals termination;
    QObject::connect(&termination, &k4::ui::TerminationSignals::received, &termination,
                     &k4::ui::TerminationSignals::endProgram);
    QApplication::setApplicationName(QStringLiteral("Transvoy"));
    k4::sys::installServices(std::make_unique<k4::ui::DesktopServices>(&k4::core::RunDialog));
    return k4::legacyexport::ProgramEntry();
}
