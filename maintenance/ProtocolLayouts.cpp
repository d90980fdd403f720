/*
 * Draws the grids of the maintenance protocol into the bands of a loaded report template, and
 * ticks or clears the template's check pictures. Each run takes its rows from the layout tables,
 * reads the values through LayoutRecord and draws through LayoutRun, whose RowTop carries the
 * vertical position from row to row. A grid starts by setting RowTop, draws the wanted rows and
 * ends by fitting the band's height and frame lines to it. Every tick, reading and condition goes
 * through numberOf, so empty values behave alike throughout. A missing band, object, dataset or
 * source image ends the run with a ReportError.
 */
#include "ProtocolLayouts.h"

#include "ProtocolLayoutTables.h"

#include "core/uReports.h"
#include "platform/report/Expression.h"
#include "platform/report/PropertyText.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/SqlDataset.h"
#include "platform/report/TextBlock.h"

#include <QLocale>

#include <array>
#include <functional>
#include <optional>
#include <span>

using namespace k4::core;

namespace k4::maintenance {

using report::Band;
using report::ItemKind;
using report::kUnitsPerCm;
using report::ReportError;
using report::ReportObject;

namespace {

// Pitch of the rows; RowTop grows by this after each drawn row.
constexpr double kRowStep = 0.5 * kUnitsPerCm;
constexpr double kBoxSize = 17.0;
constexpr double kCaptionRaise = 0.05 * kUnitsPerCm;
constexpr double kCaptionHeight = 18.8;
constexpr double kOptionCaptionWidth = 94.0;
// First row's top in bands that keep their template heading; the chamber grid starts at 0 instead.
constexpr double kGridTop = 1.5 * kUnitsPerCm;
constexpr double kBandEndGap = 2.0;

// Left edges of columns 1 to 6 (n.E., i.O., options and readings).
using ColumnEdges = std::array<double, 6>;
// Indexed by column - 1. The two boxes are 0.6 cm apart, the option columns 3 cm, and the
// chamber's right frame line follows 3 cm after the last edge.
constexpr ColumnEdges kProtocolEdges = {3.6 * kUnitsPerCm, 4.2 * kUnitsPerCm,  4.8 * kUnitsPerCm,
                                        7.8 * kUnitsPerCm, 10.8 * kUnitsPerCm, 13.8 * kUnitsPerCm};
// Already in report units, so unlike the edges above these are not multiplied by kUnitsPerCm.
constexpr ColumnEdges kOlderProtocolEdges = {136.0, 164.0, 192.0, 310.0, 428.0, 546.0};
constexpr double kProtocolChamberRight = 16.8 * kUnitsPerCm;
constexpr double kOlderProtocolChamberRight = 17.4 * kUnitsPerCm;

// Text of nothing but spaces counts as empty too, the same as an invalid or null value.
bool isEmpty(const QVariant& value) {
    return !value.isValid() || value.isNull() ||
           (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

// Gives nothing for empty or non-numeric values. The plain conversion with a decimal point is
// tried first and German notation only if it fails: "1,5" gives 1.5 by the second attempt, while
// the text "1.234" is already taken as 1.234 by the first and never read as a thousand.
std::optional<double> numberOf(const QVariant& value) {
    if (isEmpty(value))
        return std::nullopt;
    bool ok = false;
    double number = value.toDouble(&ok);
    if (!ok)
        number = QLocale(QLocale::German, QLocale::Germany).toDouble(value.toString().trimmed(), &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// An empty value differs from every value it is compared with.
bool equals(const QVariant& value, int expected) {
    // As a consequence, equals(x, 1) leaves a box unticked when x is empty, while !equals(x, 0)
    // holds for an empty x and keeps the part in question on the protocol. The conditions below
    // rely on both.
    const auto number = numberOf(value);
    return number && *number == expected;
}

// Empty is not greater than any limit, so a test with this function fails on a missing value where
// !equals(x, 0) would pass.
bool greaterThan(const QVariant& value, int limit) {
    const auto number = numberOf(value);
    return number && *number > limit;
}

// The printed text of a reading.
QString readingText(bool boolData, const QVariant& value, const QString& mask) {
    // Without data the form gets a blank line in place of the reading, whatever the value is.
    if (!boolData)
        return QStringLiteral("______");
    const auto number = numberOf(value);
    if (!number)
        return QStringLiteral("-");
    // Zero is judged by the formatted text and not by the number, so a small reading that the mask
    // turns into "0,0" prints as a dash just like an exact zero or an empty value.
    const QString text = report::formatFloat(mask, *number);
    static const QStringList kZeros = {QStringLiteral("0"), QStringLiteral("0,0"), QStringLiteral("0,00")};
    return kZeros.contains(text) ? QStringLiteral("-") : text;
}

// Report variables, the only names a template query's parameters may use
// when the layout opens the query itself.
class VariablesContext : public report::ExpressionContext {
public:
    explicit VariablesContext(report::Report& report)
        : m_report(report) {}

    // An unknown name throws, so a query is not opened with a silently empty parameter.
    QVariant variable(const QString& name) override {
        if (const QVariant* value = m_report.variables().find(name))
            return *value;
        throw ReportError(QStringLiteral("Unbekannte Variable: %1").arg(name));
    }
    // Fields and functions are refused because this context knows nothing but the report's
    // variables; a parameter expression that uses them ends the layout run.
    QVariant field(const QString& dataset, const QString& field) override {
        throw ReportError(QStringLiteral("Feld %1.%2 ist hier nicht verfügbar").arg(dataset, field));
    }
    QVariant call(const QString& function, const QVariantList&) override {
        throw ReportError(QStringLiteral("Funktion %1 ist hier nicht verfügbar").arg(function));
    }

private:
    report::Report& m_report;
};

// The current record of a template dataset. A column the dataset does not
// deliver reads as empty, and so does every column when it has no record.
class LayoutRecord {
public:
    // Opens a query that is still closed, with its parameters evaluated from the report variables.
    // A query that is already open is left alone, so the values come from the record it currently
    // stands on. This is what lets the chamber part follow the current chamber.
    LayoutRecord(report::Report& report, const QString& name)
        : m_dataset(report.findDataset(name)) {
        if (!m_dataset)
            throw ReportError(QStringLiteral("Datenquelle %1 fehlt in der Vorlage").arg(name));
        // Null for datasets that are not SQL queries; value() uses this to choose how a missing
        // column is detected.
        m_query = dynamic_cast<report::SqlDataset*>(m_dataset);
        if (m_query && !m_query->isOpen()) {
            VariablesContext context(report);
            db::Params params;
            for (const auto& parameter : m_query->parameters())
                params.set(parameter.name, report::evaluate(parameter.expression, context));
            m_query->open(params);
        }
    }

    QVariant value(const QString& column) const {
        // A dataset without a column list can only be asked directly, and its ReportError is taken
        // as "no such column". Other exceptions pass through.
        if (!m_query) {
            try {
                return m_dataset->value(column);
            } catch (const ReportError&) {
                return {};
            }
        }
        // The column list is searched first, ignoring case, so that a column named in the tables
        // but absent from the query reads as empty.
        for (const auto& delivered : m_query->columns()) {
            if (delivered.name.compare(column, Qt::CaseInsensitive) == 0)
                return m_query->value(column);
        }
        return {};
    }

private:
    report::ReportDataset* m_dataset = nullptr;
    report::SqlDataset* m_query = nullptr;
};

// What the plant's datasets say about the parts the other-parts band covers.
struct PlantParts {
    // Index 0 to 2 stands for PS1 to PS3. Fields that a caller leaves unset stay empty, and
    // holds() then treats shafts and buffer tank as present but sludge composting as absent.
    QVariant pumpShaft[3];
    QVariant bufferTank;
    QVariant sludgeComposting;
    QVariant discharge;
    QVariant groundwater;

    // Turns a row's condition into a decision. An empty discharge satisfies Groundwater,
    // NotGroundwater and DischargeNot0 at once but not Discharge0, so a form without plant data
    // shows the alternatives side by side. With discharge 4, Groundwater and DischargeNot0 hold
    // and NotGroundwater does not.
    bool holds(ProtocolRowCondition when) const {
        const bool intoGroundwater =
            !equals(discharge, 0) && !equals(discharge, 1) && !equals(discharge, 2) && !equals(discharge, 3);
        switch (when) {
        case ProtocolRowCondition::Always:
            return true;
        case ProtocolRowCondition::AnyPumpShaft:
            return !equals(pumpShaft[0], 0) || !equals(pumpShaft[1], 0) || !equals(pumpShaft[2], 0);
        case ProtocolRowCondition::PumpShaft1:
            return !equals(pumpShaft[0], 0);
        case ProtocolRowCondition::PumpShaft2:
            return !equals(pumpShaft[1], 0);
        case ProtocolRowCondition::PumpShaft3:
            return !equals(pumpShaft[2], 0);
        case ProtocolRowCondition::BufferTank:
            return !equals(bufferTank, 0);
        case ProtocolRowCondition::SludgeComposting:
            return greaterThan(sludgeComposting, 0);
        case ProtocolRowCondition::Groundwater:
            return intoGroundwater;
        // Each of the three cases excludes the other two kinds instead of asking for its own. With
        // groundwater 0 only the trench remains, with 1 only the shaft, with 2 only the basin; an
        // empty or different value keeps all three.
        case ProtocolRowCondition::InfiltrationTrench:
            return intoGroundwater && !equals(groundwater, 1) && !equals(groundwater, 2);
        case ProtocolRowCondition::InfiltrationShaft:
            return intoGroundwater && !equals(groundwater, 0) && !equals(groundwater, 2);
        case ProtocolRowCondition::InfiltrationBasin:
            return intoGroundwater && !equals(groundwater, 0) && !equals(groundwater, 1);
        case ProtocolRowCondition::NotGroundwater:
            return !equals(discharge, 4);
        case ProtocolRowCondition::DischargeNot0:
            return !equals(discharge, 0);
        case ProtocolRowCondition::Discharge0:
            return equals(discharge, 0);
        }
        // Reached only by a value outside the enumerators; such a row is not drawn.
        return false;
    }
};

// A template picture and the column whose value ticks it.
struct PictureColumn {
    const char* picture;
    const char* column;
};

// Pairs for SetCheckPictures. The two names fail differently: a picture missing from the template
// throws, while a column missing from the dataset just leaves its picture unticked.
constexpr PictureColumn kChamberPictures[] = {
    {"picSP_A1", "SchlSpiegelMessgK1_nE"},   {"picSP_A2", "SchlSpiegelMessgK2_nE"},
    {"picSP_A3", "SchlSpiegelMessgK3_nE"},   {"picSP_A4", "SchlSpiegelMessgK4_nE"},
    {"picSA_A1", "FaekalSchlAbfErf_nE"},     {"picSA_B1", "FaekalSchlAbfErf_sofort"},
    {"picSA_C1", "FaekalSchlAbfErf_Termin"}, {"picSA_B2", "FaekalSchlAbfErf_K1"},
    {"picSA_C2", "FaekalSchlAbfErf_K2"},     {"picSA_D2", "FaekalSchlAbfErf_K3"},
    {"picSA_E2", "FaekalSchlAbfErf_K4"},
};

constexpr PictureColumn kSamplePictures[] = {
    {"picMD_A1", "P_GeruchsP_ohne"},           {"picMD_B1", "P_GeruchsP_schwach"},
    {"picMD_C1", "P_GeruchsP_stark"},          {"picMD_D1", "P_GeruchsP_faulig"},
    {"picMD_E1", "P_GeruchsP_jauchig"},        {"picMD_F1", "P_GeruchsP_muffig"},
    {"picMD_G1", "P_GeruchsP_erdig"},          {"picMD_A2", "P_Faerbung_keine"},
    {"picMD_B2", "P_Faerbung_schwach"},        {"picMD_C2", "P_Faerbung_stark"},
    {"picMD_D2", "P_Faerbung_gelb"},           {"picMD_E2", "P_Faerbung_braun"},
    {"picMD_F2", "P_Faerbung_grau"},           {"picMD_A3", "P_Truebung_keine"},
    {"picMD_B3", "P_Truebung_schwach"},        {"picMD_C3", "P_Truebung_stark"},
    {"picMD_D3", "P_Truebung_undurchsichtig"}, {"picMD_A4", "P_Schwimmstoffe_keine"},
    {"picMD_B4", "P_Schwimmstoffe_gering"},    {"picMD_C4", "P_Schwimmstoffe_viel"},
};

// The order matters: the older protocol uses the first three entries only, so a new entry belongs
// at the end.
constexpr PictureColumn kTransportPictures[] = {
    {"picPN_A1", "P_Transport_Kuehlung4GradC"},
    {"picPN_B1", "P_Transport_gefroren"},
    {"picPN_C1", "P_Transport_dunkelhalten"},
    {"picPN_D1", "P_Transport_Kuevette"},
};

constexpr PictureColumn kOlderTransportPictures[] = {
    {"picUB_A1", "B_Transport_Kuehlung4GradC"},
    {"picUB_B1", "B_Transport_gefroren"},
    {"picUB_C1", "B_Transport_dunkelhalten"},
};

// Whether a row is drawn: true or false, or nothing when the row follows
// the decision of the row above it.
using RowDecision = std::function<std::optional<bool>(const ProtocolRow&)>;

// One layout run: the drawing steps and their state.
class LayoutRun {
public:
    // Fetches the three box images up front, so a template without them fails before any band is
    // changed. The edges are kept by reference and must outlive the run, as the two constant
    // arrays do.
    LayoutRun(report::Report& report, bool boolData, const ColumnEdges& edges)
        : m_report(report)
        , m_boolData(boolData)
        , m_edges(edges)
        , m_value(sourceImage(QStringLiteral("picValue")))
        , m_checked(sourceImage(QStringLiteral("picChecked")))
        , m_unchecked(sourceImage(QStringLiteral("picUnchecked")))
        , m_itemFont(report::text::toFont(u"Arial,8,bold"))
        , m_optionFont(report::text::toFont(u"Arial,7")) {}

    // Top of the next row in the band being filled. It is shared by all drawing steps, so it must
    // be reset before each band and bands cannot be filled in alternation.
    double RowTop = 0.0;

    Band& band(const QString& name) {
        Band* band = m_report.findBand(name);
        if (!band)
            throw ReportError(QStringLiteral("Band %1 fehlt in der Vorlage").arg(name));
        return *band;
    }

    ReportObject& object(const QString& name) {
        ReportObject* object = m_report.findObject(name);
        if (!object)
            throw ReportError(QStringLiteral("Objekt %1 fehlt in der Vorlage").arg(name));
        return *object;
    }

    void hide(const QString& bandName) { band(bandName).visible = false; }

    // The width of 3.6 cm ends where the first box column begins in the current protocol.
    void AddItemCaption(Band& band, const QString& caption) {
        ReportObject text = textObject(caption, m_itemFont);
        text.geometry = QRectF(0.0, RowTop, 3.6 * kUnitsPerCm, 0.45 * kUnitsPerCm);
        add(band, std::move(text));
    }

    // Columns count from 1. Without data the box stays unticked even if the record says otherwise,
    // which yields the blank form.
    void AddOptionBox(Band& band, bool ticked, int column, const QString& caption) {
        const double left = m_edges[column - 1];
        add(band, boxObject(left, m_boolData && ticked ? m_checked : m_unchecked));
        // Columns 1 and 2 come through here with no caption, as do options whose table caption is
        // empty.
        if (caption.isEmpty())
            return;
        ReportObject text = textObject(caption, m_optionFont);
        // The caption starts at the box's right edge. It is raised a little and is slightly taller
        // than the box, which keeps its vertically centred text level with the box.
        text.geometry = QRectF(left + kBoxSize, RowTop - kCaptionRaise, kOptionCaptionWidth, kCaptionHeight);
        text.lineSpacing = 0.0;
        add(band, std::move(text));
    }

    // Draws a box, a label and, directly after the label, the reading. Since labels differ in
    // length, the reading's position comes from the measured label width and not from a fixed
    // offset.
    void AddValueCell(Band& band, int column, const QString& caption, const QVariant& value,
                      const QString& mask) {
        const double left = m_edges[column - 1];
        add(band, boxObject(left, m_value));
        ReportObject label = textObject(caption, m_optionFont);
        label.lineSpacing = 0.0;
        label.autoWidth = true;
        const double labelLeft = left + kBoxSize;
        // Measured only now because font, line spacing and autoWidth have to be set on the label
        // first.
        const double labelWidth = report::TextBlock(label).textSize().width();
        // The label's rectangle adds the gap on both sides, the reading starts without them. With
        // left 192 and a text width of 40, the label spans 209 to 257 and its text ends at 253;
        // the reading starts at 249, and its own gap of 4 puts its text at 253 as well, flush with
        // the label.
        label.geometry =
            QRectF(labelLeft, RowTop - kCaptionRaise, labelWidth + 2 * label.gapX, kCaptionHeight);
        add(band, std::move(label));

        ReportObject reading = textObject(readingText(m_boolData, value, mask), m_optionFont);
        reading.style = QStringLiteral("DataTiny");
        reading.lineSpacing = 0.0;
        reading.autoWidth = true;
        // The width of 0 is only a start value; autoWidth leaves the extent to the text.
        reading.geometry = QRectF(labelLeft + labelWidth, RowTop - kCaptionRaise, 0.0, kCaptionHeight);
        add(band, std::move(reading));
    }

    void SetCheckPicture(const QString& name, bool ticked) {
        ReportObject& picture = object(name);
        // File name and source from the template are cleared so that the picture carries nothing
        // but the image assigned here.
        picture.image = m_boolData && ticked ? m_checked : m_unchecked;
        picture.fileName.clear();
        picture.source.clear();
    }

    void SetCheckPictures(std::span<const PictureColumn> pictures, const LayoutRecord& record) {
        for (const auto& [picture, column] : pictures)
            SetCheckPicture(QString::fromLatin1(picture),
                            equals(record.value(QString::fromLatin1(column)), 1));
    }

    void NextRow() { RowTop += kRowStep; }

    // Caption and boxes of one row; the caller moves on to the next row.
    void DrawRow(Band& band, const ProtocolRow& row, const LayoutRecord& record) {
        // A continuation row has neither caption nor the boxes "nE" and "iO", because those belong
        // to the item above it. Its option cells are still looked up by its own stem.
        if (!row.continues()) {
            AddItemCaption(band, row.Caption);
            // A heading has no stem from which a column name could be built, so it ends after its
            // caption.
            if (row.isHeading())
                return;
            AddOptionBox(band, ticked(record, row.Stem, QStringLiteral("nE")), 1, {});
            AddOptionBox(band, ticked(record, row.Stem, QStringLiteral("iO")), 2, {});
        }
        // The position in Cells fixes the column: the first cell is column 3, and an Empty cell
        // draws nothing but keeps its place. A row may hold at most four cells, since a fifth
        // would index past the six edges.
        for (std::size_t i = 0; i < row.Cells.size(); ++i) {
            const ProtocolCell& cell = row.Cells[i];
            const int column = static_cast<int>(i) + 3;
            if (cell.Kind == ProtocolCellKind::Box)
                AddOptionBox(band, ticked(record, row.Stem, cell.Suffix), column, cell.Caption);
            else if (cell.Kind == ProtocolCellKind::Reading)
                AddValueCell(band, column, cell.Caption, record.value(row.Stem + u'_' + cell.Suffix),
                             cell.Mask);
        }
    }

    // The rows whose decision is true, each a row step below the one before;
    // rows not drawn take no space.
    void DrawRows(Band& band, const std::vector<ProtocolRow>& rows, const LayoutRecord& record,
                  const RowDecision& decide) {
        // Starts as false, so continuation rows ahead of the first decision are skipped.
        bool drawn = false;
        for (const ProtocolRow& row : rows) {
            // The condition asks whether there is a decision at all, not whether it is true. For
            // the decisions true, none, false, none, the first two rows are drawn and the last two
            // skipped, and RowTop advances by two steps, that is 1 cm.
            if (const auto decision = decide(row))
                drawn = *decision;
            if (!drawn)
                continue;
            DrawRow(band, row, record);
            NextRow();
        }
    }

    // Ends a band at RowTop and stretches its frame lines to it.
    void FinishBand(Band& band, const QString& linePrefix) {
        // To be called once, after the last row, as the gap is added to RowTop before the height
        // is taken from it. The template must contain lines named with the prefix plus "Bottom",
        // "Left" and "Right".
        RowTop += kBandEndGap;
        band.height = RowTop;
        object(linePrefix + QStringLiteral("Bottom")).geometry.moveTop(RowTop);
        for (const QString& side : {QStringLiteral("Left"), QStringLiteral("Right")}) {
            QRectF& line = object(linePrefix + side).geometry;
            // The upper end of the side line stays where the template put it; only its lower end
            // moves to RowTop.
            line.setHeight(RowTop - line.top());
        }
    }

    // The chamber grid, rebuilt from the top for every chamber.
    void StartChamberBand(Band& band) {
        // Without this the objects of the previous chamber would remain and the new grid would be
        // drawn on top of them.
        band.objects.clear();
        RowTop = 0.0;
    }

    void FinishChamberBand(Band& band, double rightEdge) {
        RowTop += kBandEndGap;
        band.height = RowTop;
        // The side lines are created anew for each chamber, because StartChamberBand removes
        // everything in the band, lines included. They run over the full height at 0 and at the
        // right edge.
        for (double left : {0.0, rightEdge}) {
            ReportObject line;
            line.kind = ItemKind::Line;
            line.geometry = QRectF(left, 0.0, 0.0, RowTop);
            add(band, std::move(line));
        }
    }

private:
    // Takes the picture's embedded image or else loads its file. The loaded image goes into a
    // copy, and the template object stays unchanged.
    QImage sourceImage(const QString& name) {
        const ReportObject& picture = object(name);
        QImage image = picture.image;
        if (image.isNull() && !picture.fileName.isEmpty())
            image.load(picture.fileName);
        if (image.isNull())
            throw ReportError(QStringLiteral("Bild %1 hat keinen Inhalt").arg(name));
        return image;
    }

    static bool ticked(const LayoutRecord& record, const QString& stem, const QString& suffix) {
        return equals(record.value(stem + u'_' + suffix), 1);
    }

    // Common settings of captions and readings; the caller sets the geometry. Expressions are
    // switched off so that the text is printed literally.
    static ReportObject textObject(const QString& text, const QFont& font) {
        ReportObject object;
        object.kind = ItemKind::Text;
        object.text = text;
        object.font = font;
        object.clipped = false;
        object.gapX = 4.0;
        object.gapY = 0.0;
        object.expressions = false;
        object.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        object.wordWrap = false;
        return object;
    }

    // Places the box at the current RowTop. The image is centred in the framed square and not
    // stretched to fill it.
    ReportObject boxObject(double left, const QImage& image) const {
        ReportObject object;
        object.kind = ItemKind::Picture;
        object.geometry = QRectF(left, RowTop, kBoxSize, kBoxSize);
        object.center = true;
        object.stretchImage = false;
        object.frame.sides = report::FrameSides::all();
        object.image = image;
        return object;
    }

    void add(Band& band, ReportObject object) {
        // Named per band: cheap and unique, also when a band is filled twice.
        object.name = band.name + QStringLiteral("_Obj") + QString::number(band.objects.size() + 1);
        m_report.createObject(band, std::move(object));
    }

    // Must stay declared before the images: members are initialised in this order, and sourceImage
    // already uses the report.
    report::Report& m_report;
    bool m_boolData;
    const ColumnEdges& m_edges;
    QImage m_value;
    QImage m_checked;
    QImage m_unchecked;
    QFont m_itemFont;
    QFont m_optionFont;
};

// An empty or unlisted kind gets the general caption. The caller has sorted out 0 before.
QString SeparatorCaption(const QVariant& kind) {
    if (equals(kind, 1))
        return QStringLiteral("Fettabscheider");
    if (equals(kind, 2))
        return QStringLiteral("Stärkeabscheider");
    if (equals(kind, 3))
        return QStringLiteral("Leichtflüssigkeitsabs.");
    return QStringLiteral("Abscheider");
}

// The current chamber: its grid rebuilt from the top (hidden in the short
// form) and the ticks of its pictures.
template <typename DrawGrid>
void ChamberPart(report::Report& report, LayoutRun& run, const QString& dataset, bool boolShort,
                 double rightEdge, DrawGrid drawGrid) {
    // The record is needed in the short form too, because the pictures are ticked in both forms.
    const LayoutRecord chamber(report, dataset);
    if (boolShort) {
        run.hide(QStringLiteral("chdVK_1_Header"));
        run.hide(QStringLiteral("chdVK_1"));
    } else {
        Band& band = run.band(QStringLiteral("chdVK_1"));
        run.StartChamberBand(band);
        drawGrid(band, chamber);
        run.FinishChamberBand(band, rightEdge);
    }
    run.SetCheckPictures(kChamberPictures, chamber);
}

void ProtocolChamberPart(report::Report& report, LayoutRun& run, bool boolShort) {
    ChamberPart(report, run, QStringLiteral("FIBQueryWrtVK"), boolShort, kProtocolChamberRight,
                [&](Band& band, const LayoutRecord& chamber) {
                    const auto& rows = ProtocolChamberRows();
                    // Stops before the last row, which is the separator's. Writing i + 1 < size
                    // also copes with an empty table, where size - 1 would wrap around.
                    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
                        run.DrawRow(band, rows[i], chamber);
                        run.NextRow();
                    }
                    // The separator row: captioned by the chamber's kind, left empty without one.
                    const QVariant separator = chamber.value(QStringLiteral("Abscheider"));
                    if (!equals(separator, 0)) {
                        // A copy, because the table is shared and its caption must not change for
                        // later chambers.
                        ProtocolRow row = rows.back();
                        row.Caption = SeparatorCaption(separator);
                        run.DrawRow(band, row, chamber);
                    }
                    // Steps on even if no separator was drawn, so every chamber's grid has the
                    // same height.
                    run.NextRow();
                });
}

void ProtocolBioStages(report::Report& report, LayoutRun& run, bool boolShort) {
    for (int n = 1; n <= 4; ++n) {
        const QString number = QString::number(n);
        const LayoutRecord stage(report, QStringLiteral("FIBQueryWrtBio") + number);
        Band& band = run.band(QStringLiteral("mdBR") + number);
        // Only an explicit 0 counts as absent. If "Vorhanden" is empty, the stage is drawn.
        if (equals(stage.value(QStringLiteral("Vorhanden")), 0) || boolShort) {
            band.visible = false;
            continue;
        }
        run.RowTop = kGridTop;
        const QString bioFelder = stage.value(QStringLiteral("BioFelder")).toString();
        run.DrawRows(band, ProtocolBioRows(), stage, [&](const ProtocolRow& row) -> std::optional<bool> {
            if (row.Key.isEmpty())
                return std::nullopt;
            // The bars on both sides make this a match of whole entries: in "|AB|C|" the key "C"
            // is found but "A" is not. The first and last entries therefore need their outer bars
            // as well. Rows without a key follow the row above.
            return bioFelder.contains(u'|' + row.Key + u'|', Qt::CaseSensitive);
        });
        run.FinishBand(band, QStringLiteral("lnBR%1").arg(n));
    }
}

void ProtocolFurtherTreatments(report::Report& report, LayoutRun& run, bool boolShort) {
    for (int n = 1; n <= 3; ++n) {
        const QString number = QString::number(n);
        const LayoutRecord treatment(report, QStringLiteral("FIBQueryWrtWeitgb_") + number);
        Band& band = run.band(QStringLiteral("mdWG") + number);
        if (equals(treatment.value(QStringLiteral("Vorhanden")), 0) || boolShort) {
            band.visible = false;
            continue;
        }
        run.RowTop = kGridTop;
        const QVariant kind = treatment.value(QStringLiteral("Verfahren"));
        for (const FurtherTreatmentProtocol& layout : ProtocolFurtherTreatmentLayouts()) {
            // The first layout of the matching kind supplies title and rows. If none matches, for
            // instance with an empty kind, the template's title stays and the band ends just below
            // its heading.
            if (!equals(kind, layout.Verfahren))
                continue;
            run.object(QStringLiteral("memWG") + number).text = layout.Title;
            run.DrawRows(band, layout.Rows, treatment, [](const ProtocolRow&) { return true; });
            break;
        }
        run.FinishBand(band, QStringLiteral("lnWG%1").arg(n));
    }
}

void DrawOtherParts(LayoutRun& run, const std::vector<ProtocolRow>& rows, const LayoutRecord& record,
                    const PlantParts& parts) {
    Band& band = run.band(QStringLiteral("mdSO"));
    run.RowTop = kGridTop;
    run.DrawRows(band, rows, record, [&](const ProtocolRow& row) -> std::optional<bool> {
        // Only captioned rows are asked for their condition; the When of a continuation row has no
        // effect.
        if (row.continues())
            return std::nullopt;
        return parts.holds(row.When);
    });
    run.FinishBand(band, QStringLiteral("lnSO"));
}

void ProtocolOtherParts(report::Report& report, LayoutRun& run) {
    const LayoutRecord shafts(report, QStringLiteral("FIBQueryAnlPS"));
    const LayoutRecord discharge(report, QStringLiteral("FIBQueryAnlEinleitung"));
    const LayoutRecord bufferTank(report, QStringLiteral("FIBQueryAnlPufbehaelter"));
    const LayoutRecord composting(report, QStringLiteral("FIBQueryAnlSKS_Count"));
    const LayoutRecord maintenance(report, QStringLiteral("FIBQueryWrt"));
    PlantParts parts;
    // The names count from 1 and the array from 0, so n = 0 reads "PS1Vorhanden".
    for (int n = 0; n < 3; ++n)
        parts.pumpShaft[n] = shafts.value(QStringLiteral("PS%1Vorhanden").arg(n + 1));
    parts.bufferTank = bufferTank.value(QStringLiteral("PBVorhanden"));
    parts.sludgeComposting = composting.value(QStringLiteral("COUNT"));
    parts.discharge = discharge.value(QStringLiteral("EinlEinleitungIn"));
    parts.groundwater = discharge.value(QStringLiteral("K4Grundwasser"));
    DrawOtherParts(run, ProtocolOtherRows(), maintenance, parts);
}

void OlderProtocolChamberPart(report::Report& report, LayoutRun& run, bool boolShort) {
    ChamberPart(report, run, QStringLiteral("FIBQueryWartungen_VK"), boolShort, kOlderProtocolChamberRight,
                [&](Band& band, const LayoutRecord& chamber) {
                    // Every row of this table is drawn as it stands; there is no separator row
                    // with a changing caption here.
                    for (const ProtocolRow& row : OlderProtocolChamberRows()) {
                        run.DrawRow(band, row, chamber);
                        run.NextRow();
                    }
                });
}

} // namespace

// One call lays out either the chamber band alone or everything except it, so a complete protocol
// takes calls of both kinds.
void BuildR10_Q4(report::Report& report, bool boolData, bool boolShort, bool boolchdVK_1_only) {
    LayoutRun run(report, boolData, kProtocolEdges);
    if (boolchdVK_1_only) {
        ProtocolChamberPart(report, run, boolShort);
        return;
    }
    ProtocolBioStages(report, run, boolShort);
    ProtocolFurtherTreatments(report, run, boolShort);
    if (boolShort)
        run.hide(QStringLiteral("mdSO"));
    else
        ProtocolOtherParts(report, run);

    // Read after the larger bands are done; it supplies the ticks for the sample and transport
    // pictures.
    const LayoutRecord maintenance(report, QStringLiteral("FIBQueryWrt"));
    if (boolShort)
        run.hide(QStringLiteral("mdCP"));
    else
        run.SetCheckPictures(kSamplePictures, maintenance);
    run.SetCheckPictures(kTransportPictures, maintenance);
    if (boolShort) {
        // The short form drops these four bands whole, after the transport pictures have been set.
        for (int n = 1; n <= 4; ++n)
            run.hide(QStringLiteral("mdUB%1").arg(n));
    }
}

// Split between chamber and remainder as in BuildR10_Q4, but with a single biological band, no
// further treatments and the older edges and tables.
void BuildR10(report::Report& report, bool boolData, bool boolShort, bool boolchdVK_1_only) {
    LayoutRun run(report, boolData, kOlderProtocolEdges);
    if (boolchdVK_1_only) {
        OlderProtocolChamberPart(report, run, boolShort);
        return;
    }
    const LayoutRecord maintenance(report, QStringLiteral("FIBQueryWartungen"));
    if (boolShort) {
        run.hide(QStringLiteral("mdBR"));
    } else {
        const LayoutRecord plantType(report, QStringLiteral("FIBQueryAnlagen_Typen"));
        const QString bioFelder = plantType.value(QStringLiteral("BioFelder")).toString();
        Band& band = run.band(QStringLiteral("mdBR"));
        run.RowTop = kGridTop;
        run.DrawRows(band, OlderProtocolBioRows(), maintenance,
                     [&](const ProtocolRow& row) -> std::optional<bool> {
                         if (row.Key.isEmpty())
                             return std::nullopt;
                         // The key is searched as it stands in the table, with no bars added as in
                         // ProtocolBioStages, so it matches wherever its text occurs in the list.
                         return bioFelder.contains(row.Key, Qt::CaseSensitive);
                     });
        run.FinishBand(band, QStringLiteral("lnBR"));
    }
    if (boolShort) {
        run.hide(QStringLiteral("mdSO"));
    } else {
        const LayoutRecord plant(report, QStringLiteral("FIBQueryAnlagen2"));
        // Only the discharge is known here. Conditions on pump shafts and buffer tank therefore
        // hold, the one on sludge composting does not, and with groundwater all three infiltration
        // rows are drawn.
        PlantParts parts;
        parts.discharge = plant.value(QStringLiteral("EinlEinleitungIn"));
        DrawOtherParts(run, OlderProtocolOtherRows(), maintenance, parts);
    }
    run.SetCheckPictures(kSamplePictures, maintenance);
    if (boolShort)
        run.hide(QStringLiteral("mdCP"));
    // Leaves out the fourth entry, "picPN_D1", which this layout does not touch.
    run.SetCheckPictures(std::span(kTransportPictures).first(3), maintenance);
    if (boolShort) {
        // Returns before the "picUB" pictures are set, so the short form does not require them in
        // the template.
        run.hide(QStringLiteral("mdUB"));
        return;
    }
    run.SetCheckPictures(kOlderTransportPictures, maintenance);
}

core::ReportLayoutRuns ProtocolLayouts() {
    // The order decides which layout is used for which protocol: the older one first, then the
    // current one. Both functions have the same signature, so the compiler would not notice a
    // swap.
    return {&BuildR10, &BuildR10_Q4};
}

} // namespace k4::maintenance
