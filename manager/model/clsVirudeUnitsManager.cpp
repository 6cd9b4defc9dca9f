#include "manager/model/clsVirudeUnitsManager.h"

#include "library/DefaultUnitLogin.h"
#include "library/clsOrvansRegistry.h"
#include "manager/model/ManagerLogging.h"
#include "platform/charset/Charset.h"
#include "platform/fs/AtomicFile.h"
#include "platform/vb/VbError.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace manager {

using orvanetalun::clsEntries;
using orvanetalun::clsEntriesPtr;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;
using orvanetalun::eEntryType;

std::shared_ptr<clsVirudeUnitsManager> UnitsManager;

namespace {

const QString kSource = QStringLiteral("clsVirudeUnitsManager");

QString kindName(const xml::Node& node)
{
    switch (node.kind()) {
    case xml::NodeKind::Comment: return QStringLiteral("a comment");
    case xml::NodeKind::Text: return QStringLiteral("text");
    case xml::NodeKind::CData: return QStringLiteral("a CDATA section");
    case xml::NodeKind::ProcessingInstruction: return QStringLiteral("a processing instruction");
    default: return QStringLiteral("a node");
    }
}

// The element children of an element; blanks between them are passed over, anything else
// that is not an element is a fault of that part of the file.
QList<xml::Node> elementChildren(const xml::Node& parent, int errorNumber, const QString& procedure)
{
    QList<xml::Node> list;
    for (const xml::Node& child : parent.children()) {
        if (child.isElement())
            list.append(child);
        else if (!child.isWhitespaceText())
            throw vb::VbError(
                errorNumber, kSource + u'.' + procedure,
                QStringLiteral("The %1 element holds %2, which is not an element").arg(parent.name(), kindName(child)));
    }
    return list;
}

// The lines of a text file; a final line break ends the last line and starts none.
QStringList textLines(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool readOldFile(const QString& path, QString* text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > xml::Document::MaxFileSize)
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    *text = charset::fromAnsi(bytes);
    return true;
}

} // namespace

clsEntryInfoPtr makeUnitEntry(const QString& address, const QString& name, const QString& userName,
                              const QString& password)
{
    auto entry = clsEntryInfo::create();
    entry->setIPAddress(address);
    entry->setPath(address);
    entry->setKey(address);
    entry->setEntryText(name);
    entry->setUserName(userName);
    entry->setPassword(password);
    entry->setEntryType(eEntryType::tHardware);
    return entry;
}

const clsEntriesPtr& clsVirudeUnitsManager::HardwareList()
{
    if (!hardwareList_)
        hardwareList_ = std::make_shared<clsEntries>();
    return hardwareList_;
}

const clsGroupsPtr& clsVirudeUnitsManager::Groups()
{
    if (!groups_)
        groups_ = std::make_shared<clsGroups>();
    return groups_;
}

const UnitPasswordCipher& clsVirudeUnitsManager::cipher()
{
    if (!cipher_) {
        orvanetalun::clsOrvansRegistry settings;
        if (!QCoreApplication::applicationName().isEmpty())
            settings.setAppName(QCoreApplication::applicationName());
        cipher_ = UnitPasswordCipher::fromSettings(settings);
    }
    return *cipher_;
}

void clsVirudeUnitsManager::GetHardwareList()
{
    const QString procedure = kSource + QStringLiteral(".GetHardwareList");
    xml::Document doc;
    if (!doc.loadFile(fileName_))
        throw vb::VbError(ErrUnitsList, procedure, doc.errorString());
    if (doc.documentElement().localName().toUpper() != QLatin1String("TALUNDATA"))
        return;

    const xml::Node units = doc.selectSingleNode(QStringLiteral("//Units"));
    const xml::Node groups = doc.selectSingleNode(QStringLiteral("//Groups"));
    clsEntriesPtr newUnits;
    clsGroupsPtr newGroups;
    try {
        if (units)
            newUnits = ReadUnits(units);
        if (groups)
            newGroups = ReadGroups(groups);
    } catch (const vb::VbError& e) {
        throw vb::VbError(ErrUnitsList, procedure, e.description());
    }
    if (newUnits)
        hardwareList_ = std::move(newUnits);
    if (newGroups)
        groups_ = std::move(newGroups);
}

