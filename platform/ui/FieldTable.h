#pragma once

// The one builder of the windows' field tables: a table is written as a
// chain of rows, page by page, and each row takes the table and page given
// by the last on() unless it names its own. A row is a Field, or a window's
// own row type that holds its Field as its first member `data` and adds what
// that window needs besides (where it stands, how it resets).

#include "FieldBinder.h"

#include <QString>
#include <QStringList>

#include <type_traits>
#include <utility>
#include <vector>

namespace k4::ui {

template <typename Row = Field> class Fields {
public:
    Fields& on(const QString& table, const QString& page = {}) {
        m_table = table;
        m_page = page;
        return *this;
    }
    Fields& add(Row row) {
        Field& field = fieldOf(row);
        if (field.table.isEmpty())
            field.table = m_table;
        if (field.page.isEmpty())
            field.page = m_page;
        m_rows.push_back(std::move(row));
        return *this;
    }
    Fields& add(const std::vector<Row>& rows) {
        for (const Row& row : rows)
            add(row);
        return *this;
    }
    // Changes the row added last (a window's own settings of a named builder's row).
    template <typename Change> Fields& with(Change change) {
        change(m_rows.back());
        return *this;
    }

    // Named builders for kinds without a number to tell apart; fields with a
    // limit or places are written out with add({...}).
    Fields& flag(const char* column, const QString& control, const QString& caption) {
        return add(rowOf({.column = QString::fromLatin1(column),
                          .control = control,
                          .caption = caption,
                          .kind = FieldKind::Flag}));
    }
    Fields& memo(const char* column, const QString& control) {
        return add(rowOf({.column = QString::fromLatin1(column),
                          .control = control,
                          .caption = QStringLiteral("Anmerkungen"),
                          .kind = FieldKind::Memo}));
    }
    Fields& date(const char* column, const QString& control, const QString& caption) {
        return add(rowOf({.column = QString::fromLatin1(column),
                          .control = control,
                          .caption = caption,
                          .kind = FieldKind::Date}));
    }
    Fields& list(const char* column, const QString& control, const QString& caption,
                 const QStringList& entries) {
        return add(rowOf({.column = QString::fromLatin1(column),
                          .control = control,
                          .caption = caption,
                          .kind = FieldKind::List,
                          .entries = entries}));
    }
    Fields& mask(const char* column, const QString& control, const QString& caption, const QString& mask) {
        return add(rowOf({.column = QString::fromLatin1(column),
                          .control = control,
                          .caption = caption,
                          .kind = FieldKind::Mask,
                          .mask = mask}));
    }
    // One-line text with the usual input limit of 50.
    Fields& text(const char* column, const QString& control, const QString& caption) {
        return add(rowOf({.column = QString::fromLatin1(column),
                          .control = control,
                          .caption = caption,
                          .kind = FieldKind::Text,
                          .limit = 50}));
    }

    std::vector<Row> take() { return std::move(m_rows); }

private:
    static Field& fieldOf(Row& row) {
        if constexpr (std::is_same_v<Row, Field>)
            return row;
        else
            return row.data;
    }
    static Row rowOf(Field field) {
        if constexpr (std::is_same_v<Row, Field>)
            return field;
        else
            return Row{std::move(field)};
    }

    std::vector<Row> m_rows;
    QString m_table;
    QString m_page;
};

} // namespace k4::ui
