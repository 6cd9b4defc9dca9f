// libFuzzer target of the units list reader: any file reads or fails with error 1501, never
// crashes; a list that reads is written and reads back to the same units and groups.
#include "fuzz/UnitsStoreText.h"
#include "manager/model/clsVirudeUnitsManager.h"

#include "platform/vb/VbError.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using manager::clsVirudeUnitsManager;

namespace {

// Reads a file into a store; false when the read raised 1501.
bool load(clsVirudeUnitsManager& store, const QString& path)
{
    store.setPasswordCipher(manager::UnitPasswordCipher(QByteArray(32, 'f')));
    store.setFileName(path);
    try {
        store.GetHardwareList();
        return true;
    } catch (const vb::VbError& e) {
        if (e.number() != manager::ErrUnitsList || e.description().isEmpty())
            __builtin_trap();
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString input = dir.filePath(QStringLiteral("input.xml"));
    static const QString output = dir.filePath(QStringLiteral("output.xml"));
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    clsVirudeUnitsManager store;
    if (!load(store, input))
        return 0;
    if (!store.SaveUnitsListToFile(output, manager::UnitsFileCurrent))
        __builtin_trap(); // what was read can always be written
    clsVirudeUnitsManager back;
    if (!load(back, output) || fuzzing::describeUnitsStore(back) != fuzzing::describeUnitsStore(store))
        __builtin_trap();
    return 0;
}
