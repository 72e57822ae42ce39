#pragma once
// Domain layer: which audit rows a viewer asks for, one page at a time.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vildo {

// A filter over audit_log read newest first in pages: the next page starts below the lowest id of the
// one before, so paging through years of rows never counts or skips rows it has read.
struct AuditQuery
{
    QString action = {};                   // empty: every action
    std::optional<qint64> employeeId = {}; // absent: everybody
    QDate from = {};                       // first local day; invalid: from the beginning
    QDate to = {};                         // last local day, inclusive; invalid: up to now
    std::optional<qint64> beforeId = {};   // absent: the newest page
    int limit = 100;
};

// The newest row of restore_log: which backup is live since when.
struct RestoreRecord
{
    QDateTime at;
    QString source;
    int sourceVersion = 0;
    QString safetyCopy;
};

} // namespace vildo
