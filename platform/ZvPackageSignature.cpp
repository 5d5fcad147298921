/*
 * Decides whether an installer package matches its detached signature. VerifyPackageSignature()
 * decodes the key, opens both files and lets the key's type choose the Ed25519 or the RSA-PSS
 * routine. Those routines return only true or false, so a mismatch and a failure inside OpenSSL
 * give the operator the same reason.
 */
#include "platform/ZvPackageSignature.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace platform {

// A placeholder of the publisher's key: the release build replaces it, and a site can name its
// own key in "update_public_key". Packages not signed with the key in force are never started.
const char* const kDefaultUpdatePublicKey = "MCowBQYDK2VwAyEAk7k0fteCIa7kt5KTiduPuQq0E4B3cOlmW7mt8SK1LuI=";

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using DigestPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Signatures are small; anything larger is not one of ours.
constexpr qint64 kMaxSignatureBytes = 16 * 1024;
// Bounds the memory used per read: a package of 2.5 MiB is hashed in three chunks.
constexpr qint64 kChunkBytes = 1 << 20;

PackageCheck Refused(const QString& reason)
{
    return PackageCheck{false, reason};
}

// Returns a null pointer when the text is not valid base64 or the bytes are not a public key.
// Trimming matters because decoding is strict and would reject a trailing newline.
KeyPtr ReadKey(const QByteArray& base64)
{
    const QByteArray der = QByteArray::fromBase64(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // d2i_PUBKEY advances the pointer it is given, so it gets this separate one.
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    return KeyPtr(der.isEmpty() ? nullptr : d2i_PUBKEY(nullptr, &p, long(der.size())), &EVP_PKEY_free);
}

// Ed25519 signs the message in one piece: the package is mapped, not copied.
bool VerifyEd25519(EVP_PKEY* key, QFile& package, const QByteArray& signature)
{
    DigestPtr ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Mapping needs a package that is open and not empty, which the caller has checked.
    uchar* data = package.map(0, package.size());
    // No digest is named because Ed25519 does its own hashing and OpenSSL refuses one here.
    if (!ctx || !data || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1)
        return false;
    const int r = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                   size_t(signature.size()), data, size_t(package.size()));
    package.unmap(data);
    // Failures can be 0 or negative, so only exactly 1 counts as a match.
    return r == 1;
}

bool VerifyRsaPss(EVP_PKEY* key, QFile& package, const QByteArray& signature)
{
    DigestPtr ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Set by the init call and owned by ctx, so it is not freed here. The padding settings have to
    // be in place before the final check.
    EVP_PKEY_CTX* pctx = nullptr;
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), &pctx, EVP_sha256(), nullptr, key) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, RSA_PSS_SALTLEN_DIGEST) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(pctx, EVP_sha256()) <= 0)
        return false;
    while (!package.atEnd()) {
        const QByteArray chunk = package.read(kChunkBytes);
        // An empty chunk before the end means the read failed; refusing here also keeps the loop
        // from spinning.
        if (chunk.isEmpty() || EVP_DigestVerifyUpdate(ctx.get(), chunk.constData(), size_t(chunk.size())) != 1)
            return false;
    }
    return EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                 size_t(signature.size())) == 1;
}

} // namespace

PackageCheck VerifyPackageSignature(const QString& packagePath, const QString& signaturePath,
                                    const QByteArray& publicKeyBase64)
{
    KeyPtr key = ReadKey(publicKeyBase64);
    if (!key)
        return Refused(QStringLiteral("升级公钥无法读取"));
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly) || package.size() == 0)
        return Refused(QStringLiteral("安装包不存在或为空"));
    QFile signatureFile(signaturePath);
    // The size is checked before readAll() so that an oversized file is not loaded into memory.
    if (!signatureFile.open(QIODevice::ReadOnly) || signatureFile.size() == 0 ||
        signatureFile.size() > kMaxSignatureBytes)
        return Refused(QStringLiteral("安装包没有签名"));
    const QByteArray signature = signatureFile.readAll();
    bool verified = false;
    // The algorithm follows from the configured key, not from anything in the signature file.
    switch (EVP_PKEY_base_id(key.get())) {
    case EVP_PKEY_ED25519: verified = VerifyEd25519(key.get(), package, signature); break;
    case EVP_PKEY_RSA:
    case EVP_PKEY_RSA_PSS: verified = VerifyRsaPss(key.get(), package, signature); break;
    default: return Refused(QStringLiteral("升级公钥的类型不受支持"));
    }
    return verified ? PackageCheck{true, QString()} : Refused(QStringLiteral("安装包签名校验失败"));
}

} // namespace platform
