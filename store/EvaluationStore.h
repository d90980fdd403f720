#pragma once

// What the evaluations read: the plants the chart offers, the chemical oxygen
// demand (COD) of a plant's samples per maintenance, and the figures of the
// evaluation by plant type. The caller owns the transaction.

#include <QString>

#include <optional>
#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::store {

// One maintenance of a plant that has a sample row.
struct CodSample {
    QString maintenanceDate;   // Wartungstermin as stored
    std::optional<double> cod; // P_CSB; empty for NULL
};

// A plant the chart offers.
struct ChartPlant {
    QString permitNumber;     // ErlaubnisNr
    QString municipalityCode; // KennNrGemeinde of chamber 1
    QString place;            // Ort
    QString street;           // Strasse
    QString houseNumber;      // HausNr
    int anlId = 0;
};

// The figures of one biological process type; the type of a plant is that of
// its biological stage 1.
struct PlantTypeCount {
    int typeId = 0; // DefAnlTypenID
    QString name;
    qint64 plantCount = 0;       // plants with maintenances
    qint64 maintenanceCount = 0; // their maintenances
    qint64 measuredCount = 0;    // maintenances whose sample has a COD value
};

class EvaluationStore {
public:
    // The plants with a permit row and a chamber row 1, by permit number.
    static std::vector<ChartPlant> plants(db::Transaction& transaction);
    // The plant's maintenances with a sample row, ordered by their date as a
    // date; those whose date text is no date come last.
    static std::vector<CodSample> codSamples(db::Transaction& transaction, int anlId);
    // Every process type that has maintenances, by its sort number.
    static std::vector<PlantTypeCount> plantTypeCounts(db::Transaction& transaction);
    // The COD value at a 0-based position of the type's ascending measured
    // values; none past the last.
    static std::optional<double> codValueAt(db::Transaction& transaction, int typeId, int position);
};

} // namespace k4::store
