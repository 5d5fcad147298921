/*
 * Turns a secret into prefixed text and back, with a key loaded from the key file for each call
 * and wiped after the cipher has run. Protect loads or creates the key, encrypts under a new nonce
 * and encodes nonce, ciphertext and tag as one block. Unprotect passes unprefixed text through,
 * and otherwise decodes, splits the block at the same offsets and releases the text only once the
 * tag has matched. The prefix is authenticated too, so both directions must feed it to the cipher
 * identically.
 */
#include "platform/ZvDataProtection.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Creates every missing folder of `folder` with mode 0700.
bool MakeFolders(const std::string& folder)
{
    // An empty name is the parent of a relative path, so there is nothing to make.
    if (folder.empty())
        return true;
    struct stat st;
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t cut = folder.find_last_of('/');
    // Parents come first, by recursion; a cut at 0 means the parent is the root, which needs no
    // making.
    if (cut != std::string::npos && cut > 0 && !MakeFolders(folder.substr(0, cut)))
        return false;
    // EEXIST means another process made the folder since the stat above, which serves as well.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReadAll(const std::string& path, std::string& data)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[64];
    data.clear();
    ssize_t n;
    // Stops an oversized file from being read on: past 4096 bytes the loop ends with n above zero,
    // which the return below reports as failure.
    while ((n = read(fd, buffer, sizeof buffer)) > 0 && data.size() < 4096)
        data.append(buffer, size_t(n));
    close(fd);
    return n == 0;
}

// Writes a fresh key into a private temporary file and links it into place, so a
// reader never sees a half-written key and a racing creator's key wins whole.
bool CreateKeyFile(const std::string& path)
{
    const size_t cut = path.find_last_of('/');
    if (cut != std::string::npos && !MakeFolders(path.substr(0, cut)))
        return false;
    unsigned char key[kKeyBytes];
    if (RAND_bytes(key, int(sizeof key)) != 1)
        return false;
    std::string temp = path + ".XXXXXX";
    // mkostemp overwrites the X's in place, so it needs a writable, zero-terminated copy.
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);   // mode 0600
    if (fd < 0)
        return false;
    // A short write counts as failure, and the data is synced before the file gets its final name.
    const bool written = write(fd, key, sizeof key) == ssize_t(sizeof key) && fsync(fd) == 0;
    close(fd);
    OPENSSL_cleanse(key, sizeof key);
    // Unlike rename, link refuses to replace an existing file. EEXIST therefore means another
    // creator's key stands, and the caller reads that one.
    const bool linked = written && (link(name.data(), path.c_str()) == 0 || errno == EEXIST);
    unlink(name.data());
    return linked;
}

std::string Base64(const unsigned char* data, size_t size)
{
    // Four characters for each started group of three bytes: 33 bytes give 44. EVP_EncodeBlock
    // also writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((size + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), data, int(size));
    out.resize(size_t(n < 0 ? 0 : n));
    return out;
}

bool FromBase64(const std::string& text, std::vector<unsigned char>& out)
{
    if (text.empty() || text.size() % 4 != 0)
        return false;
    out.assign(3 * text.size() / 4, 0);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts the padding as zero bytes: take them off again.
    size_t size = size_t(n);
    // Forty characters ending in "==" decode to 30 bytes, of which 28 are real: a nonce and a tag
    // around an empty text.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i)
        --size;
    out.resize(size);
    return true;
}

} // namespace

ZvDataProtection::ZvDataProtection(std::string keyFile) : m_keyFile(std::move(keyFile)) {}

bool ZvDataProtection::IsProtected(const std::string& stored)
{
    return stored.compare(0, strlen(kPrefix), kPrefix) == 0;
}

bool ZvDataProtection::LoadKey(std::string& key, bool create) const
{
    if (m_keyFile.empty())
        return false;
    if (!ReadAll(m_keyFile, key)) {
        // Only a missing file leads to a new key; one that exists but cannot be opened is left
        // alone. The second read fetches the key that won, which may be another creator's.
        if (!create || errno != ENOENT || !CreateKeyFile(m_keyFile) || !ReadAll(m_keyFile, key))
            return false;
    }
    return key.size() == kKeyBytes;
}

bool ZvDataProtection::Protect(const std::string& plain, std::string& stored) const
{
    std::string key;
    if (!LoadKey(key, true))
        return false;
    // Nonce, ciphertext and tag share one buffer: a 5-byte text takes 12 + 5 + 16 = 33 bytes.
    std::vector<unsigned char> out(kNonceBytes + plain.size() + kTagBytes);
    unsigned char* nonce = out.data();
    unsigned char* cipher = nonce + kNonceBytes;
    // GCM loses its protection if a nonce repeats under one key, so each call draws a new one.
    if (RAND_bytes(nonce, int(kNonceBytes)) != 1)
        return false;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0;
    // The nonce length is set before key and nonce are given. The update with a null output
    // encrypts nothing: it adds the prefix to what the tag covers.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceBytes), nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(kPrefix), int(strlen(kPrefix))) == 1 &&
        EVP_EncryptUpdate(ctx.get(), cipher, &n, reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), cipher + n, &n) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagBytes), cipher + plain.size()) == 1;
    OPENSSL_cleanse(&key[0], key.size());
    if (!ok)
        return false;
    stored = kPrefix + Base64(out.data(), out.size());
    return true;
}

bool ZvDataProtection::Unprotect(const std::string& stored, std::string& plain) const
{
    // Cleared before stored is read, so the two arguments must be different strings.
    plain.clear();
    if (!IsProtected(stored)) {
        plain = stored;   // legacy clear text
        return true;
    }
    std::vector<unsigned char> in;
    std::string key;
    // The length check keeps the subtraction below from wrapping. No key is created here, since a
    // new one could not open an existing value.
    if (!FromBase64(stored.substr(strlen(kPrefix)), in) || in.size() < kNonceBytes + kTagBytes ||
        !LoadKey(key, false))
        return false;
    const size_t size = in.size() - kNonceBytes - kTagBytes;
    std::string out(size, '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0;
    unsigned char* tag = in.data() + kNonceBytes + size;
    unsigned char* target = reinterpret_cast<unsigned char*>(&out[0]);
    unsigned char scratch[16];
    // The tag must be set before the final call, which compares it; until that succeeds the
    // decrypted bytes are unverified. An empty text uses scratch as its output.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceBytes), nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()), in.data()) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(kPrefix), int(strlen(kPrefix))) == 1 &&
        EVP_DecryptUpdate(ctx.get(), size ? target : scratch, &n, in.data() + kNonceBytes, int(size)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagBytes), tag) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), scratch, &n) == 1;
    OPENSSL_cleanse(&key[0], key.size());
    if (!ok) {
        // Unverified text is wiped, and plain stays empty.
        OPENSSL_cleanse(&out[0], out.size());
        return false;
    }
    plain.swap(out);
    return true;
}

} // namespace platform
