#pragma once
// The protected form of unit passwords in the units list file: AES-256-GCM under a random
// per-user key, text-encoded as kProtectedPrefix followed by base64 of nonce, cipher text and
// tag. The key lives in the current user's settings store, whose folder only that user can
// read; it is made at first use. Passwords are never logged by this code.
// Nettle is loaded with the first key a cipher works out, not with the program; where it cannot
// be loaded, protect() and unprotect() fail as a cipher without a key does.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace orvanetalun {
class clsOrvansRegistry;
}

namespace manager {

class UnitPasswordCipher {
public:
    static inline const QString kProtectedPrefix = QStringLiteral("AESGCM1:");
    static constexpr QByteArrayView kProtectedPrefixUtf8 = "AESGCM1:"; // the same in UTF-8
    static inline const QString kKeySection = QStringLiteral("Settings");
    static inline const QString kKeyName = QStringLiteral("UnitPasswordKey");
    static constexpr int KeySize = 32;

    // A cipher without a key: protect() fails, unprotect() decodes nothing.
    UnitPasswordCipher() = default;
    // key must hold KeySize bytes; any other length gives a cipher without a key.
    explicit UnitPasswordCipher(const QByteArray& key);

    // The key stored in the settings store, made and stored when none (or no valid one) is
    // there; a new key is on the disk before this returns, held settings or not. A cipher
    // without a key when a new key cannot be stored.
    static UnitPasswordCipher fromSettings(const orvanetalun::clsOrvansRegistry& settings);

    bool hasKey() const { return key_.size() == KeySize; }

    // True when the text is in the protected form (it starts with the prefix).
    static bool isProtected(const QString& text);

    // The protected form; nullopt when there is no key or the cipher fails.
    std::optional<QString> protect(const QString& plain) const;
    // The plain password of a protected text; nullopt when it does not decode under this key.
    std::optional<QString> unprotect(const QString& text) const;
    // The same of text in UTF-8: unprotect(QString::fromUtf8(utf8)).
    std::optional<QString> unprotect(QByteArrayView utf8) const;

private:
    // The password of the base64 text after the prefix.
    template <class View>
    std::optional<QString> unprotectBase64(View base64) const;

    // The keyed context (the key schedule and the hash key, most of the work of a short
    // password), made at first use and shared by copies: each call sets its nonce afresh. The
    // programs call the cipher from their one thread.
    struct Contexts;
    Contexts* contexts() const;

    QByteArray key_;
    mutable std::shared_ptr<Contexts> contexts_;
};

// Reads base64 text (the standard alphabet) as QByteArray::fromBase64Encoding does with
// AbortOnBase64DecodingErrors: every character from the alphabet, '=' only as the last one or
// two of a text whose length is a multiple of four, the bits left over at the end dropped.
// Writes at most text.size() * 3 / 4 bytes to out; returns how many, or -1 for a refused text.
qsizetype decodeBase64(QStringView text, unsigned char* out);

} // namespace manager
