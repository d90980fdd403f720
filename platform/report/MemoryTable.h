#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace k4::report {

// An in-memory table that a caller defines field by field, creates, and
// fills with records in the order they are to print.
class MemoryTable {
public:
    void addField(const QString& name, int size = 255);
    // Opens the table empty with the fields defined so far.
    void createDataSet();
    // Appends a record (values in field order; missing ones stay empty) and makes it current.
    void appendRecord(const QVariantList& values);
    // Sets a field of the current record.
    void setValue(const QString& field, const QVariant& value);

    bool isActive() const { return m_active; }
    void close();
    void clearFields();
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    int recordCount() const { return m_active ? static_cast<int>(m_records.size()) : 0; }

    void first() { m_current = 0; }
    void next();
    void prior();
    bool eof() const { return m_current >= recordCount(); }
    int recNo() const { return m_current; }
    // The current record's value of a field (name ignoring case); throws
    // ReportError for an unknown field or a closed table.
    QVariant value(const QString& field) const;

private:
    int fieldIndex(const QString& name) const;

    struct FieldDef {
        QString name;
        int size;
    };
    std::vector<FieldDef> m_fields;
    std::vector<QVariantList> m_records;
    bool m_active = false;
    int m_current = 0;
};

} // namespace k4::report
