#pragma once

// The fields of the plant window's general pages as data: which column of which
// plant table a control shows, what kind of control it is, its caption and the
// page it sits on. The window builds its controls from this table and moves
// values through it in FillForm and WriteForm.

#include "store/PlantStore.h"

#include <QString>
#include <QStringList>

#include <vector>

enum class FieldKind {
    Text,         // one-line text; limit = input limit
    Memo,         // several lines
    Number,       // whole number, written as typed; empty = NULL
    Decimal1,     // decimal shown with one place ("%.1f")
    Decimal2,     // decimal shown with two places ("%.2f")
    Flag,         // check box, 0/1
    List,         // fixed list, 0-based position
    ListPlusOne,  // fixed list stored as position + 1
    Date,         // date text dd.mm.yyyy
    Mask,         // masked text stored as shown; entries[0] holds the mask
    EditableList, // list whose text is stored
    Radio,        // radio group, position of the chosen item
};

struct PlantField {
    k4::store::PlantPart part;
    QString column;
    QString control; // object name; "%1" stands for the row number of numbered parts
    QString caption;
    FieldKind kind;
    QString page;     // page key, "%1" as in control
    double limit = 0; // text: input limit; numbers: maximum (0 = the default)
    QStringList entries;
    bool alwaysNumber = false; // a number field that never is empty
    double minimum = 0;
};

// Every field of the general pages, in the order the pages show them.
const std::vector<PlantField>& plantFields();

// The fifteen kind pages of a biological stage and the five of a further
// treatment, in page order, and the five destinations of the discharge.
const QStringList& stageKindPages();
const QStringList& treatmentKindPages();
const QStringList& dischargeKindPages();
