#pragma once

#include <QString>

namespace vildo {

// PINs are stored as salted Argon2id digests; the stored text carries its own parameters,
// so they can be raised later without touching old rows.
namespace pin_digest {

QString digest(const QString& pin);
bool verify(const QString& pin, const QString& stored);
// A well-formed digest of our scheme (whatever PIN it hides).
bool isUsable(const QString& stored);
// A bare string of 4 to 6 digits: a PIN kept in the clear by an older database.
bool isPlain(const QString& stored);
// A digest of a random secret: well-formed, but no PIN a person can type matches it.
QString unusable();

} // namespace pin_digest
} // namespace vildo
