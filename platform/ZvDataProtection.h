#pragma once
// Protection of stored secrets, in place of the per-user data protection of the
// operating system the program was written for: AES-256-GCM (OpenSSL) under a
// random 256-bit key of the user, kept in a file only that user may read (0600,
// in a 0700 folder). The key file is made on the first Protect.
//
// A protected value is text: the prefix "zvprot1:" and the Base64 form of the
// 12-byte nonce, the ciphertext and the 16-byte tag. A value without the prefix
// is legacy clear text and reads as itself. A prefixed value that does not
// decrypt (another user's or machine's key, a damaged or edited value, a missing
// key file) reads as nothing: the caller then has no secret, never a garbled one.
//
// Thread safety: no shared state beyond the key file; any thread, several at
// once (two first users racing to make the key file end up with the same key).
#include <string>

namespace platform {

class ZvDataProtection {
public:
    static constexpr const char* kPrefix = "zvprot1:";

    explicit ZvDataProtection(std::string keyFile);

    // The protected text of `plain` in `stored`. False (and `stored` untouched)
    // when the key cannot be read or made, or encryption fails.
    bool Protect(const std::string& plain, std::string& stored) const;

    // The clear text of a stored value. False, with `plain` emptied, when a
    // protected value does not decrypt.
    bool Unprotect(const std::string& stored, std::string& plain) const;

    static bool IsProtected(const std::string& stored);

    const std::string& KeyFile() const { return m_keyFile; }

private:
    // The 32-byte key, made when the file does not exist and `create` is set.
    bool LoadKey(std::string& key, bool create) const;

    std::string m_keyFile;
};

} // namespace platform
