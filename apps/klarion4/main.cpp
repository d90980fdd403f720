#include "core/uFormDialog.h"
#include "core/uMain.h"
#include "maintenance/MaintenanceStartup.h"

#include "platform/ui/DesktopServices.h"
#include "platform/ui/GuardedApplication.h"

int main(int argc, char** argv) {
    k4::ui::GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Klarion4"));
    k4::sys::installServices(std::make_unique<k4::ui::DesktopServices>(&RunDialog));
    k4::maintenance::RegisterMaintenanceModule();
    return ProgramEntry();
}
