#pragma once

#include <QString>

class QWidget;

namespace k4::exchange {

class TExport;

struct ExportRun {
    enum class Outcome { Written, Cancelled, Failed };
    Outcome outcome = Outcome::Written;
    QString error; // why it failed
};

// Runs the export's writer on its worker thread and keeps the program
// responsive meanwhile: the first moments without user input (a short export
// just ends), then a modal progress dialog ("Export" / label, the records
// written of all, "Abbrechen", which cancels before the next record).
// Returns when the writer has ended. The export's OnSetDone and OnError are
// taken for the display.
ExportRun RunWithProgress(TExport& exporter, const QString& label, QWidget* parent = nullptr);

} // namespace k4::exchange
