/*
 * Builds the exact byte string a release signs and checks an Ed25519 signature over it with
 * libsodium. The signer and this check must build the message the same way, byte for byte, or
 * every valid signature fails.
 */
#include "data/services/update_signature.h"

#include <sodium.h>

namespace vildo {

QByteArray updateSignedMessage(const QString& version, const QString& sha256, qint64 size)
{
    // The version is trimmed and the hash lower-cased, so spacing or letter case in the manifest
    // does not change the message: " 2.1.0 ", hash "AB…" and size 1024 give
    // "vildo-update-v1\n2.1.0\nab…\n1024\n".
    return QByteArrayLiteral("vildo-update-v1\n") + version.trimmed().toUtf8() + '\n' +
           sha256.toLower().toUtf8() + '\n' + QByteArray::number(size) + '\n';
}

bool verifyUpdateSignature(const QByteArray& message, const QString& signatureBase64,
                           const QByteArray& publicKey)
{
    const auto decoded = QByteArray::fromBase64Encoding(signatureBase64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Non-strict base64, a signature of the wrong length or a key of the wrong length is rejected
    // before libsodium is called.
    if (!decoded || decoded.decoded.size() != crypto_sign_BYTES ||
        publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    // sodium_init returns 1 when libsodium is already initialised, so only a negative result means
    // it cannot run.
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(decoded.decoded.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

} // namespace vildo
