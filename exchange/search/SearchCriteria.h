#pragma once

// The criteria of the six kinds of search, one record per kind. The search
// window fills them from its controls; the flags say which criteria are on.
// The shown texts are the texts of the window's choices, kept for the
// results reports; the search itself does not use them.

#include <QDate>
#include <QString>

namespace k4::exchange {

// Kind 0: plants.
struct TGetResultsSet_Anlagen {
    bool UseErlaubnisNr = false;
    bool UseOrt = false;
    bool UseOrtsteil = false;
    bool UseBundesland = false;
    bool UseVerband = false;
    bool UseVerfahren = false;
    bool UseWartungVon = false;
    bool UseWartungBis = false;
    bool UseCSB = false;
    bool UseBSB5 = false;
    bool UseEigenwartung = false;
    bool UseBewertung = false;
    QString ErlaubnisNrText;
    QString OrtText;
    QString OrtsteilText;
    int BundeslandID = 0;
    QString BundeslandText;
    int VerbandID = 0;
    QString VerbandText;
    int VerfahrenID = 0; // 99: "Abflusslose Sammelgrube"
    QString VerfahrenText;
    QDate WartungVon;
    QDate WartungBis;
    int CSBWert = 0;           // mg/l
    int BSB5Wert = 0;          // mg/l
    int EigenwartungIndex = 0; // 0 "Nein", 1 "Ja"
    QString EigenwartungText;
    int BewertungIndex = 0; // 0 without visible defects, 1 slight, 2 serious
    QString BewertungText;
};

// The process entry that stands for a cesspit without outflow.
inline constexpr int kVerfahrenSammelgrube = 99;

// Kind 1: plants without a maintenance on or after the planned date.
struct TGetResultsSet_Protokolle {
    QDate PlanTermin;
};

// Kind 2: faecal-sludge removals still to be ordered.
struct TGetResultsSet_Schlammabfuhr {
    bool UseSofort = false;
    bool UseQuartal = false;
    bool UseJahr = false;
    bool UseLetzte = false;
    int SofortIndex = 1; // 1: due now, 0: not yet due
    QString SofortText;
    int Quartal = 1;
    int Jahr = 2000;
    QDate LetzteVor;
};

// Kind 3: minimum sludge shares in percent.
struct TGetResultsSet_Schlammanteile {
    int MinKammer1 = 0;
    int MinKammer2 = 0;
    int MinKammer3 = 0;
    int MinKammer4 = 0;
    int MinGesamt = 0;
};

// Kind 4: removals by status and period, rows A and B.
struct TGetResultsSet_Schlammentsorgung {
    bool UseStatusA = false;
    bool UseStatusB = false;
    bool UsePeriodA = false;
    bool UsePeriodB = false;
    int StatusA = 0; // 0 to 4 the status value; 5 removal more than five years ago
    int StatusB = 0;
    QString StatusAText;
    QString StatusBText;
    QDate AVon;
    QDate ABis;
    QDate BVon;
    QDate BBis;
};

// The status that stands for "removal more than five years ago".
inline constexpr int kStatusFuenfJahre = 5;

// Kind 5: plants serviced by a maintenance firm.
struct TGetResultsSet_Wartungsfirmen {
    QString FirmaText; // Firma1, a blank, Firma2
};

} // namespace k4::exchange
