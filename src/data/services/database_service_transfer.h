#pragma once

// Storage layer: the shop's books moved from the file onto an empty PostgreSQL server database.

#include "data/db/server_address.h"

#include <QList>
#include <QString>

#include <functional>

namespace vildo {

// One table compared after the move: its rows and, column by column, its money (every "…_minor" column).
struct TransferTableCheck
{
    QString table;
    qint64 fileRows = 0;
    qint64 serverRows = 0;
    // The table's money columns added up, for the person to read; the columns are compared one by one.
    qint64 fileMoney = 0;
    qint64 serverMoney = 0;
    bool moneyMatches = true;

    bool matches() const { return fileRows == serverRows && moneyMatches; }
};

struct ServerTransferReport
{
    QList<TransferTableCheck> tables;

    bool matches() const;
    qint64 rows() const;
};

// done of total steps (each table is copied, then checked); table names the step's table.
using TransferProgress = std::function<void(int done, int total, const QString& table)>;

// Copies every table of the file at databasePath into the server database in one transaction: the schema,
// then the rows, parents first. The server database must hold no tables at all ("База на сервере не пуста —
// …"), and the file must be at this program's schema version. The file is only read, on a connection of its
// own that holds one snapshot from the copy through the check, so a till writing meanwhile changes neither.
// Afterwards every table's rows and money are read back on both sides and compared; a failure before the
// commit leaves the server database empty. Safe to call off the window's thread (it opens its own
// connections); progress is called on that thread.
ServerTransferReport transferToServer(const QString& databasePath, const db::ServerAddress& address,
                                      const TransferProgress& progress = {});

} // namespace vildo
