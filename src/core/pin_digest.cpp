/*
 * Wraps libsodium's Argon2id password strings for PINs. ensureSodium initialises the library once
 * per process, and the functions that call into libsodium run it first. verify hands libsodium
 * only text that isUsable accepts.
 */
#include "core/pin_digest.h"

#include <QRegularExpression>

#include <sodium.h>

#include <stdexcept>

namespace vildo::pin_digest {

namespace {

// 1 MiB and two passes: a check takes a couple of milliseconds, so a login over a few dozen
// employees stays quick while a stolen file still costs real work per guess.
constexpr unsigned long long opsLimit = 2;
constexpr size_t memLimit = 1024 * 1024;

void ensureSodium()
{
    // Held in a static, so initialisation runs once; a failure throws again on every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString digest(const QString& pin)
{
    ensureSodium();
    const QByteArray bytes = pin.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), size_t(bytes.size()), opsLimit, memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a PIN");
    // The output buffer is NUL-terminated, so it is read up to the terminator.
    return QString::fromLatin1(out);
}

bool verify(const QString& pin, const QString& stored)
{
    if (!isUsable(stored))
        return false;
    const QByteArray bytes = pin.toUtf8();
    return crypto_pwhash_str_verify(stored.toLatin1().constData(), bytes.constData(), size_t(bytes.size())) == 0;
}

bool isUsable(const QString& stored)
{
    ensureSodium();
    // STRBYTES counts the terminating NUL, so a usable text is shorter than it.
    if (!stored.startsWith(QLatin1String("$argon2id$")) || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    // -1 means libsodium cannot read the string; a digest made with other limits still counts as
    // usable.
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), opsLimit, memLimit) != -1;
}

bool isPlain(const QString& stored)
{
    static const QRegularExpression plain(QStringLiteral("^[0-9]{4,6}$"));
    return plain.match(stored).hasMatch();
}

QString unusable()
{
    ensureSodium();
    unsigned char secret[32];
    randombytes_buf(secret, sizeof secret);
    // 32 random bytes become 64 hex characters, which a 4-to-6-digit PIN never equals.
    return digest(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(secret), sizeof secret).toHex()));
}

} // namespace vildo::pin_digest
