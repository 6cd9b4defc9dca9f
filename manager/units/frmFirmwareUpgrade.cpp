/*
 * Lets the user open a firmware file, tick units in a tree and queue one upgrade action for all of
 * them. Opening a file reads its header, shows it and keeps it in binFile_; the upgrade takes the
 * path and the product from there, so a file has to be open before Upgrade can work. The tree
 * supplies the ticked units, the units store their full records, and the setup object the device
 * manager and the settings. The window's position is read when it is built and saved when it
 * closes.
 */
#include "manager/units/frmFirmwareUpgrade.h"

#include "common/HandlerGuard.h"
#include "library/SettingsAccess.h"
#include "library/clsOrvansRegistry.h"
#include "manager/engine/Actions.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/model/ManagerLogging.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;

namespace manager {

namespace {

const QString kSection = QStringLiteral("FirmwareUpgrade");
const QString kInvalidFile = QStringLiteral("Invalid Firmware File");
// Each label in showHeader must contain this marker. Without it indexOf gives -1, left and mid
// both return the whole label, and the label would appear twice.
const QString kMarker = QStringLiteral(":-");

QPushButton* button(const QString& caption, QWidget* parent)
{
    return new QPushButton(caption, parent);
}

} // namespace

// The parent's top-level window becomes the owner, whichever inner widget was passed. With no
// parent this is an independent window.
frmFirmwareUpgrade::frmFirmwareUpgrade(Setup setup, QWidget* parent)
    // A dialog of its owner (transient for it): it stays in front of the main window.
    : QWidget(parent ? parent->window() : nullptr, parent ? Qt::Dialog : Qt::Window), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("frmFirmwareUpgrade"));
    setWindowTitle(QStringLiteral("Firmware Upgrade"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* fileFrame = new QGroupBox(QStringLiteral("Firmware File"), this);
    rtbFileInfo = new QTextEdit(fileFrame);
    rtbFileInfo->setReadOnly(true);
    rtbFileInfo->setAcceptRichText(false);
    (new QVBoxLayout(fileFrame))->addWidget(rtbFileInfo);

    tvUnits = new QTreeWidget(this);
    tvUnits->setHeaderHidden(true);

    auto* progressFrame = new QGroupBox(QStringLiteral("Upgrade Progress"), this);
    lstUpgradeInfo = new QListWidget(progressFrame);
    (new QVBoxLayout(progressFrame))->addWidget(lstUpgradeInfo);

    cmdOpenFile = button(QStringLiteral("&Open File..."), this);
    cmdUpgrade = button(QStringLiteral("&Upgrade"), this);
    cmdCheckAll = button(QStringLiteral("&Check All"), this);
    cmdResetAll = button(QStringLiteral("&Reset All"), this);
    cmdDone = button(QStringLiteral("&Done"), this);
    cmdTestLines = button(QStringLiteral("Test Lines"), this);
    cmdTestError = button(QStringLiteral("Test Error"), this);
    // The two test buttons are connected like the others but stay hidden, so the user cannot reach
    // them.
    cmdTestLines->hide();
    cmdTestError->hide();

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdOpenFile, cmdUpgrade, cmdCheckAll, cmdResetAll, cmdTestLines, cmdTestError})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdDone);

    auto* grid = new QGridLayout(this);
    grid->addWidget(fileFrame, 0, 0);
    grid->addWidget(tvUnits, 0, 1, 2, 1);
    grid->addWidget(progressFrame, 1, 0);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    resize(640, 420);

    connect(cmdOpenFile, &QPushButton::clicked, this, &frmFirmwareUpgrade::cmdOpenFile_Click);
    connect(cmdUpgrade, &QPushButton::clicked, this, &frmFirmwareUpgrade::cmdUpgrade_Click);
    connect(cmdCheckAll, &QPushButton::clicked, this, &frmFirmwareUpgrade::cmdCheckAll_Click);
    connect(cmdResetAll, &QPushButton::clicked, this, &frmFirmwareUpgrade::cmdResetAll_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmFirmwareUpgrade::cmdDone_Click);
    connect(cmdTestLines, &QPushButton::clicked, this, &frmFirmwareUpgrade::cmdTestLines_Click);
    connect(cmdTestError, &QPushButton::clicked, this, &frmFirmwareUpgrade::cmdTestError_Click);

    // Comes last because it fills tvUnits and places the window, which needs the size set above.
    Form_Load();
}

frmFirmwareUpgrade::~frmFirmwareUpgrade() = default;

QString frmFirmwareUpgrade::setting(const QString& key, const QString& fallback) const
{
    return orvanetalun::readSetting(setup_.settings.get(), kSection, key, fallback);
}

void frmFirmwareUpgrade::saveSetting(const QString& key, const QString& value) const
{
    orvanetalun::writeSetting(setup_.settings.get(), kSection, key, value);
}

