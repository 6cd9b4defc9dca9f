#include "manager/model/UnitPasswordCipher.h"

#include "library/SettingsAccess.h"

#include <dlfcn.h>
#include <nettle/gcm.h>
#include <nettle/memops.h>
#include <nettle/version.h>
#include <sys/random.h>

#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace manager {

namespace {

constexpr int NonceSize = 12;
constexpr int TagSize = 16;

const unsigned char* U(const QByteArray& b)
{
    return reinterpret_cast<const unsigned char*>(b.constData());
}
unsigned char* U(QByteArray& b)
{
    return reinterpret_cast<unsigned char*>(b.data());
}

// size bytes from the system's random source; false when it gives none.
bool randomBytes(unsigned char* out, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::getrandom(out, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        size -= std::size_t(got);
    }
    return true;
}

// Nettle is loaded with the first key a cipher works out, not with the program: the manager's
// start reads and protects no password before its main window is up. Null when it cannot be
// loaded, and then no password is protected or read.
struct Nettle {
    decltype(&::nettle_gcm_aes256_set_key) setKey = nullptr;
    decltype(&::nettle_gcm_aes256_set_iv) setIv = nullptr;
    decltype(&::nettle_gcm_aes256_encrypt) encrypt = nullptr;
    decltype(&::nettle_gcm_aes256_decrypt) decrypt = nullptr;
    decltype(&::nettle_gcm_aes256_digest) digest = nullptr;
    decltype(&::nettle_memeql_sec) equal = nullptr;
};

// The library file the headers built against: Nettle 3.6 and later are libnettle.so.8.
static_assert(NETTLE_VERSION_MAJOR == 3 && NETTLE_VERSION_MINOR >= 6, "the headers are not libnettle.so.8's");

const Nettle* nettle()
{
    static const Nettle lib = [] {
        Nettle n;
        void* handle = dlopen("libnettle.so.8", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return n;
        auto take = [handle](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            return function != nullptr;
        };
        if (!take(n.setKey, "nettle_gcm_aes256_set_key") || !take(n.setIv, "nettle_gcm_aes256_set_iv")
            || !take(n.encrypt, "nettle_gcm_aes256_encrypt") || !take(n.decrypt, "nettle_gcm_aes256_decrypt")
            || !take(n.digest, "nettle_gcm_aes256_digest") || !take(n.equal, "nettle_memeql_sec"))
            return Nettle{};
        return n;
    }();
    return lib.setKey ? &lib : nullptr;
}

} // namespace

// The key schedule and the hash key, worked out once; each message sets its nonce afresh.
struct UnitPasswordCipher::Contexts {
    gcm_aes256_ctx keyed{};
    const Nettle* lib = nullptr;
};

UnitPasswordCipher::Contexts* UnitPasswordCipher::contexts() const
{
    if (!contexts_) {
        if (!hasKey())
            return nullptr;
        const Nettle* lib = nettle();
        if (!lib)
            return nullptr;
        auto made = std::make_shared<Contexts>();
        made->lib = lib;
        lib->setKey(&made->keyed, U(key_));
        contexts_ = std::move(made);
    }
    return contexts_.get();
}

UnitPasswordCipher::UnitPasswordCipher(const QByteArray& key)
{
    if (key.size() == KeySize)
        key_ = key;
}

UnitPasswordCipher UnitPasswordCipher::fromSettings(const orvanetalun::clsOrvansRegistry& settings)
{
    const QByteArray stored =
        QByteArray::fromBase64(orvanetalun::readSetting(&settings, kKeySection, kKeyName).toLatin1());
    if (stored.size() == KeySize)
        return UnitPasswordCipher(stored);
    QByteArray key(KeySize, '\0');
    if (!randomBytes(U(key), KeySize))
        return {};
    // On the disk before any password is protected under it, also while the start-up holds its
    // settings back: a key that is not kept would make the written passwords unreadable.
    if (!orvanetalun::writeSettingNow(&settings, kKeySection, kKeyName, QString::fromLatin1(key.toBase64())))
        return {};
    return UnitPasswordCipher(key);
}

bool UnitPasswordCipher::isProtected(const QString& text)
{
    return text.startsWith(kProtectedPrefix);
}

std::optional<QString> UnitPasswordCipher::protect(const QString& plain) const
{
    if (!hasKey())
        return std::nullopt;
    const QByteArray in = plain.toUtf8();
    // nonce, cipher text and tag, one after another
    QByteArray all(NonceSize + in.size() + TagSize, Qt::Uninitialized);
    unsigned char* const nonce = U(all);
    Contexts* const c = contexts();
    if (!c || !randomBytes(nonce, NonceSize))
        return std::nullopt;
    c->lib->setIv(&c->keyed, NonceSize, nonce);
    c->lib->encrypt(&c->keyed, std::size_t(in.size()), nonce + NonceSize, U(in));
    c->lib->digest(&c->keyed, TagSize, nonce + NonceSize + in.size());
    return kProtectedPrefix + QString::fromLatin1(all.toBase64());
}

namespace {

// decodeBase64 over UTF-16 or UTF-8 text: every character outside the alphabet is refused.
template <class View>
qsizetype decodeBase64In(View text, unsigned char* out)
{
    // every byte's value, so that a byte needs no range check
    static constexpr std::array<signed char, 256> value = [] {
        std::array<signed char, 256> v{};
        v.fill(-1);
        for (int i = 0; i < 26; ++i) {
            v[size_t('A' + i)] = static_cast<signed char>(i);
            v[size_t('a' + i)] = static_cast<signed char>(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            v[size_t('0' + i)] = static_cast<signed char>(52 + i);
        v[size_t('+')] = 62;
        v[size_t('/')] = 63;
        return v;
    }();
    const auto code = [&text](qsizetype i) {
        if constexpr (std::is_same_v<View, QStringView>)
            return unsigned(text[i].unicode());
        else
            return unsigned(static_cast<unsigned char>(text[i]));
    };
    qsizetype body = text.size();
    if (body % 4 == 0 && body > 0 && code(body - 1) == '=')
        body -= body >= 2 && code(body - 2) == '=' ? 2 : 1;
    qsizetype written = 0;
    qsizetype i = 0;
    // four characters to three bytes at a time, then what is left bit by bit
    for (; i + 4 <= body; i += 4) {
        const unsigned c0 = code(i);
        const unsigned c1 = code(i + 1);
        const unsigned c2 = code(i + 2);
        const unsigned c3 = code(i + 3);
        const int v0 = c0 < value.size() ? value[c0] : -1;
        const int v1 = c1 < value.size() ? value[c1] : -1;
        const int v2 = c2 < value.size() ? value[c2] : -1;
        const int v3 = c3 < value.size() ? value[c3] : -1;
        if ((v0 | v1 | v2 | v3) < 0)
            return -1;
        const unsigned quad = unsigned(v0) << 18 | unsigned(v1) << 12 | unsigned(v2) << 6 | unsigned(v3);
        out[written] = static_cast<unsigned char>(quad >> 16);
        out[written + 1] = static_cast<unsigned char>(quad >> 8);
        out[written + 2] = static_cast<unsigned char>(quad);
        written += 3;
    }
    unsigned int bits = 0;
    int count = 0; // bits held
    for (; i < body; ++i) {
        const unsigned c = code(i);
        const int v = c < value.size() ? value[c] : -1;
        if (v < 0)
            return -1; // outside the alphabet, or '=' elsewhere than at the end
        bits = (bits << 6) | unsigned(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out[written++] = static_cast<unsigned char>(bits >> count);
            bits &= (1U << count) - 1;
        }
    }
    return written;
}

} // namespace

template <class View>
std::optional<QString> UnitPasswordCipher::unprotectBase64(View base64) const
{
    QVarLengthArray<unsigned char, 256> all(base64.size() * 3 / 4 + 1);
    const qsizetype size = decodeBase64In(base64, all.data());
    if (size < NonceSize + TagSize) // refused text too
        return std::nullopt;
    // nonce, cipher text and tag, read where they stand
    const unsigned char* const nonce = all.data();
    const unsigned char* const cipher = nonce + NonceSize;
    const int cipherSize = int(size - NonceSize - TagSize);
    Contexts* const c = contexts();
    if (!c)
        return std::nullopt;
    QVarLengthArray<unsigned char, 256> out(cipherSize);
    c->lib->setIv(&c->keyed, NonceSize, nonce);
    c->lib->decrypt(&c->keyed, std::size_t(cipherSize), out.data(), cipher);
    std::array<unsigned char, TagSize> tag{};
    c->lib->digest(&c->keyed, TagSize, tag.data());
    if (c->lib->equal(tag.data(), cipher + cipherSize, TagSize) == 0)
        return std::nullopt; // wrong key or altered text
    const QByteArrayView bytes(out.data(), cipherSize);
    if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; }))
        return QString::fromLatin1(bytes); // ASCII, which is UTF-8 as it stands
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString plain = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return plain;
}

std::optional<QString> UnitPasswordCipher::unprotect(const QString& text) const
{
    if (!hasKey() || !isProtected(text))
        return std::nullopt;
    return unprotectBase64(QStringView(text).sliced(kProtectedPrefix.size()));
}

std::optional<QString> UnitPasswordCipher::unprotect(QByteArrayView utf8) const
{
    if (!utf8.startsWith(kProtectedPrefixUtf8)) // whatever else it holds, it is read as text
        return unprotect(QString::fromUtf8(utf8));
    // Past the prefix only ASCII decodes, and ASCII reads the same in both forms.
    if (!hasKey())
        return std::nullopt;
    return unprotectBase64(utf8.sliced(kProtectedPrefixUtf8.size()));
}

qsizetype decodeBase64(QStringView text, unsigned char* out)
{
    return decodeBase64In(text, out);
}

} // namespace manager
