// libFuzzer target of the units list reader: any file reads or fails with error 1501, never
// crashes; a list that reads is written and reads back to the same units and groups. A file
// that starts as the store writes it is read again with a comment after its declaration,
// which takes it to the general parser: both roads read the same, or both fail.
#include "fuzz/UnitsStoreText.h"
#include "manager/model/clsVirudeUnitsManager.h"

#include "platform/vb/VbError.h"

#include <QByteArrayView>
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
    const bool read = load(store, input);
    static constexpr QByteArrayView kDeclaration = "<?xml version=\"1.0\"?>";
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (bytes.startsWith(kDeclaration)) {
        {
            QFile f(output);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 0;
            f.write(kDeclaration.data(), kDeclaration.size());
            f.write("<!-- -->");
            f.write(bytes.data() + kDeclaration.size(), bytes.size() - kDeclaration.size());
        }
        clsVirudeUnitsManager general;
        if (load(general, output) != read
            || (read && fuzzing::describeUnitsStore(general) != fuzzing::describeUnitsStore(store)))
            __builtin_trap();
    }
    if (!read)
        return 0;
    if (!store.SaveUnitsListToFile(output, manager::UnitsFileCurrent))
        __builtin_trap(); // what was read can always be written
    clsVirudeUnitsManager back;
    if (!load(back, output) || fuzzing::describeUnitsStore(back) != fuzzing::describeUnitsStore(store))
        __builtin_trap();
    return 0;
}
