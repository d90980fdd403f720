#pragma once

// The evaluation by plant type: for every biological process type that has
// maintenances, the number of plants and maintenances and five percentiles of
// the sample's chemical oxygen demand (COD, tblwrt_probe.P_CSB), printed with
// the template "R23_QX4.fr3".

#include <QString>

#include <array>
#include <vector>

namespace k4::db {
class Connection;
}

namespace k4::core {

class TReports;

struct Percentile {
    const char* field;
    double factor;
};
inline constexpr std::array<Percentile, 5> kPercentiles{
    {{"P25", 0.25}, {"P50", 0.5}, {"P75", 0.75}, {"P80", 0.8}, {"P90", 0.9}}};

// 0-based position of a percentile in n ascending values: the product n × f
// rounded to the nearest integer (an exact half to the even neighbour; the
// product is that of the factor's double value, exactly), minus 1, and at
// least 0.
int PercentilePosition(int n, double factor);

// One row of the type query.
struct PlantTypeFigures {
    int typeId = 0;
    QString name;
    QString plantCount;       // AnlCount
    QString maintenanceCount; // WrtCount
    int measuredCount = 0;    // maintenances whose sample has a COD value
};
// Every process type that has maintenances, by its sort number; the type of a
// plant is that of its biological stage 1.
std::vector<PlantTypeFigures> ReadPlantTypeFigures(k4::db::Connection& connection);

// The COD value at a position of the type's ascending measured values as the
// report shows it, read on a short connection of its own (a single blank when
// there is none).
QString CodValueAt(int typeId, int position);

// Fills the runner's tables and prepares "R23_QX4.fr3"; the runner's result.
int PreparePlantTypeEvaluation(TReports& runner);
// The menu command: prepares the report and shows it.
void ShowPlantTypeEvaluation();

} // namespace k4::core
