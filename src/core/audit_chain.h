#pragma once
// Core layer: the hash chain over the audit log. Each row's hash covers its own fields, the previous row's
// id and that row's hash, so a row changed, removed or slipped in with a SQLite tool breaks the chain at a
// place the check can name. The hash is plain SHA-256: it shows a quiet edit, not one by somebody who
// recomputes every later hash.

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace vildo::audit_chain {

// The hashed columns of audit_log, in this order.
inline constexpr const char* hashedColumns =
    "id, at, employee_id, employee_name, action, entity, entity_id, old_value, new_value, reason, "
    "document_id, device";
inline constexpr int fieldCount = 12;
inline constexpr int idField = 0;
inline constexpr int atField = 1;
inline constexpr int actionField = 4;

// A column's text as the engine gives it; absent for NULL, which hashes apart from an empty text.
using Field = std::optional<std::string_view>;
using Fields = std::array<Field, fieldCount>;

// 64 lowercase hex digits. The first row has no previous one: id 0 and an empty hash.
QByteArray hash(const Fields& fields, qint64 previousId, std::string_view previousHash);

// Where the chain breaks first.
struct Break
{
    enum class Kind
    {
        changed,      // the row's fields or hash differ from what the program wrote
        inserted,     // the row carries no hash: the program did not write it
        removed,      // rows between the last good one and this one are gone
        removedAtEnd, // the newest rows are gone: the table's counter names more than it holds
    };
    Kind kind = Kind::changed;
    qint64 rowId = 0;      // the row named; for removedAtEnd the last id the program gave out
    qint64 previousId = 0; // the last row that checked out (0: none)
    QString at;            // the named row's stored time and action, when it is there
    QString action;
};

// Fed the rows in id order, stops at the first break.
class Walker
{
public:
    // False once the chain is broken; later rows are not looked at.
    bool add(const Fields& fields, std::optional<std::string_view> storedHash);
    // lastIssuedId: the highest id the table ever gave out (sqlite_sequence).
    std::optional<Break> finish(qint64 lastIssuedId);
    qint64 checked() const { return m_checked; }

private:
    std::optional<Break> m_break;
    qint64 m_previousId = 0;
    QByteArray m_previousHash;
    qint64 m_checked = 0;
};

} // namespace vildo::audit_chain
