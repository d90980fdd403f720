/*
 * Holds records as rows of values in field order and moves one cursor over them. Fields are added
 * first, createDataSet then opens the table, and records follow; a row takes its width from the
 * fields known when it is appended. The cursor runs from 0 to the record count, and standing on
 * the count means end of table.
 */
#include "MemoryTable.h"

#include "ReportError.h"

namespace k4::report {

void MemoryTable::addField(const QString& name, int size) {
    m_fields.push_back({name, size});
}

void MemoryTable::createDataSet() {
    if (m_fields.empty())
        throw ReportError(QStringLiteral("Tabelle ohne Felder"));
    m_records.clear();
    m_current = 0;
    m_active = true;
}

void MemoryTable::appendRecord(const QVariantList& values) {
    if (!m_active)
        throw ReportError(QStringLiteral("Tabelle ist nicht geöffnet"));
    // Surplus values are dropped: with three fields, two values leave the third an empty string,
    // and a fourth value is ignored.
    QVariantList record(static_cast<qsizetype>(m_fields.size()), QVariant(QString()));
    for (qsizetype i = 0; i < values.size() && i < record.size(); ++i)
        record[i] = values[i];
    m_records.push_back(record);
    m_current = static_cast<int>(m_records.size()) - 1;
}

void MemoryTable::setValue(const QString& field, const QVariant& value) {
    const int index = fieldIndex(field);
    // A closed table counts zero records, so this check refuses it as well.
    if (eof())
        throw ReportError(QStringLiteral("Kein aktueller Datensatz"));
    m_records[m_current][index] = value;
}

void MemoryTable::close() {
    m_active = false;
    m_records.clear();
    m_current = 0;
}

void MemoryTable::clearFields() {
    close();
    m_fields.clear();
}

void MemoryTable::next() {
    // May step one past the last record, which ends a loop on eof: two records give 0, 1, 2, and
    // there it stays.
    if (m_current < recordCount())
        ++m_current;
}

void MemoryTable::prior() {
    if (m_current > 0)
        --m_current;
}

int MemoryTable::fieldIndex(const QString& name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    throw ReportError(QStringLiteral("Feld nicht gefunden: %1").arg(name));
}

QVariant MemoryTable::value(const QString& field) const {
    if (!m_active)
        throw ReportError(QStringLiteral("Tabelle ist nicht geöffnet"));
    const int index = fieldIndex(field);
    if (eof())
        return {};
    return m_records[m_current][index];
}

} // namespace k4::report
