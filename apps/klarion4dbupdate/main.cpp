/*
 * Starts the Klarion4DBUpdate program: the session, with dialogs answered through RunDialog,
 * outlives ProgramEntry, whose return value becomes the exit status.
 */
#include "core/uFormDialog.h"
#include "dbupdate/uFormUpdate.h"

#include "platform/ui/DesktopServices.h"
#include "platform/ui/ProgramSession.h"

int main(int argc, char** argv) {
    const k4::ui::ProgramSession session(argc, argv, QStringLiteral("Klarion4DBUpdate"),
                                         std::make_unique<k4::ui::DesktopServices>(&k4::core::RunDialog));
    return k4::dbupdate::ProgramEntry();
}
