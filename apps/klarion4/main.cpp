#include "core/uFormDialog.h"
#include "core/uMain.h"
#include "exchange/ProgramParts.h"

#include "platform/ui/DesktopServices.h"
#include "platform/ui/ProgramSession.h"

int main(int argc, char** argv) {
    // When the session ends, the windows close in order, as if the user closed them.
    const k4::ui::ProgramSession session(argc, argv, QStringLiteral("Klarion4"),
                                         std::make_unique<k4::ui::DesktopServices>(&k4::core::RunDialog));
    return k4::core::ProgramEntry(&k4::exchange::RegisterProgramParts);
}
