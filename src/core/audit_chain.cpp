/*
 * Computes the SHA-256 chain over audit rows and walks the stored rows to find the first break.
 * hash() feeds addPart a version tag, every field, the previous id as decimal text and the
 * previous hash, then returns lowercase hex. Walker carries the last good id and hash from one
 * add() to the next, so rows must come in id order, and finish() compares the last good id with
 * the highest id ever issued.
 */
#include "core/audit_chain.h"

#include <sodium.h>

#include <stdexcept>

namespace vildo::audit_chain {

namespace {

void addPart(crypto_hash_sha256_state& state, std::optional<std::string_view> part)
{
    // Tag and length first, so no two lists of fields feed the same bytes.
    unsigned char head[5] = {part ? (unsigned char)1 : (unsigned char)0, 0, 0, 0, 0};
    // The length goes into four bytes, lowest first: a 300-byte field gives the head 1, 44, 1, 0,
    // 0.
    const quint32 size = part ? quint32(part->size()) : 0;
    for (int i = 0; i < 4; ++i)
        head[1 + i] = (unsigned char)(size >> (8 * i));
    crypto_hash_sha256_update(&state, head, sizeof head);
    if (part && !part->empty())
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(part->data()), part->size());
}

QString fieldText(const Field& field)
{
    return field ? QString::fromUtf8(field->data(), qsizetype(field->size())) : QString();
}

} // namespace

QByteArray hash(const Fields& fields, qint64 previousId, std::string_view previousHash)
{
    // Initialised once per process on the first call; if that fails, every later call throws as
    // well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    addPart(state, std::string_view("vildo-audit-1"));
    for (const Field& field : fields)
        addPart(state, field);
    const QByteArray previous = QByteArray::number(previousId);
    addPart(state, std::string_view(previous.constData(), size_t(previous.size())));
    addPart(state, previousHash);
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, out);
    return QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex();
}

bool Walker::add(const Fields& fields, std::optional<std::string_view> storedHash)
{
    if (m_break)
        return false;
    // A NULL id, or text that is not a number, reads as 0.
    const qint64 id =
        fields[idField] ? QByteArray(fields[idField]->data(), qsizetype(fields[idField]->size())).toLongLong()
                        : 0;
    const auto broken = [&](Break::Kind kind) {
        m_break = Break{kind, id, m_previousId, fieldText(fields[atField]), fieldText(fields[actionField])};
        return false;
    };
    if (!storedHash || storedHash->empty())
        return broken(Break::Kind::inserted);
    const QByteArray expected = hash(
        fields, m_previousId, std::string_view(m_previousHash.constData(), size_t(m_previousHash.size())));
    // If the last good id is 7, a failing row 10 is reported as removed, while a failing row 8 is
    // reported as changed.
    if (std::string_view(expected.constData(), size_t(expected.size())) != *storedHash)
        // The program gives out ids one after another: a gap before a row that does not check out is rows
        // taken away, not the row changed.
        return broken(id != m_previousId + 1 ? Break::Kind::removed : Break::Kind::changed);
    // Only a row that checks out moves the chain forward, so the next row is hashed against it.
    m_previousId = id;
    m_previousHash = expected;
    ++m_checked;
    return true;
}

std::optional<Break> Walker::finish(qint64 lastIssuedId)
{
    // With no rows checked, the last good id is 0, so any issued id above 0 reports the newest
    // rows as gone.
    if (!m_break && lastIssuedId > m_previousId)
        m_break = Break{Break::Kind::removedAtEnd, lastIssuedId, m_previousId, {}, {}};
    return m_break;
}

} // namespace vildo::audit_chain
