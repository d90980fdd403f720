#pragma once

// What the evaluation chart reads: the plants it offers and the chemical
// oxygen demand of a plant's samples per maintenance. The caller owns the
// transaction.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::store {

// The plants with a permit row and a chamber row 1, by permit number; each
// row holds ErlaubnisNr, KennNrGemeinde, Ort, Strasse, HausNr and AnlID as texts.
std::vector<QStringList> readEvaluationPlants(db::Transaction& transaction);

// One maintenance of a plant that has a sample row.
struct CodSample {
    QString maintenanceDate;   // Wartungstermin as stored
    std::optional<double> cod; // P_CSB; empty for NULL
    QString codText;           // P_CSB as the windows show it; empty for NULL
};

// The plant's maintenances with a sample row, ordered by their date as a date;
// those whose date text is no date come last.
std::vector<CodSample> readCodSamples(db::Transaction& transaction, int anlId);

} // namespace k4::store
