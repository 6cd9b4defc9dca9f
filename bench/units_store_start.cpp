// The units list as the manager's start reads it, in a process of its own: the program's name,
// the store, the password key from this user's settings, then the file read into the store, and
// at the end the store left to the process as the manager's end leaves it. Built of the sources
// that road runs; it loads Qt Core, libxml2 and Nettle alone (bench/CMakeLists.txt).
//   bench_units_store_start units <Units.xml> <units> <groups>
//   bench_units_store_start groups <GroupsList.txt> <members of its one group>
// Exits with 0 when the store holds what the file lists, else 1.
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/shell/AppInfo.h"
#include "platform/vb/VbError.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(manager::kAppTitle);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("units")) {
        auto store = std::make_shared<manager::clsVirudeUnitsManager>();
        store->setFileName(args[2]);
        try {
            store->GetHardwareList();
        } catch (const vb::VbError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        const bool whole = store->HardwareList()->Count() == args[3].toInt()
                           && (args.size() < 5 || store->Groups()->Count() == args[4].toInt())
                           && store->UnreadablePasswords().isEmpty();
        // The program's end, as the manager's: the store goes with the process.
        manager::leaveToTheProcessEnd(std::move(store));
        return whole ? 0 : 1;
    }
    if (args.size() == 4 && args[1] == QLatin1String("groups")) {
        manager::clsGroupsPtr groups;
        return manager::readOldGroupsList(args[2], groups) && groups->Count() == 1
                       && groups->Item(1)->MembersList().Count() == args[3].toInt()
                   ? 0
                   : 1;
    }
    std::fprintf(stderr, "usage: %s units FILE UNITS [GROUPS] | groups FILE MEMBERS\n", argv[0]);
    return 2;
}
