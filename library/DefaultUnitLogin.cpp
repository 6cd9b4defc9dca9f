#include "library/DefaultUnitLogin.h"

#include <atomic>
#include <mutex>

namespace orvanetalun {

namespace {

std::mutex& loginMutex()
{
    static std::mutex m;
    return m;
}

UnitLogin& currentLogin()
{
    static UnitLogin login = shippedUnitLogin();
    return login;
}

// Counts the replacements of the login from 1 on.
std::atomic<unsigned> loginVersion{1};

} // namespace

UnitLogin shippedUnitLogin()
{
    return UnitLogin{QStringLiteral("Orvane"), QStringLiteral("marrowink")};
}

UnitLogin defaultUnitLogin()
{
    std::lock_guard<std::mutex> lock(loginMutex());
    return currentLogin();
}

void assignDefaultUnitLogin(QString& userName, QString& password)
{
    // Each thread keeps a copy, taken afresh under the lock once the login was replaced.
    thread_local unsigned seen = 0;
    thread_local UnitLogin copy;
    const unsigned version = loginVersion.load(std::memory_order_acquire);
    if (version != seen) {
        std::lock_guard<std::mutex> lock(loginMutex());
        copy = currentLogin();
        seen = version;
    }
    userName = copy.userName;
    password = copy.password;
}

void setDefaultUnitLogin(const UnitLogin& login)
{
    std::lock_guard<std::mutex> lock(loginMutex());
    currentLogin() = login;
    loginVersion.fetch_add(1, std::memory_order_release);
}

void loadDefaultUnitLogin(const std::function<QString(const QString&, const QString&, const QString&)>& getSetting)
{
    const UnitLogin shipped = shippedUnitLogin();
    UnitLogin login;
    login.userName = getSetting(kDefaultUnitLoginSection, kDefaultUnitUserKey, shipped.userName);
    login.password = getSetting(kDefaultUnitLoginSection, kDefaultUnitPasswordKey, shipped.password);
    if (login.userName.isEmpty()) {
        login.userName = shipped.userName;
    }
    if (login.password.isEmpty()) {
        login.password = shipped.password;
    }
    setDefaultUnitLogin(login);
}

} // namespace orvanetalun
