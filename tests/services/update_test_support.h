#pragma once

// Keys, manifests and archives for the update tests.

#include "data/services/update_service.h"
#include "data/services/update_signature.h"
#include "fixtures/local_http_server.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <sodium.h>
#include <zip.h>

#include <sys/stat.h>

#include <stdexcept>

namespace vildo::test {

struct SigningKey
{
    QByteArray publicKey{};
    QByteArray secretKey{};

    SigningKey()
    {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium failed to start");
        publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }

    QString sign(const QByteArray& message) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return QString::fromLatin1(signature.toBase64());
    }
};

inline QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A ZIP archive in memory holding the given entries (name → content; a name ending in "/" is a folder).
// Names in links are stored as symbolic links whose target is their content.
inline QByteArray zipBytes(const QList<QPair<QString, QByteArray>>& entries, const QStringList& links = {})
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(source);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    QList<QByteArray> kept; // libzip reads the buffers when the archive closes
    for (const auto& [name, content] : entries) {
        if (name.endsWith(u'/')) {
            zip_dir_add(archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        kept.append(content);
        zip_source_t* file = zip_source_buffer(archive, kept.last().constData(),
                                               static_cast<zip_uint64_t>(kept.last().size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, name.toUtf8().constData(), file, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (links.contains(name))
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             (S_IFLNK | 0777u) << 16);
    }
    zip_close(archive);
    QByteArray bytes;
    zip_source_open(source);
    zip_source_seek(source, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(source);
    zip_source_seek(source, 0, SEEK_SET);
    bytes.resize(size);
    zip_source_read(source, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(source);
    zip_source_free(source);
    return bytes;
}

// The same archive with every entry claiming to unpack to `size` bytes, in the local headers and the
// central directory alike, so the archive still opens as consistent: how a zip bomb hides its size.
inline QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        throw std::runtime_error("not a zip archive");
    qsizetype entry = u32(end + 16);
    for (int i = 0; i < u16(end + 10); ++i) {
        qToLittleEndian<quint32>(size, zip.data() + entry + 24);
        qToLittleEndian<quint32>(size, zip.data() + u32(entry + 42) + 22);
        entry += 46 + u16(entry + 28) + u16(entry + 30) + u16(entry + 32);
    }
    return zip;
}

// Bytes that do not compress, the same on every run.
inline QByteArray noiseBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

struct ManifestPlan
{
    QString version = QStringLiteral("2.2.0");
    QString url{};
    QString sha256{};
    qint64 size = 0;
    bool enabled = true;
    bool sign = true;
    // Signs these values instead of the published ones (a tampered manifest).
    std::optional<qint64> signedSize{};
};

inline QByteArray manifestBytes(const ManifestPlan& plan, const SigningKey& key)
{
    QJsonObject windows{{"enabled", plan.enabled},
                        {"url", plan.url},
                        {"sha256", plan.sha256},
                        {"size", static_cast<double>(plan.size)}};
    QJsonObject manifest{{"latestVersion", plan.version},
                         {"platforms", QJsonObject{{"windows", windows}}},
                         {"releaseNotes", "Исправления"}};
    if (plan.sign)
        manifest.insert("signature", key.sign(updateSignedMessage(plan.version, plan.sha256.toLower(),
                                                                  plan.signedSize.value_or(plan.size))));
    return QJsonDocument(manifest).toJson();
}

// The computer as the update service sees it; nothing is started for real.
class FakeUpdatePlatform : public UpdatePlatform
{
public:
    QString temp;
    QString executable;
    QString system = QStringLiteral("/fake/System32");
    bool startSucceeds = true;
    QList<QPair<QString, QStringList>> started;
    int quits = 0;

    QString tempFolder() const override { return temp; }
    QString executablePath() const override { return executable; }
    qint64 processId() const override { return 4242; }
    QString systemFolder() const override { return system; }
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started.append({program, arguments});
        return startSucceeds;
    }
    void quit() override { ++quits; }
};

} // namespace vildo::test
