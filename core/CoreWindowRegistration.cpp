/*
 * Registers callables with the main window rather than finished objects, so that a window is
 * created, a report printed or a check started only when its callable runs, with the main window
 * passed in as owner where one is needed.
 */
#include "CoreWindowRegistration.h"

#include "PlantTypeEvaluation.h"
#include "uFormAbout.h"
#include "uFormDatensperrung.h"
#include "uFormEinstellungen.h"
#include "uMain.h"
#include "uMaintenance.h"

namespace k4::core {

void RegisterCoreWindows(TfrmMain& main) {
    main.RegisterChildWindow(ChildWindow::Einstellungen,
                             [](TfrmMain& owner) { return new TfrmEinstellungen(owner); });
    main.RegisterChildWindow(ChildWindow::Datensperrung,
                             [](TfrmMain& owner) { return new TfrmDatensperrung(owner); });
    main.RegisterChildWindow(ChildWindow::About, [](TfrmMain& owner) { return new TfrmAbout(owner); });
    main.RegisterCommand(QStringLiteral("Systembericht1"),
                         [] { PrintSystemReport(SystemReportOrigin::MainMenu); });
    main.RegisterCommand(QStringLiteral("VerfahrensspezifischeAuswertung1"), &ShowPlantTypeEvaluation);
    // Each run makes its own TMaintenance, a temporary that is destroyed when CheckForUpdates
    // returns.
    main.RegisterCommand(QStringLiteral("AufUpdatesprfen1"), [] { TMaintenance().CheckForUpdates(); });
}

} // namespace k4::core