clsEntriesPtr clsVirudeUnitsManager::ReadUnits(const xml::Node& units)
{
    const QString procedure = QStringLiteral("ReadUnits");
    auto list = std::make_shared<clsEntries>();
    for (const xml::Node& unit : elementChildren(units, ErrUnitsPart, procedure)) {
        if (unit.name().toUpper() != QLatin1String("UNIT"))
            continue;
        clsEntryInfoPtr entry = clsEntryInfo::create();
        for (const xml::Node& field : elementChildren(unit, ErrUnitsPart, procedure)) {
            const QString name = field.name().toUpper();
            if (name == QLatin1String("IP")) {
                entry->setIPAddress(field.text());
                entry->setPath(entry->IPAddress());
                entry->setKey(entry->IPAddress());
            } else if (name == QLatin1String("NAME")) {
                entry->setEntryText(field.text());
            } else if (name == QLatin1String("USERNAME")) {
                entry->setUserName(field.text());
            } else if (name == QLatin1String("PASSWORD")) {
                const QString stored = field.text();
                if (!UnitPasswordCipher::isProtected(stored)) {
                    entry->setPassword(stored);
                } else if (auto plain = cipher().unprotect(stored)) {
                    entry->setPassword(*plain);
                } else {
                    entry->setPassword(QString());
                    qCDebug(lcManagerModel).noquote() << "Units list: the stored password of unit" << entry->IPAddress()
                                                      << "does not decode under this user's key; it is left empty";
                }
            }
        }
        entry->setEntryType(eEntryType::tHardware);
        entry->setParent({});
        if (list->ItemExists(entry->Key()))
            throw vb::VbError(ErrUnitsPart, kSource + u'.' + procedure,
                              QStringLiteral("The IP address %1 is listed for two units").arg(entry->Key()));
        const QString key = entry->Key();
        list->Add(entry, key);
    }
    return list;
}

clsGroupsPtr clsVirudeUnitsManager::ReadGroups(const xml::Node& groupsNode)
{
    const QString procedure = QStringLiteral("ReadGroups");
    auto groups = std::make_shared<clsGroups>();
    for (const xml::Node& groupNode : elementChildren(groupsNode, ErrGroupsPart, procedure)) {
        if (!groupNode.hasAttribute(QStringLiteral("Name")))
            throw vb::VbError(ErrGroupsPart, kSource + u'.' + procedure,
                              QStringLiteral("A %1 element has no Name attribute").arg(groupNode.name()));
        auto group = std::make_shared<clsGroup>();
        group->setGroupName(groupNode.attribute(QStringLiteral("Name")));
        const clsEntriesPtr& members = group->MembersList();
        for (const xml::Node& memberNode : elementChildren(groupNode, ErrGroupsPart, procedure)) {
            const QString address = memberNode.text();
            if (members->ItemExists(address))
                continue;
            auto member = clsEntryInfo::create();
            member->setIPAddress(address);
            members->Add(member, address);
        }
        const QString name = group->GroupName();
        if (!groups->ItemExists(name))
            groups->Add(group, name);
    }
    return groups;
}

clsEntryInfoPtr clsVirudeUnitsManager::GetUnitInfo(const QString& ipAddress)
{
    if (!HardwareList()->ItemExists(ipAddress))
        return nullptr;
    return hardwareList_->Item(ipAddress);
}

clsEntriesPtr clsVirudeUnitsManager::GetGroupsList()
{
    return groupEntriesOf(*Groups());
}

clsEntriesPtr groupEntriesOf(clsGroups& groups)
{
    auto list = std::make_shared<clsEntries>();
    for (const clsGroupPtr& group : groups) {
        auto entry = clsEntryInfo::create();
        entry->setEntryText(group->GroupName());
        entry->setKey(group->GroupName());
        entry->setEntryType(eEntryType::tGroup);
        list->Add(entry, group->GroupName());
    }
    return list;
}

namespace {

void appendUnit(xml::Node& units, const QString& ip, const QString& name, const QString& user, const QString& password)
{
    xml::Node unit = units.appendElement(QStringLiteral("Unit"));
    unit.appendElement(QStringLiteral("IP")).setText(ip);
    unit.appendElement(QStringLiteral("Name")).setText(name);
    unit.appendElement(QStringLiteral("UserName")).setText(user);
    unit.appendElement(QStringLiteral("Password")).setText(password);
}

} // namespace

QByteArray clsVirudeUnitsManager::BuildUnitsXml()
{
    xml::Document doc;
    xml::Node root = doc.create(QStringLiteral("TalunData"));
    xml::Node units = root.appendElement(QStringLiteral("Units"));
    for (const clsEntryInfoPtr& entry : *HardwareList()) {
        const auto password = cipher().protect(entry->Password());
        if (!password) {
            lastError_ = QStringLiteral("The unit passwords cannot be protected: no key could be kept in the settings");
            return {};
        }
        appendUnit(units, entry->IPAddress(), entry->EntryText(), entry->UserName(), *password);
    }
    xml::Node groups = root.appendElement(QStringLiteral("Groups"));
    for (const clsGroupPtr& group : *Groups()) {
        xml::Node groupNode = groups.appendElement(QStringLiteral("Group"));
        groupNode.setAttribute(QStringLiteral("Name"), group->GroupName());
        for (const clsEntryInfoPtr& member : *group->MembersList())
            groupNode.appendElement(QStringLiteral("Unit")).setText(member->IPAddress());
    }
    QByteArray bytes = doc.toBytes();
    if (bytes.isEmpty())
        lastError_ = doc.errorString();
    return bytes;
}

