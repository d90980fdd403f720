// Klarion4 as its main() sets it up, with the scripted services in place of the
// desktop's: once its main loop runs it opens the windows that its arguments
// name and writes "ready" on its standard output. The session-end tests end it
// with a signal, as a logout does.
//
//   k4_session_child plant-and-maintenance <AnlID> <WrtID> <typed Ort>
//   k4_session_child import
//   k4_session_child search

#include "core/uMain.h"
#include "core/uMutex.h"
#include "exchange/ProgramParts.h"
#include "plants/uFormAnlagen.h"

#include "platform/ui/ProgramSession.h"

#include "support/ScriptedServices.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <memory>

using k4::core::ChildWindow;
using k4::core::TfrmMain;

namespace {

void reportReady() {
    std::puts("ready");
    std::fflush(stdout);
}

// Opens what the arguments name; false for arguments it does not know.
bool openWindows(TfrmMain& main, const QStringList& arguments) {
    const QString what = arguments.value(1);
    if (what == QLatin1String("plant-and-maintenance")) {
        main.SelectedAnlID = arguments.value(2);
        auto* plant = dynamic_cast<k4::plants::TfrmAnlagen*>(main.OpenChildWindow(ChildWindow::Anlagen));
        if (!plant)
            return false;
        // An edit that only the save on closing writes.
        qobject_cast<QLineEdit*>(plant->control(QStringLiteral("edtOrt")))->setText(arguments.value(4));
        main.SelectedWrtID = arguments.value(3);
        main.OpenChildWindow(ChildWindow::Wartungen);
    } else if (what == QLatin1String("import")) {
        // The import window is modal: it is ready once its own loop runs.
        QTimer::singleShot(0, &main, reportReady);
        main.OpenChildWindow(ChildWindow::Import);
        return true;
    } else if (what == QLatin1String("search")) {
        main.menuItem(QStringLiteral("Suche1"))->trigger();
    } else {
        return false;
    }
    reportReady();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    auto services = std::make_unique<k4::test::ScriptedServices>();
    services->address = QStringLiteral("192.0.2.10");
    const k4::ui::ProgramSession session(argc, argv, QStringLiteral("Klarion4"), std::move(services));
    try {
        k4::core::InstanceGuard guard;
        const std::unique_ptr<TfrmMain> main =
            k4::core::StartProgram(guard, &k4::exchange::RegisterProgramParts);
        if (!main)
            return 2;
        QTimer::singleShot(0, main.get(), [&main] {
            if (!openWindows(*main, QCoreApplication::arguments()))
                QCoreApplication::exit(3);
        });
        return k4::ui::RunMainLoop();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
