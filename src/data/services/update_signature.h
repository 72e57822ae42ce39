#pragma once
// Output services layer: the signed statement of an update (also built into the signing tool in tools/).

#include <QByteArray>
#include <QString>

namespace vildo {

// What a release signs: the version, the archive's SHA-256 (lower-case hex) and its size, one per line.
QByteArray updateSignedMessage(const QString& version, const QString& sha256, qint64 size);

// Whether signatureBase64 is an Ed25519 signature of message by publicKey (32 raw bytes).
bool verifyUpdateSignature(const QByteArray& message, const QString& signatureBase64,
                           const QByteArray& publicKey);

} // namespace vildo