void frmFirmwareUpgrade::Form_Load()
{
    // A stored position that is not a number counts as 0; without one the window opens centred
    // on the main window. Either way it opens inside the work area.
    const QString left = setting(QStringLiteral("FirmwareUpgradeLeft"), QString());
    const QString top = setting(QStringLiteral("FirmwareUpgradeTop"), QString());
    // Centring needs both values to be missing. With only one stored, the other counts as 0, and
    // with no owner a first opening starts from 0, 0.
    if (left.isEmpty() && top.isEmpty() && parentWidget())
        forms::centreOnOwner(*this, *parentWidget()->window());
    else
        move(forms::twipsToPixels(vb::Val(left)), forms::twipsToPixels(vb::Val(top)));
    forms::keepInsideWorkArea(*this);
    unitsTree_ = std::make_unique<clsCheckedTree>();
    unitsTree_->setImageList(imgCheckedTree());
    unitsTree_->setTreeView(tvUnits);
    // With no store the tree stays empty, and upgrade then stops at its first check.
    if (UnitsManager)
        unitsTree_->AddNodes(*UnitsManager->HardwareList());
}

// Lets the caller tick units in advance. Form_Load has already built the tree by the time the
// constructor returns, so this can be called at once; a null list changes nothing.
void frmFirmwareUpgrade::AddCheckedUnits(const orvanetalun::clsEntries* units)
{
    if (units && unitsTree_)
        unitsTree_->CheckNodes(*units);
}

void frmFirmwareUpgrade::cmdOpenFile_Click()
{
    guardedHandler(forms::programTitle(), [this] { openFile(); });
}

void frmFirmwareUpgrade::openFile()
{
    CommonDialog1.setDialogTitle(QStringLiteral("Get Bin File"));
    CommonDialog1.setFilter(QStringLiteral("Orvane Virude Firmware (*.bin)|*.bin;*.x_bin"));
    CommonDialog1.setFlags(forms::cdlOFNHideReadOnly);
    // Makes Cancel arrive as a VbError, which the catch below treats as a quiet end. A file that
    // was already open stays open.
    CommonDialog1.setCancelError(true);
    try {
        CommonDialog1.showOpen();
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerUnits) << "frmFirmwareUpgrade::openFile: showOpen failed:" << e.what();
        return; // cancelled: nothing changes
    }
    const QString path = CommonDialog1.fileName();
    const QString upper = path.toUpper();
    // The filter does not bind a name typed by hand, so the ending is checked again, in upper case
    // to ignore the case typed. Both tests are needed: "APP.X_BIN" ends in "_BIN", not in ".BIN".
    // A refusal here still keeps the file opened before.
    if (!upper.endsWith(QLatin1String(".BIN")) && !upper.endsWith(QLatin1String(".X_BIN"))) {
        forms::MsgBox(kInvalidFile, forms::vbCritical);
        return;
    }
    // From here on the former file is given up. If the new header fails its check, binFile_ stays
    // empty and upgrade refuses to run, rather than sending the former file.
    binFile_.reset();
    auto header = std::make_unique<clsGetBinHardwareType>();
    header->BinFileName = path;
    if (!header->CheckBinFile()) {
        // Without its whole header the file names no model: nothing is open.
        rtbFileInfo->clear();
        forms::MsgBox(kInvalidFile, forms::vbCritical);
        return;
    }
    showHeader(*header);
    // The header is kept only after it has passed the check, so a non-null binFile_ means a file
    // whose header was read in full.
    binFile_ = std::move(header);
}

