// libFuzzer target of the old units and groups lists: the input is the units list, then a
// line "==" and the groups list. Any pair imports or is refused, never crashes; a refused
// import leaves the units list file as it was, and an import writes a file that reads back
// to the units and groups that were imported.
#include "fuzz/UnitsStoreText.h"
#include "manager/model/clsVirudeUnitsManager.h"

#include "platform/vb/VbError.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using manager::clsVirudeUnitsManager;

namespace {

// True when the file holds exactly bytes. Unbuffered, so that a full disk fails the write
// itself, not a flush at the close that nobody checks.
bool writeFile(const QString& path, QByteArrayView bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
           && f.write(bytes.data(), bytes.size()) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString units = dir.filePath(QStringLiteral("HardwareList.txt"));
    static const QString groups = dir.filePath(QStringLiteral("GroupsList.txt"));
    static const QString target = dir.filePath(QStringLiteral("Units.xml"));
    static const QByteArray previous = "<?xml version=\"1.0\"?>\n<TalunData><Units/><Groups/></TalunData>";
    const QByteArrayView all(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = all.indexOf(QByteArrayView("\n==\n"));
    const QByteArrayView unitsPart = split < 0 ? all : all.first(split);
    const QByteArrayView groupsPart = split < 0 ? QByteArrayView() : all.sliced(split + 4);
    if (!writeFile(units, unitsPart) || !writeFile(groups, groupsPart) || !writeFile(target, previous))
        return 0;

    const auto cipher = manager::UnitPasswordCipher(QByteArray(32, 'f'));
    clsVirudeUnitsManager store;
    store.setPasswordCipher(cipher);
    if (!store.ImportOldUnits(units, groups, target)) {
        if (readFile(target) != previous)
            __builtin_trap();
        return 0;
    }
    clsVirudeUnitsManager back;
    back.setPasswordCipher(cipher);
    back.setFileName(target);
    try {
        back.GetHardwareList();
    } catch (const vb::VbError&) {
        __builtin_trap();
    }
    if (fuzzing::describeUnitsStore(back) != fuzzing::describeUnitsStore(store))
        __builtin_trap();
    return 0;
}
