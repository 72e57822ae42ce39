#pragma once

#include "data/db/sqlite.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace vildo::db {

// Every row of one statement, each made into a record by `make` (a function of the row map).
template <typename Record, typename Make>
QList<Record> selectRecords(Connection& db, const QString& sql, const QVariantList& params, Make make)
{
    Statement statement = db.prepare(sql);
    statement.bindAll(params);
    QList<Record> records;
    while (statement.step())
        records.append(make(statement.row()));
    return records;
}

// Every row as Record::fromMap makes it.
template <typename Record>
QList<Record> selectRecords(Connection& db, const QString& sql, const QVariantList& params = {})
{
    return selectRecords<Record>(db, sql, params,
                                 [](const QVariantMap& row) { return Record::fromMap(row); });
}

// The first row as a record, or absent when there is none.
template <typename Record>
std::optional<Record> selectRecord(Connection& db, const QString& sql, const QVariantList& params = {})
{
    Statement statement = db.prepare(sql);
    statement.bindAll(params);
    if (!statement.step())
        return std::nullopt;
    std::optional<Record> record = Record::fromMap(statement.row());
    statement.reset();
    return record;
}

} // namespace vildo::db
