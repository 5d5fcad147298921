#pragma once
// Checks a downloaded installer package against its detached signature before the console starts
// it, in place of the code-signature check of the publisher that the other operating system
// offers. The publisher signs the package's bytes with its private key; the console holds the
// public key (DER SubjectPublicKeyInfo, base64 in one line) and accepts:
//   - an Ed25519 key: the 64-byte Ed25519 signature of the whole package;
//   - an RSA key: an RSASSA-PSS signature over SHA-256 (MGF1 SHA-256, salt of the digest's length).
// Any other key kind, an unreadable key, a missing or empty package or signature, or a signature
// that does not match is refused with a reason for the operator.
//
// Thread safety: pure functions; any thread.
#include <QByteArray>
#include <QString>

namespace platform {

// The publisher's key shipped with the console (the built-in default of the setting
// "update_public_key").
extern const char* const kDefaultUpdatePublicKey;

struct PackageCheck {
    bool ok = false;
    QString reason;   // empty when ok
};

// Verifies `packagePath` with the signature stored in `signaturePath` against `publicKeyBase64`.
PackageCheck VerifyPackageSignature(const QString& packagePath, const QString& signaturePath,
                                    const QByteArray& publicKeyBase64);

} // namespace platform
