/*
 * Creates the tax tables and seeds the dated tax parameters. tax_profile holds one row at most,
 * forced by CHECK(id = 1) and created right after the table. tax_configs keeps each parameter by
 * code with the day it applies from, and is filled from the parameters array only for codes it
 * does not yet hold. patents and tax_payments are created empty. Each statement can run again over
 * a database that already has its tables and rows without adding duplicates.
 */
#include "data/db/migrations/m011_tax_module.h"

#include "data/db/sqlite.h"

namespace vildo::db {

namespace {

// One seed row for tax_configs. Each field goes to the column of the same meaning; checksum is
// built at insert time and checked_at takes its column default.
struct TaxParameter
{
    QString code;
    QString value;
    // A calendar day as yyyy-MM-dd text, the form valid_from is stored in.
    QString validFrom;
    QString source;
    QString note;
};

} // namespace

QString M011TaxModule::name() const
{
    return QStringLiteral("tax_module_foundation");
}

QString M011TaxModule::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m011:tax_profile+tax_configs+patents+contributions"));
}

void M011TaxModule::up(Connection& db) const
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tax_profile ("
                              "id INTEGER PRIMARY KEY CHECK(id = 1), "
                              "business_form TEXT NOT NULL DEFAULT 'ip', "
                              "tax_regime TEXT NOT NULL DEFAULT 'none', "
                              "has_employees INTEGER NOT NULL DEFAULT 0 CHECK(has_employees IN (0,1)), "
                              "region_code TEXT NOT NULL DEFAULT '', "
                              "configured_at TEXT, "
                              "updated_at TEXT)"));
    // Makes sure the single profile row exists with all defaults. If that row is already there, OR
    // IGNORE leaves its values untouched.
    db.execute(QStringLiteral("INSERT OR IGNORE INTO tax_profile (id) VALUES (1)"));

    // One row per parameter value and starting day. valid_to may be NULL, and checked_at records
    // when the row was written unless a value is given.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tax_configs ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "code TEXT NOT NULL, "
                              "value TEXT NOT NULL, "
                              "valid_from TEXT NOT NULL, "
                              "valid_to TEXT, "
                              "source TEXT NOT NULL DEFAULT '', "
                              "checked_at TEXT NOT NULL DEFAULT (datetime('now')), "
                              "checksum TEXT NOT NULL DEFAULT '', "
                              "note TEXT NOT NULL DEFAULT '')"));
    // Lets a lookup by code walk that code's rows in valid_from order.
    db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_tax_configs_code ON tax_configs(code, valid_from)"));

    const TaxParameter parameters[] = {
        {QStringLiteral("usn_income_rate"), QStringLiteral("6"), QStringLiteral("2026-01-01"),
         QStringLiteral("НК РФ, ст. 346.20 п. 1"),
         QStringLiteral("Базовая ставка УСН «Доходы». Регион может снизить до 1 % — уточните ставку своего "
                        "региона у бухгалтера.")},
        {QStringLiteral("usn_expense_rate"), QStringLiteral("15"), QStringLiteral("2026-01-01"),
         QStringLiteral("НК РФ, ст. 346.20 п. 2"),
         QStringLiteral("Базовая ставка УСН «Доходы минус расходы». Регион может снизить до 5 %.")},
        {QStringLiteral("usn_min_tax_rate"), QStringLiteral("1"), QStringLiteral("2026-01-01"),
         QStringLiteral("НК РФ, ст. 346.18 п. 6"),
         QStringLiteral("Минимальный налог от доходов при УСН «Доходы минус расходы».")},
        {QStringLiteral("psn_income_limit"), QStringLiteral("6000000000"), QStringLiteral("2026-01-01"),
         QStringLiteral("НК РФ, ст. 346.45 п. 6"),
         QStringLiteral("Лимит доходов по всем патентам, в копейках (60 млн ₽). "
                        "При превышении право на патент теряется с начала периода.")},
        {QStringLiteral("usn_employee_reduction_limit"), QStringLiteral("50"), QStringLiteral("2026-01-01"),
         QStringLiteral("НК РФ, ст. 346.21 п. 3.1"),
         QStringLiteral("С работниками налог УСН «Доходы» уменьшается на взносы не более чем наполовину; "
                        "ИП без работников — без ограничения.")},
    };
    // A parameter the shop already has, whatever its value, is left as it stands.
    for (const TaxParameter& parameter : parameters) {
        // Any existing row for the code counts, whatever its start day. So the seed never adds a
        // second dated row next to one the shop already keeps, and a rerun inserts nothing.
        if (db.scalar(QStringLiteral("SELECT 1 FROM tax_configs WHERE code = ? LIMIT 1"), {parameter.code})
                .isValid())
            continue;
        // The checksum covers code, value and start day joined as code=value@validFrom. For the
        // first parameter the text passed is usn_income_rate=6@ followed by its start day.
        const QString checksum = fingerprintOf(parameter.code + QLatin1Char('=') + parameter.value +
                                               QLatin1Char('@') + parameter.validFrom);
        // valid_to is left NULL and checked_at takes its default.
        db.run(QStringLiteral("INSERT INTO tax_configs (code, value, valid_from, source, checksum, note) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {parameter.code, parameter.value, parameter.validFrom, parameter.source, checksum,
                parameter.note});
    }

    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS patents ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "name TEXT NOT NULL, "
                              "number TEXT NOT NULL DEFAULT '', "
                              "valid_from TEXT NOT NULL, "
                              "valid_to TEXT NOT NULL, "
                              "cost_minor INTEGER NOT NULL DEFAULT 0, "
                              "archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0,1)))"));
    // Amounts are kept in minor units and must be above zero. amount is a virtual generated column
    // computed on read, so amount_minor 12345 reads as 123.45.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tax_payments ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "kind TEXT NOT NULL DEFAULT 'contribution', "
                              "amount_minor INTEGER NOT NULL CHECK(amount_minor > 0), "
                              "paid_at TEXT NOT NULL, "
                              "note TEXT NOT NULL DEFAULT '', "
                              "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
                              "amount REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL)"));
}

} // namespace vildo::db
