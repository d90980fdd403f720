/*
 * Starts the Transvoy program: the legacyexport entry point runs inside a session that ends only
 * after its exit status is known.
 */
#include "core/uFormDialog.h"
#include "legacyexport/uMain.h"

#include "platform/ui/DesktopServices.h"
#include "platform/ui/ProgramSession.h"

int main(int argc, char** argv) {
    const k4::ui::ProgramSession session(argc, argv, QStringLiteral("Transvoy"),
                                         std::make_unique<k4::ui::DesktopServices>(&k4::core::RunDialog));
    return k4::legacyexport::ProgramEntry();
}
