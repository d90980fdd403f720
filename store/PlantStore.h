#pragma once

// Reading and writing one plant: the plant row and its part tables. The plant
// window moves values between its controls and a PlantRecord; this store moves
// them between the record and the database. It never touches a widget.

#include "RowValues.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>
#include <stdexcept>

namespace k4::db {
class Transaction;
}

namespace k4::store {

// The part tables of a plant that the plant window shows and writes.
enum class PlantPart {
    Plant,      // tblanl
    Permit,     // tblanl_erlaubnis
    Shafts,     // tblanl_ps, 3 rows
    Buffer,     // tblanl_pufbehaelter
    Treatments, // tblanl_weitgb, 3 rows
    Stages,     // tblanl_bio, 4 rows
    Sampling,   // tblanl_prbschacht
    Discharge,  // tblanl_einleitung
    Intern,     // tblanl_intern
    Owner,      // tblanl_eigentuemer
};

// What the store knows of a part table.
struct PlantTable {
    PlantPart part;
    QString name;
    QString key;    // the column a save addresses a row by
    QString number; // numbering column of tables with several rows; empty otherwise
    int rows = 1;
    // The maintenance table into which a save copies each row's "Vorhanden"
    // (all maintenances of the plant, same number); empty for none.
    QString maintenanceCopy;
    // The statements of a save, in order: the columns each one sets.
    std::vector<QStringList> writeGroups;
};

// The tables in the order in which a save writes them.
const std::vector<PlantTable>& plantTables();
const PlantTable& plantTable(PlantPart part);

struct PlantRecord {
    int anlId = 0;
    int kundenId = -1;
    // Rows by part; a numbered table's row n is at index n - 1. A row that the
    // database lacks stays empty (no key); the save creates it.
    std::map<PlantPart, std::vector<RowValues>> parts;
    // The lock holder recorded in the customer row ("IPAdresse"); empty without a customer row.
    QString lockHolder;
    // The operator recorded with the plant's latest maintenance; none without maintenances.
    std::optional<RowValues> latestOperator;

    RowValues& row(PlantPart part, int number = 1);
    const RowValues& row(PlantPart part, int number = 1) const;
    QVariant value(PlantPart part, const QString& column, int number = 1) const;
    void set(PlantPart part, const QString& column, const QVariant& value, int number = 1);
};

// A plant whose row is gone (deleted at another workstation) when it is saved.
class PlantGoneError : public std::runtime_error {
public:
    PlantGoneError();
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A plant that cannot be loaded: its plant row is missing.
class PlantLoadError : public std::runtime_error {
public:
    explicit PlantLoadError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

class PlantStore {
public:
    // Reads the plant with every part row, the lock holder and the latest
    // maintenance's operator. A missing part row loads empty. Throws
    // PlantLoadError when the plant is missing, DbError on database failures.
    static PlantRecord load(k4::db::Transaction& transaction, int anlId);
    // Writes every column the plant window edits, statement by statement in the
    // order of plantTables(), and copies the stages' presence into the plant's
    // maintenances. A part row the plant lacks is created with the plant's AnlID
    // (and its number). Throws PlantGoneError when the plant row is gone. The
    // caller commits or rolls back the transaction as a whole.
    static void save(k4::db::Transaction& transaction, const PlantRecord& record);
};

} // namespace k4::store
