#pragma once

// The values the plant window computes from its fields: chamber volumes, the
// plant's total chamber volume, pump run times and the amounts of a new
// faecal-sludge removal. Texts in and out carry a decimal comma.

#include <QString>

#include <array>

namespace k4::plants {

// Rounds to the nearest multiple of 0.0001, halves to the even neighbour.
double RoundToFourPlaces(double value);

// The sum of a chamber's four compartment texts (empty or unreadable counts 0),
// three decimals ("3,750").
QString ChamberTotalText(const std::array<QString, 4>& compartments);

// The plant's total of the twelve chamber total texts, as text::generalNumberText.
QString PlantTotalText(const std::array<QString, 12>& chamberTotals);

// Minutes to pump a sump of `volume` m³ empty at `capacity` m³/h, rounded to one
// decimal (halves to even); "0" when the capacity is not above 0.
QString PumpRunTimeText(const QString& volume, const QString& capacity);

// The compartment amounts of a new removal: a ticked compartment takes its
// volume text (empty counts 0), an unticked one 0; the total is their sum.
struct RemovalAmounts {
    std::array<double, 4> compartments{};
    double total = 0;
};

// Throws std::invalid_argument with the conversion message
// "'<text>' ist kein gültiger Gleitkommawert" for a ticked volume that is no number.
RemovalAmounts RemovalAmountsOf(const std::array<bool, 4>& ticked, const std::array<QString, 4>& volumes);

} // namespace k4::plants