QByteArray clsVirudeUnitsManager::BuildSampleUnitsXml()
{
    const orvanetalun::UnitLogin login = orvanetalun::defaultUnitLogin();
    const auto password = cipher().protect(login.password);
    if (!password) {
        lastError_ = QStringLiteral("The unit passwords cannot be protected: no key could be kept in the settings");
        return {};
    }
    xml::Document doc;
    xml::Node root = doc.create(QStringLiteral("TalunData"));
    xml::Node units = root.appendElement(QStringLiteral("Units"));
    appendUnit(units, kSampleUnitAddress, kSampleUnitName, login.userName, *password);
    xml::Node group = root.appendElement(QStringLiteral("Groups")).appendElement(QStringLiteral("Group"));
    group.setAttribute(QStringLiteral("Name"), kSampleGroupName);
    group.appendElement(QStringLiteral("Unit")).setText(kSampleUnitAddress);
    return doc.toBytes();
}

bool clsVirudeUnitsManager::SaveUnitsListToFile(const QString& path, int content)
{
    lastError_.clear();
    QByteArray bytes;
    if (content == UnitsFileCurrent)
        bytes = BuildUnitsXml();
    else if (content == UnitsFileSample)
        bytes = BuildSampleUnitsXml();
    if (bytes.isEmpty()) {
        if (lastError_.isEmpty())
            lastError_ = QStringLiteral("The units list could not be built");
        return false;
    }
    QString error;
    if (!fs::writeFileAtomically(path, bytes, &error)) {
        lastError_ = error;
        return false;
    }
    dirty_ = false;
    return true;
}

bool clsVirudeUnitsManager::ImportOldUnits(const QString& oldUnitsPath, const QString& oldGroupsPath,
                                           const QString& unitsListPath)
{
    clsEntriesPtr units;
    clsGroupsPtr groups;
    const bool unitsRead = ReadOldUnitsList(oldUnitsPath, units);
    const bool groupsRead = readOldGroupsList(oldGroupsPath, groups);
    if (!unitsRead || !groupsRead) {
        lastError_ = QStringLiteral("The old units and groups lists could not be read");
        return false;
    }
    hardwareList_ = std::move(units);
    groups_ = std::move(groups);
    return SaveUnitsListToFile(unitsListPath, UnitsFileCurrent);
}

QString clsVirudeUnitsManager::SettleUnitsListFile(const QString& storedPath, const QString& appDataFolder,
                                                   const QString& programFolder)
{
    if (storedPath != QLatin1String("*") && !storedPath.isEmpty() && QFileInfo(storedPath).isFile())
        return storedPath;
    QString path = QDir(appDataFolder).filePath(kUnitsListFileName);
    const QString oldUnits = QDir(programFolder).filePath(kOldHardwareListFile);
    const QString oldGroups = QDir(programFolder).filePath(kOldGroupsListFile);
    if (QFileInfo(oldUnits).isFile() && QFileInfo(oldGroups).isFile() && ImportOldUnits(oldUnits, oldGroups, path))
        return path;
    return SaveUnitsListToFile(path, UnitsFileSample) ? path : QString();
}

bool clsVirudeUnitsManager::ReadOldUnitsList(const QString& path, clsEntriesPtr& units)
{
    QString text;
    if (!readOldFile(path, &text))
        return false;
    auto list = std::make_shared<clsEntries>();
    for (const QString& line : textLines(text)) {
        QStringList fields;
        qsizetype from = 0;
        for (int i = 0; i < 4; ++i) {
            const qsizetype comma = line.indexOf(u',', from);
            if (comma < 0)
                return false; // fewer than four commas
            fields << line.mid(from, comma - from);
            from = comma + 1;
        }
        if (list->ItemExists(fields[0]))
            continue;
        auto entry = makeUnitEntry(fields[0], fields[1], fields[2], fields[3]);
        list->Add(entry, fields[0]);
    }
    units = std::move(list);
    return true;
}

bool readOldGroupsList(const QString& path, clsGroupsPtr& groups)
{
    QString text;
    if (!readOldFile(path, &text))
        return false;
    auto list = std::make_shared<clsGroups>();
    for (const QString& line : textLines(text)) {
        const qsizetype comma = line.indexOf(u',');
        if (comma < 0)
            return false; // no comma after the name
        const QString name = line.left(comma);
        if (list->ItemExists(name))
            continue;
        auto group = std::make_shared<clsGroup>();
        group->setGroupName(name);
        const clsEntriesPtr& members = group->MembersList();
        QString rest = line.mid(comma + 1);
        while (!rest.trimmed().isEmpty()) {
            const qsizetype next = rest.indexOf(u',');
            if (next < 0)
                return false; // text after the last comma
            const QString address = rest.left(next);
            if (members->ItemExists(address))
                return false; // a member repeated within the line
            auto member = clsEntryInfo::create();
            member->setIPAddress(address);
            members->Add(member, address);
            rest = rest.mid(next + 1);
        }
        list->Add(group, name);
    }
    groups = std::move(list);
    return true;
}

} // namespace manager
