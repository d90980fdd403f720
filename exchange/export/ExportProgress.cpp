/*
 * Runs an export on its worker while a local event loop keeps the calling thread going. That loop
 * is what lets the worker's callbacks arrive here, and a timer ends it once the writer has
 * stopped. The callbacks collect the count and any error in local variables, from which the
 * returned ExportRun is made.
 */
#include "ExportProgress.h"

#include "uExport.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QTimer>

#include <limits>

namespace k4::exchange {

namespace {

// How long an export runs before the progress dialog appears.
constexpr int kQuietMilliseconds = 400;
// The end of the writer is noticed by polling, so the function can return about this much later
// than the export finished.
constexpr int kPollMilliseconds = 30;

// The busy cursor (an arrow that still presses "Abbrechen") while the export runs.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

ExportRun RunWithProgress(TExport& exporter, const QString& label, QWidget* parent) {
    // Taken before Start, because the writer empties Sets at its end. The maximum below is at
    // least 1, since a range of 0 to 0 would show an endless busy bar.
    const int total = exporter.SetCount();
    QProgressDialog dialog(label, QStringLiteral("Abbrechen"), 0, std::max(total, 1), parent);
    dialog.setWindowTitle(QStringLiteral("Export"));
    dialog.setWindowModality(Qt::ApplicationModal);
    // Without these two settings the dialog would reset and hide itself at the last record, while
    // the writer may still be closing the file.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Shown by hand once the export takes a while, never on its own.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    QObject::connect(&dialog, &QProgressDialog::canceled, [&exporter] { exporter.Cancel(); });

    const BusyCursor busy;

    ExportRun run;
    int written = 0;
    exporter.OnSetDone = [&] {
        ++written;
        dialog.setLabelText(label + QStringLiteral("\n%1 von %2").arg(written).arg(total));
        dialog.setValue(written);
    };
    exporter.OnError = [&](const QString& message) {
        run.outcome = ExportRun::Outcome::Failed;
        run.error = message;
    };

    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!exporter.Running())
            loop.quit();
    });
    poll.start(kPollMilliseconds);
    exporter.Start();

    // Whichever comes first ends this first loop: the poll timer when a short export is done, or
    // this timer after the quiet period. Only in the second case does the dialog appear, starting
    // with the records counted so far.
    QTimer::singleShot(kQuietMilliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (exporter.Running()) {
        dialog.setLabelText(label + QStringLiteral("\n%1 von %2").arg(written).arg(total));
        dialog.setValue(written);
        dialog.show();
        loop.exec();
    }
    exporter.WaitFor();
    dialog.hide();
    // Both callbacks refer to local variables of this function and must not outlive it.
    exporter.OnSetDone = nullptr;
    exporter.OnError = nullptr;
    // A failure takes precedence over a cancel. A cancel during the last record also counts as
    // cancelled, although that record was written.
    if (run.outcome != ExportRun::Outcome::Failed && exporter.Cancelled)
        run.outcome = ExportRun::Outcome::Cancelled;
    return run;
}

} // namespace k4::exchange
