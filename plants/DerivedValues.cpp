/*
 * Computes the window's derived values as stateless functions from field texts to numbers or
 * texts. Sums and run times read unreadable text as 0 through StrToFloatDef0, while
 * RemovalAmountsOf parses strictly and throws. PlantTotalText adds up texts of the kind
 * ChamberTotalText returns.
 */
#include "DerivedValues.h"

#include "core/uMisc.h"

#include "platform/text/NumberText.h"

#include <cmath>
#include <stdexcept>

namespace k4::plants {

using core::StrToFloatDef0;

double RoundToFourPlaces(double value) {
    return std::nearbyint(value * 10000.0) / 10000.0;
}

QString ChamberTotalText(const std::array<QString, 4>& compartments) {
    double sum = 0;
    for (const QString& text : compartments)
        sum += StrToFloatDef0(text);
    return text::formatFixedComma(sum, 3);
}

QString PlantTotalText(const std::array<QString, 12>& chamberTotals) {
    double sum = 0;
    for (const QString& text : chamberTotals)
        sum += StrToFloatDef0(text);
    return text::generalNumberText(sum);
}

QString PumpRunTimeText(const QString& volume, const QString& capacity) {
    const double perHour = StrToFloatDef0(capacity);
    // The negated comparison also catches NaN, so the division below has a positive divisor.
    if (!(perHour > 0))
        return QStringLiteral("0");
    // 0,5 m³ at 7 m³/h is 4.2857 minutes; divided by 0.1 and rounded that is 43, so 4.3.
    const double minutes = StrToFloatDef0(volume) * 60.0 / perHour;
    return text::generalNumberText(std::nearbyint(minutes / 0.1) * 0.1);
}

RemovalAmounts RemovalAmountsOf(const std::array<bool, 4>& ticked, const std::array<QString, 4>& volumes) {
    RemovalAmounts amounts;
    for (std::size_t k = 0; k < 4; ++k) {
        if (!ticked[k] || volumes[k].isEmpty())
            continue;
        const std::optional<double> volume = text::parseDecimalComma(volumes[k]);
        if (!volume)
            throw std::invalid_argument(
                QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(volumes[k]).toStdString());
        amounts.compartments[k] = *volume;
    }
    amounts.total = ((amounts.compartments[0] + amounts.compartments[1]) + amounts.compartments[2]) +
                    amounts.compartments[3];
    // Going through 15 significant digits drops binary residue: 0.1 + 0.2 becomes 0.3 instead of
    // 0.30000000000000004.
    amounts.total = QString::number(amounts.total, 'g', 15).toDouble();
    return amounts;
}

} // namespace k4::plants
