// Signs an update manifest with the release's Ed25519 secret key, or makes a new key pair.
//   vildo-sign-update keygen SECRET_KEY_FILE      writes the secret key, prints the public key (hex)
//   vildo-sign-update sign SECRET_KEY_FILE MANIFEST   adds "signature" to the manifest
#include "data/services/update_signature.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <sodium.h>

#include <cstdio>

namespace {

// Release tool with two commands. keygen makes an Ed25519 key pair with libsodium, stores the
// secret key as hex in a new owner-only file and prints the public key. sign reads that key and
// checks the manifest's version and its Windows archive hash and size. It then signs the message
// updateSignedMessage builds from those three values and writes the base64 signature back into the
// manifest. main runs sodium_init before either command, and every error goes to stderr through
// fail, with exit code 1.
int fail(const QString& message)
{
    QTextStream(stderr) << message << '\n';
    return 1;
}

QByteArray readSecretKey(const QString& path, QString& problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot read the secret key file ") + path;
        return {};
    }
    // trimmed() drops the newline keygen writes; content that does not decode to
    // crypto_sign_SECRETKEYBYTES bytes is reported through problem, though the bytes are still
    // returned.
    const QByteArray key = QByteArray::fromHex(file.readAll().trimmed());
    if (key.size() != crypto_sign_SECRETKEYBYTES)
        problem = QStringLiteral("the secret key file does not hold a secret key");
    return key;
}

int keygen(const QString& path)
{
    // Checked first for a clear message; NewOnly on open also refuses a file that appears in
    // between.
    if (QFile::exists(path))
        return fail(QStringLiteral("refusing to overwrite ") + path);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(QStringLiteral("cannot write ") + path);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray(reinterpret_cast<const char*>(secretKey), sizeof secretKey).toHex() + '\n');
    // The secret is wiped from the stack once written; the public key is only printed.
    sodium_memzero(secretKey, sizeof secretKey);
    QTextStream(stdout) << QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toHex()
                        << '\n';
    return 0;
}

int sign(const QString& keyPath, const QString& manifestPath)
{
    QString problem;
    QByteArray secretKey = readSecretKey(keyPath, problem);
    if (!problem.isEmpty())
        return fail(problem);
    QFile file(manifestPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + manifestPath);
    // Invalid JSON gives an empty object, which then fails the field check below.
    QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    const QJsonObject windows = manifest.value("platforms").toObject().value("windows").toObject();
    const QString version = manifest.value("latestVersion").toString();
    // Lowercased before signing, so an uppercase hash in the manifest yields the same signed
    // message as a lowercase one.
    const QString sha256 = windows.value("sha256").toString().toLower();
    // A missing size becomes 0 and is refused below.
    const qint64 size = windows.value("size").toVariant().toLongLong();
    // A SHA-256 digest is 64 hex characters; only the length is checked here.
    if (version.isEmpty() || sha256.size() != 64 || size <= 0)
        return fail(QStringLiteral("the manifest needs latestVersion and platforms.windows.sha256 and size"));
    const QByteArray message = vildo::updateSignedMessage(version, sha256, size);
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<unsigned long long>(message.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    // The key is wiped as soon as the signature exists, before any more file work.
    sodium_memzero(secretKey.data(), static_cast<size_t>(secretKey.size()));
    // QJsonObject::insert replaces an existing signature, and all other manifest fields are kept.
    manifest.insert("signature",
                    QString::fromLatin1(
                        QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64()));
    // Reopened for writing only after signing succeeds, so a bad key or manifest leaves the file
    // unchanged.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write ") + manifestPath);
    file.write(QJsonDocument(manifest).toJson());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (sodium_init() < 0)
        return fail(QStringLiteral("libsodium failed to start"));
    const QStringList args = app.arguments();
    // Only these exact argument counts run a command; anything else prints the usage line.
    if (args.size() == 3 && args[1] == QLatin1String("keygen"))
        return keygen(args[2]);
    if (args.size() == 4 && args[1] == QLatin1String("sign"))
        return sign(args[2], args[3]);
    return fail(
        QStringLiteral("usage: vildo-sign-update keygen SECRET_KEY_FILE | sign SECRET_KEY_FILE MANIFEST"));
}
