/*
 * Turns the text of a property into the Qt or report value it stands for. The functions share no
 * state: list forms are cut by parts and their numbers go through toNumber, while keyword forms
 * are looked up in small constant tables. Text that does not fit raises ReportError with the
 * offending text quoted; toBool alone accepts anything and reads what it does not know as false.
 * Blanks around a value or a list entry do not matter.
 */
#include "PropertyText.h"

#include "ReportError.h"

#include <array>
#include <utility>

namespace k4::report::text {

namespace {

// The views point into the caller's text, so they must not outlive it. Empty entries are kept:
// "a,,b" gives three parts and an empty value gives one empty part, which is why the callers can
// rely on the count.
QList<QStringView> parts(QStringView value) {
    QList<QStringView> result;
    for (QStringView part : value.split(u','))
        result.append(part.trimmed());
    return result;
}

// Ignores case and returns the first match. An empty word matches no entry and throws like any
// other unknown one; what only names the property in the message.
template <typename T, std::size_t N>
T lookup(const std::array<std::pair<QStringView, T>, N>& table, QStringView word, const char* what) {
    for (const auto& [name, value] : table) {
        if (name.compare(word, Qt::CaseInsensitive) == 0)
            return value;
    }
    throw ReportError(
        QStringLiteral("Unbekannter Wert \"%1\" für %2").arg(word.toString(), QLatin1String(what)));
}

} // namespace

bool toBool(QStringView value) {
    const QStringView v = value.trimmed();
    return v.compare(u"true", Qt::CaseInsensitive) == 0 || v == u"1";
}

// The conversion uses the C locale whatever the user's settings: "1.5" is read, "1,5" is refused.
// Empty text is refused too, so a list with a missing number such as "1,,3,4" fails here.
double toNumber(QStringView value) {
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok)
        throw ReportError(QStringLiteral("Keine Zahl: \"%1\"").arg(value.toString()));
    return number;
}

QRectF toRect(QStringView value) {
    const auto p = parts(value);
    if (p.size() != 4)
        throw ReportError(
            QStringLiteral("Rechteck erwartet (links,oben,breite,hoehe): \"%1\"").arg(value.toString()));
    return QRectF(toNumber(p[0]), toNumber(p[1]), toNumber(p[2]), toNumber(p[3]));
}

// Name and size go by position, the words after them may come in any order. ",8,bold" gives Arial
// 8 bold and "Courier" gives Courier in 10 points. A trailing comma throws, because the empty part
// is neither a number nor a known word.
QFont toFont(QStringView value) {
    const auto p = parts(value);
    QFont font(p.value(0).isEmpty() ? QStringLiteral("Arial") : p.value(0).toString());
    font.setPointSizeF(p.size() > 1 ? toNumber(p[1]) : 10.0);
    for (qsizetype i = 2; i < p.size(); ++i) {
        if (p[i].compare(u"bold", Qt::CaseInsensitive) == 0)
            font.setBold(true);
        else if (p[i].compare(u"italic", Qt::CaseInsensitive) == 0)
            font.setItalic(true);
        else if (p[i].compare(u"underline", Qt::CaseInsensitive) == 0)
            font.setUnderline(true);
        else
            throw ReportError(
                QStringLiteral("Unbekannte Schriftart-Eigenschaft: \"%1\"").arg(p[i].toString()));
    }
    return font;
}

QColor toColor(QStringView value) {
    const QString name = value.trimmed().toString();
    // An invalid colour is a regular result here: as a fill it means transparent. Only a name that
    // Qt does not know is an error.
    if (name.isEmpty() || name.compare(u"none", Qt::CaseInsensitive) == 0)
        return {};
    QColor color = QColor::fromString(name);
    if (!color.isValid())
        throw ReportError(QStringLiteral("Unbekannte Farbe: \"%1\"").arg(name));
    return color;
}

FrameSides toFrameSides(QStringView value) {
    const QStringView v = value.trimmed();
    // The whole words come before the letters, as 'A' and 'N' are no sides and would throw below.
    if (v.compare(u"all", Qt::CaseInsensitive) == 0)
        return FrameSides::all();
    FrameSides sides;
    if (v.compare(u"none", Qt::CaseInsensitive) == 0)
        return sides;
    // Order, case and repeats do not matter: "bl" sets left and bottom. A separator is not
    // skipped, so "L,T" throws; an empty value leaves the frame without sides.
    for (QChar c : v) {
        switch (c.toUpper().unicode()) {
        case 'L':
            sides.left = true;
            break;
        case 'T':
            sides.top = true;
            break;
        case 'R':
            sides.right = true;
            break;
        case 'B':
            sides.bottom = true;
            break;
        default:
            throw ReportError(QStringLiteral("Unbekannte Rahmenseite: \"%1\"").arg(v.toString()));
        }
    }
    return sides;
}

Qt::Alignment toAlignment(QStringView value) {
    static constexpr std::array<std::pair<QStringView, Qt::Alignment::Int>, 7> kWords{{
        {u"left", Qt::AlignLeft},
        {u"center", Qt::AlignHCenter},
        {u"right", Qt::AlignRight},
        {u"justify", Qt::AlignJustify},
        {u"top", Qt::AlignTop},
        {u"middle", Qt::AlignVCenter},
        {u"bottom", Qt::AlignBottom},
    }};
    Qt::Alignment alignment;
    for (QStringView word : parts(value))
        alignment |= Qt::Alignment(lookup(kWords, word, "align"));
    // A direction that no word has set falls back to left or top, so "center" becomes centred at
    // the top and "middle" becomes left and vertically centred.
    if (!(alignment & Qt::AlignHorizontal_Mask))
        alignment |= Qt::AlignLeft;
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignTop;
    return alignment;
}

ShapeKind toShape(QStringView value) {
    static constexpr std::array<std::pair<QStringView, ShapeKind>, 3> kShapes{{
        {u"rectangle", ShapeKind::Rectangle},
        {u"roundrect", ShapeKind::RoundRectangle},
        {u"ellipse", ShapeKind::Ellipse},
    }};
    return lookup(kShapes, value.trimmed(), "shape");
}

BandKind toBandKind(QStringView value) {
    static constexpr std::array<std::pair<QStringView, BandKind>, 6> kBands{{
        {u"reportTitle", BandKind::ReportTitle},
        {u"pageHeader", BandKind::PageHeader},
        {u"masterData", BandKind::MasterData},
        {u"child", BandKind::Child},
        {u"summary", BandKind::Summary},
        {u"pageFooter", BandKind::PageFooter},
    }};
    return lookup(kBands, value.trimmed(), "kind");
}

// Same four-part form as toRect, but the last two numbers are the right and bottom margins, not a
// size.
QMarginsF toMargins(QStringView value) {
    const auto p = parts(value);
    if (p.size() != 4)
        throw ReportError(
            QStringLiteral("Ränder erwartet (links,oben,rechts,unten): \"%1\"").arg(value.toString()));
    return QMarginsF(toNumber(p[0]), toNumber(p[1]), toNumber(p[2]), toNumber(p[3]));
}

QSizeF toPaperSize(QStringView value) {
    // Only a small x separates. The blanks in "210 x 297" are left in the parts and trimmed by
    // toNumber.
    const auto p = value.split(u'x');
    if (p.size() != 2)
        throw ReportError(
            QStringLiteral("Papiergröße erwartet (breite x hoehe in mm): \"%1\"").arg(value.toString()));
    return QSizeF(toNumber(p[0]), toNumber(p[1]));
}

} // namespace k4::report::text