void frmFirmwareUpgrade::showHeader(const clsGetBinHardwareType& h)
{
    const std::pair<QString, QString> lines[] = {
        {QStringLiteral("File Name:- "), h.BinFileName},
        {QStringLiteral("Product Name:- "), clsStrings::ToString(h.ProductName, 2)},
        {QStringLiteral("Product Type:- "), clsStrings::ToString(h.ProductType, 3)},
        {QStringLiteral("Version:- "), h.MajorRevision + u'.' + h.MinorRevision},
        {QStringLiteral("Revision:- "), h.Revision},
        {QStringLiteral("Creation Date:- "), h.CreationDate},
    };
    rtbFileInfo->clear();
    QTextCursor cursor(rtbFileInfo->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(Qt::black);
    QTextCharFormat regular;
    regular.setFontWeight(QFont::Normal);
    regular.setForeground(Qt::black);
    bool first = true;
    for (const auto& [label, value] : lines) {
        // The break goes before each line but the first, so six lines get five breaks and the text
        // has no empty line at either end.
        if (!first)
            cursor.insertBlock();
        first = false;
        // Everything before the marker is bold; the marker and the value are not. The
        // texts go in as plain text, whatever the file holds.
        const qsizetype marker = label.indexOf(kMarker);
        // For "File Name:- " the marker is at 9: "File Name" goes in bold, then ":- " and the path
        // in regular weight.
        cursor.insertText(label.left(marker), bold);
        cursor.insertText(label.mid(marker) + value, regular);
    }
    // Inserting leaves the cursor at the end; moving it back shows the text from its top.
    cursor.movePosition(QTextCursor::Start);
    rtbFileInfo->setTextCursor(cursor);
    rtbFileInfo->setCurrentCharFormat(regular);
}

void frmFirmwareUpgrade::cmdUpgrade_Click()
{
    guardedHandler(forms::programTitle(), [this] { upgrade(); });
}

// Checks for ticked units, an open file and a device manager, in that order, and changes nothing
// until all three are there. Then it builds one action that holds all the units and a single file
// entry, queues it, and queues a logout for each unit.
void frmFirmwareUpgrade::upgrade()
{
    // A refusal leaves the tree as it was; it locks once the upgrade is queued.
    const orvanetalun::clsEntriesPtr checked = unitsTree_->CheckedNodes();
    if (!checked || checked->Count() == 0) {
        forms::MsgBox(QStringLiteral("No unit is selected for Firmware Upgrade"), forms::vbCritical);
        return;
    }
    if (!binFile_) {
        forms::MsgBox(QStringLiteral("Open a valid Orvane Firmware file to upgrade selected units"), forms::vbCritical);
        return;
    }
    // Asked for at each click and not stored, since the units explorer that provides it may have
    // been closed in the meantime. The setup may also hold no function at all.
    clsDeviceManager* dm = setup_.deviceManager ? setup_.deviceManager() : nullptr;
    if (!dm) {
        forms::MsgBox(QStringLiteral("The units explorer is not open, so no unit can be upgraded."), forms::vbCritical);
        return;
    }

    QStringList addresses;
    auto action = std::make_shared<clsAction>();
    action->Action = ActionFirmwareUpgrade;
    for (const clsEntryInfoPtr& picked : *checked) {
        // The store's record is preferred to the tree's entry; the entry itself serves when the
        // store is absent or no longer knows the address.
        clsEntryInfoPtr unit = UnitsManager ? UnitsManager->GetUnitInfo(picked->IPAddress()) : nullptr;
        if (!unit)
            unit = picked;
        action->Units()->Add(unit);
        addresses << picked->IPAddress();
    }
    clsEntryInfoPtr file = clsEntryInfo::create();
    file->setSourceFilePath(binFile_->BinFileName);
    file->setSourceFileName(binFile_->BinFileName);
    // Whatever the local file is called, the unit receives it as "app".
    file->setDestFileName(QStringLiteral("app"));
    file->setEntryText(QStringLiteral("app"));
    file->setFileType(orvanetalun::eFileType::tNotOVL);
    file->setEntryType(orvanetalun::eEntryType::tFile);
    // Carries the product read from the header along with the file, converted to the unit name
    // type.
    file->setBinFileType(orvanetalun::fromInt<orvanetalun::eUnitName>(binFile_->ProductName));
    // One ticked unit gives false; two or more give true.
    file->setSilentFirmwareUpgrade(addresses.size() > 1);
    action->Files()->Add(file);

    // Locked only now, after the last refusal, and before the action is handed over, so the ticks
    // cannot change once the upgrade is under way.
    unitsTree_->setLockTree(true);
    dm->Actions().Add(action);
    dm->SetNextAction();
    // The logouts are requested after the upgrade action has been added, one for each address, so
    // they do not come ahead of it.
    for (const QString& address : addresses)
        QueueLogout(*dm, address);
}

void frmFirmwareUpgrade::cmdCheckAll_Click()
{
    unitsTree_->CheckAll();
}

// Clears the progress lines together with the tree's state, so that messages from an earlier run
// do not stand beside a fresh selection. The opened firmware file is kept.
void frmFirmwareUpgrade::cmdResetAll_Click()
{
    lstUpgradeInfo->clear();
    unitsTree_->ResetAll();
}

void frmFirmwareUpgrade::cmdDone_Click()
{
    close();
}

// Adds one sample success line and one sample error line to the progress list; no unit is
// contacted.
void frmFirmwareUpgrade::cmdTestLines_Click()
{
    lstUpgradeInfo->addItem(QStringLiteral("Firmware in ") + kTestUnit1
                            + QStringLiteral(" was upgraded successfully. "));
    lstUpgradeInfo->addItem(QStringLiteral("Error in ") + kTestUnit2 + QStringLiteral(": ") + kTestFile
                            + QStringLiteral(" could not be sent."));
}

void frmFirmwareUpgrade::cmdTestError_Click()
{
    unitsTree_->SetNodeError(kTestUnit1);
}

// Runs for Done and for the window's own close button alike. A minimised window has no useful
// position, so the values stored earlier are kept. Positions are saved in twips because Form_Load
// converts them back from twips.
void frmFirmwareUpgrade::closeEvent(QCloseEvent* event)
{
    if (!isMinimized()) {
        saveSetting(QStringLiteral("FirmwareUpgradeLeft"), QString::number(forms::pixelsToTwips(x())));
        saveSetting(QStringLiteral("FirmwareUpgradeTop"), QString::number(forms::pixelsToTwips(y())));
    }
    binFile_.reset();
    event->accept();
}

} // namespace manager
