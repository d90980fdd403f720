#pragma once

// A window's fields as data, and one binding that creates their controls and
// moves values between a control and a row. A value is a QVariant as the
// stores move it (store::RowValues): a null QVariant is NULL, text QString,
// whole numbers qint64, decimals double. The binder and the controls make the
// display text from it, through text::NumberText, and nothing else does.
//
// A field that the user did not edit gives back what it was filled with: the
// spin and masked fields keep a stored value they cannot show exactly until
// the user changes them, and a text, memo or check box filled with NULL gives
// NULL while it still shows no text or no tick, so browsing never cuts,
// re-rounds or fills in stored data.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

class QWidget;

namespace k4::ui {

enum class FieldKind {
    Key,          // read-only id text; filled, never read back
    Text,         // one-line text; limit = input limit (0: none)
    Memo,         // several lines with a one-step undo
    Number,       // spin field with `decimals` places; empty = NULL unless `allowEmpty` is false
    Computed,     // read-only number the window computes; shown with `decimals` places, empty reads 0
    Flag,         // check box, 0/1
    LoadedFlag,   // disabled check box; filled, never read back
    List,         // fixed list, 0-based position; NULL shows `nullEntry` and stays NULL until chosen
    ListPlusOne,  // fixed list stored as position + 1; NULL shows the first entry and stays NULL
                  // until chosen; no choice keeps the stored value
    EditableList, // list whose text is stored
    Date,         // date text dd.mm.yyyy
    Mask,         // masked text stored as shown (`mask`)
    Radio,        // radio group, position of the chosen item
    IdList, // list of rows chosen by their id (`listColumns`, `idColumn`); no choice keeps the stored id
};

struct Field {
    QString table = {};   // the table of the column
    QString column = {};  // the column the field shows
    QString control = {}; // object name; "%1" stands for the row number of numbered parts
    QString caption = {};
    FieldKind kind = FieldKind::Text;
    QString page = {}; // key of the page the field sits on; "%1" as in control
    double limit = 0;  // Text, EditableList: input limit; Number: maximum (0: 99999999)
    double minimum = 0;
    int decimals = 0;       // Number, Computed: places shown
    int writtenPlaces = -1; // Number, Computed: places a number is rounded to when read back; -1: as it is
    double increment = 1;
    bool allowEmpty = true;      // Number: false makes the field always hold a number
    QStringList entries = {};    // List kinds and Radio: the items
    int nullEntry = 0;           // List: the item a NULL selects (-1: none)
    QString mask = {};           // Mask: the edit mask ("9999999;1;_")
    QString hint = {};           // the control's tool tip
    QList<int> listColumns = {}; // IdList: column widths
    int idColumn = 0;            // IdList: the column holding the id
};

// A field's name pattern for row `number` ("chkPS%1vorhanden" → "chkPS2vorhanden").
QString numberedName(const QString& pattern, int number);

// One control bound to one field and row.
struct BoundField {
    const Field* field;
    int number;
    QWidget* control;
};

class FieldBinder {
public:
    // Creates the control of `field` for row `number`, named and with its hint.
    // The field must outlive the binder.
    QWidget* bind(const Field& field, int number = 1);

    const std::vector<BoundField>& fields() const { return m_bound; }
    // A bound control by its object name; nullptr when none has it.
    QWidget* control(const QString& name) const;

    // Check boxes and radio groups show their caption themselves; every other
    // control needs a label beside it.
    static bool showsOwnCaption(FieldKind kind);

    // Shows a value. false: the value cannot be shown (a date field given text
    // that is no date shows its "no date" instead).
    [[nodiscard]] static bool fill(const BoundField& bound, const QVariant& value);
    // The value the control gives back; none where the field is only shown
    // (Key, LoadedFlag) or has no choice that would replace the stored value
    // (ListPlusOne, IdList).
    static std::optional<QVariant> value(const BoundField& bound);
    // Empties the control: no text, no choice, the date field's "no date".
    static void clear(const BoundField& bound);

private:
    std::vector<BoundField> m_bound;
    QHash<QString, QWidget*> m_byName;
};

} // namespace k4::ui
