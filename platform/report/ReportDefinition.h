#pragma once

// The report template as a value tree: a report holds pages, a page holds
// bands, a band holds named items with a rectangle and their properties.
// Positions and sizes are report units of 1/96 inch, measured from the
// band's top-left corner. Host code changes the tree during preparation
// (finds items by name, creates items on bands, hides bands).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <deque>
#include <map>
#include <vector>

namespace k4::report {

// Report units per centimetre (1/96 inch).
inline constexpr double kUnitsPerCm = 96.0 / 2.54;
inline constexpr double kUnitsPerMm = kUnitsPerCm / 10.0;

enum class ItemKind { Text, Picture, Line, Shape, CrossTab };

struct FrameSides {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;

    bool any() const { return left || top || right || bottom; }
    static FrameSides all() { return {true, true, true, true}; }
};

struct Frame {
    FrameSides sides;
    double width = 1.0;
    QColor color = Qt::black;
};

enum class ShapeKind { Rectangle, RoundRectangle, Ellipse };

// The values of a plain cross-tab, addressed by row and column key; the
// cells print ordered by their keys.
class CrossTabValues {
public:
    void addValue(int row, int column, const QVariant& value) { m_cells[{row, column}] = value; }
    void clear() { m_cells.clear(); }
    bool isEmpty() const { return m_cells.empty(); }
    std::vector<int> rowKeys() const;
    std::vector<int> columnKeys() const;
    // Invalid when the cell was never given a value.
    QVariant value(int row, int column) const;

private:
    std::map<std::pair<int, int>, QVariant> m_cells;
};

struct ReportObject {
    QString name;
    ItemKind kind = ItemKind::Text;
    QRectF geometry; // units, relative to the band
    bool visible = true;
    QString visibleIf; // expression; when set, the item prints only while it is true
    QString style;     // a style of the style sheet; overrides font, colours and frame

    // Text.
    QString text;
    bool expressions = true; // false: printed literally, brackets and all
    QFont font = defaultFont();
    QColor textColor = Qt::black;
    QColor fill; // invalid: transparent
    Frame frame;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool clipped = true;
    double gapX = 2.0;
    double gapY = 1.0;
    double lineSpacing = 2.0;
    bool autoWidth = false; // width follows the printed text
    bool stretch = false;   // height grows with the printed text

    // Picture: an image file (expression text, for example "[cLogoName]") or
    // an image set by host code or embedded in the template.
    QString fileName;
    QString source; // another picture item whose image this one prints
    QImage image;
    bool center = false;
    bool stretchImage = true;
    bool keepAspect = true;

    // Shape.
    ShapeKind shape = ShapeKind::Rectangle;

    // Cross-tab.
    CrossTabValues crossTab;
    double cellHeight = 18.0;

    static QFont defaultFont();
};

enum class BandKind { ReportTitle, PageHeader, MasterData, Child, Summary, PageFooter };

struct Band {
    QString name;
    BandKind kind = BandKind::MasterData;
    double height = 0.0;
    bool visible = true;
    QString visibleIf;                // expression; when set, the band prints only while it is true
    QString dataset;                  // master data: the dataset whose rows it prints
    QString child;                    // name of the child band printed after this one
    QString beforePrint;              // script expression evaluated before each print
    bool printOnFirstPage = true;     // page header/footer
    bool keepWithNext = false;        // moves to the next page with the band printed after it
    std::deque<ReportObject> objects; // a deque keeps references stable

    ReportObject* findObject(const QString& name);
};

struct ReportPage {
    QString name;
    QSizeF paperMm{210.0, 297.0}; // portrait size
    bool landscape = false;
    QMarginsF marginsMm{10.0, 10.0, 10.0, 10.0};
    std::deque<Band> bands;

    // Page size and printable area in units, orientation applied.
    QSizeF sizeUnits() const;
    QRectF printableUnits() const;
};

struct QueryParameter {
    QString name;       // the ':Name' in the statement
    QString expression; // evaluated when the query opens, e.g. "intID"
};

struct QueryDefinition {
    QString name;
    QString sql;
    std::vector<QueryParameter> parameters;
};

struct ReportDefinition {
    QString fileName;
    std::deque<ReportPage> pages;
    std::vector<QueryDefinition> queries;
    std::vector<QString> startScript; // expressions evaluated once when preparation starts

    Band* findBand(const QString& name);
    ReportObject* findObject(const QString& name);
    QueryDefinition* findQuery(const QString& name);
    // A name no item has yet, from a prefix: "Memo1", "Memo2" ...
    QString uniqueObjectName(const QString& prefix) const;
    // Names every item without a name, in page, band and item order, each as
    // uniqueObjectName would name it then (its kind's prefix); in one pass.
    void nameUnnamedObjects();
    // Adds an item to a band; an item without name gets a unique one.
    ReportObject& addObject(Band& band, ReportObject object);
};

} // namespace k4::report
