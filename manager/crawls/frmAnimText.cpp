/*
 * Drives the window where the lines of a template logo are edited, written out as a new OVL file
 * and queued for the ticked units. Choosing a template sets the manager's template file and
 * reloads it, which rebuilds the group tree and shows group 1. From then on currentGroup_ decides
 * which group the line commands act on, and a new or changed line goes into that group first and
 * into the visible list second. CreateTextLogo has to succeed before SendTextLogo, because the
 * sending step reads the output path and logoFileName_ that the writing step left behind.
 */
#include "manager/crawls/frmAnimText.h"

#include "library/SettingsAccess.h"
#include "manager/model/FileNames.h"
#include "manager/model/LogoUploadCheck.h"

#include "manager/crawls/AnimTextTemplates.h"

#include "library/clsEntryInfo.h"
#include "library/clsFileSys.h"
#include "library/clsOrvansRegistry.h"
#include "manager/model/ManagerLogging.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/vb/Vb.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace crawls;
using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;

namespace {

const QString kAnimText = QStringLiteral("AnimText");
// Tested both before the dialog opens for a new line and again when the finished line arrives.
constexpr int kMaxLinesPerGroup = 4;

// Accepts either kind of slash at the end and otherwise adds a forward one, so "C:/Logos" becomes
// "C:/Logos/" while "C:\Logos\" stays as it is. An empty folder comes out as "/".
QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

// Reads a whole number from the AnimText section. A missing entry counts as "0", a fraction is cut
// off by the cast, and a VbError also ends in 0, so bad stored data places the window at the
// origin instead of stopping it from opening.
int settingNumber(const orvanetalun::clsOrvansRegistry* settings, const QString& key)
{
    try {
        return int(vb::Val(orvanetalun::readSetting(settings, kAnimText, key, QStringLiteral("0"))));
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "settingNumber: the stored number failed:" << e.what();
        return 0;
    }
}

} // namespace

frmAnimText::frmAnimText(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup))
{
    setWindowTitle(QStringLiteral("Text Teasers"));

    const QStyle* st = style();
    // The icons are looked up by these names: FillTemplateList takes "Template", and the group
    // tree gets the whole set through setImageList.
    imgAnimText.insert(QStringLiteral("TextLine"), st->standardIcon(QStyle::SP_FileDialogDetailedView));
    imgAnimText.insert(QStringLiteral("Group"), st->standardIcon(QStyle::SP_DirIcon));
    imgAnimText.insert(QStringLiteral("TextLine2"), st->standardIcon(QStyle::SP_FileDialogListView));
    imgAnimText.insert(QStringLiteral("Template"), st->standardIcon(QStyle::SP_FileIcon));

    Toolbar1 = new QToolBar(this);
    for (const auto& [key, icon] : {std::pair{"New", QStyle::SP_FileIcon},
                                    {"Save", QStyle::SP_DialogSaveButton},
                                    {"Copy", QStyle::SP_FileDialogContentsView},
                                    {"Cut", QStyle::SP_TrashIcon}}) {
        QAction* action = Toolbar1->addAction(st->standardIcon(icon), QString::fromLatin1(key));
        action->setObjectName(QString::fromLatin1(key));
        // The key is copied into the lambda as its own QString, because the lambda outlives the
        // loop that supplies the name.
        connect(action, &QAction::triggered, this, [this, k = QString::fromLatin1(key)] { Toolbar1_ButtonClick(k); });
    }

    Frame2 = new QGroupBox(QStringLiteral("Templates"), this);
    lvTemplates = new QTreeWidget(Frame2);
    Command3 = new QPushButton(QStringLiteral("Load Text Data"), Frame2);
    auto* templatesLayout = new QVBoxLayout(Frame2);
    templatesLayout->addWidget(lvTemplates);
    templatesLayout->addWidget(Command3);

    Frame4 = new QGroupBox(QStringLiteral("Groups"), this);
    tvGroups = new QTreeWidget(Frame4);
    (new QVBoxLayout(Frame4))->addWidget(tvGroups);

    Frame3 = new QGroupBox(QStringLiteral("Text Lines"), this);
    lvElements = new QTreeWidget(Frame3);
    Command4 = new QPushButton(QStringLiteral("New..."), Frame3);
    Command6 = new QPushButton(QStringLiteral("Edit..."), Frame3);
    Command5 = new QPushButton(QStringLiteral("Delete"), Frame3);
    auto* lineButtons = new QHBoxLayout;
    lineButtons->addWidget(Command4);
    lineButtons->addWidget(Command6);
    lineButtons->addWidget(Command5);
    auto* linesLayout = new QVBoxLayout(Frame3);
    linesLayout->addWidget(lvElements);
    linesLayout->addLayout(lineButtons);

    Frame5 = new QGroupBox(QStringLiteral("Units"), this);
    auto* unitsLayout = new QVBoxLayout(Frame5);
    // Adding the widget to this layout makes Frame5 its parent, although the widget is only
    // borrowed from the unit source. The destructor has to take it out again.
    if (setup_.units && setup_.units->widget())
        unitsLayout->addWidget(setup_.units->widget());

    Command8 = new QPushButton(QStringLiteral("Upload"), this);
    Command7 = new QPushButton(QStringLiteral("Exit"), this);
    StatusBar1 = new QStatusBar(this);
    stat_ = new QLabel(StatusBar1);
    stat_->setObjectName(QStringLiteral("stat"));
    StatusBar1->addWidget(stat_, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(Frame2);
    left->addWidget(Frame4);
    auto* right = new QVBoxLayout;
    right->addWidget(Frame5);
    auto* commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(Command8);
    commands->addWidget(Command7);
    right->addLayout(commands);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(Frame3, 1);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Toolbar1);
    layout->addLayout(columns, 1);
    layout->addWidget(StatusBar1);
    resize(760, 480);

    connect(lvTemplates, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvTemplates_ItemClick(item); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });

    // Opening.
    move(forms::twipsToPixels(settingNumber(setup_.settings.get(), QStringLiteral("AnimTextLeft"))),
         forms::twipsToPixels(settingNumber(setup_.settings.get(), QStringLiteral("AnimTextTop"))));
    // The outer withSlash covers both cases, so templateFile can append a bare file name whether
    // the folder was given or derived from the program's own.
    templatesFolder_ = withSlash(setup_.templatesFolder.isEmpty()
                                     ? withSlash(QCoreApplication::applicationDirPath()) + kTemplatesFolderName
                                     : setup_.templatesFolder);

    animTextTree_ = new clsAnimTextGroupTree(this);
    animTextTree_->setImageList(imgAnimText);
    connect(animTextTree_, &clsAnimTextGroupTree::NodeClicked, this,
            [this](QTreeWidgetItem* node) { AnimTextTree_NodeClicked(node); });
    animTextTree_->setGroupTreeView(tvGroups);
    elementList_.setMyList(lvElements);

    // LoadTemplate takes no path, so the template file has to be set before LoadTemplateTree runs.
    logoManager_.setTempleteFile(templateFile(1));
    LoadTemplateTree();
    // LoadTemplateTree sets this title only when the template has a group; setting it here gives
    // the frame a caption for an empty template too.
    Frame3->setTitle(QStringLiteral("Text Groups: Group 1"));
    FillTemplateList();
}

frmAnimText::~frmAnimText()
{
    // The dialog holds this window as its receiver, so it is deleted while the window's members
    // still exist. As a QPointer, dialog_ is already null if the dialog was destroyed earlier.
    if (dialog_)
        delete dialog_.data();
    // Left as a child, the unit widget would be deleted together with this window's own controls.
    if (setup_.units && setup_.units->widget())
        setup_.units->widget()->setParent(nullptr); // the tree belongs to its source
}

// Number 1 gives the first built-in template; any other number gives the second.
QString frmAnimText::templateFile(int number) const
{
    return templatesFolder_ + (number == 1 ? kBuiltInTemplate1 : kBuiltInTemplate2);
}

void frmAnimText::FillTemplateList()
{
    lvTemplates->setColumnCount(1);
    lvTemplates->setHeaderLabels({QString()});
    lvTemplates->setRootIsDecorated(false);
    // Leaves 50 twips free beside the column. The lower bound of 0 matters while the list is still
    // narrower than that margin.
    lvTemplates->setColumnWidth(0, std::max(0, lvTemplates->width() - forms::twipsToPixels(50)));
    for (const auto& [key, text] : {std::pair{"Key1", "QRT Lidmark 1"}, {"Key2", "QRT Lidmark 2"}}) {
        auto* item = new QTreeWidgetItem(lvTemplates, {QString::fromLatin1(text)});
        // lvTemplates_ItemClick decides by this key, not by the caption, so a caption can change
        // freely but a new key needs a branch there.
        item->setData(0, AnimTextKeyRole, QString::fromLatin1(key));
        item->setIcon(0, imgAnimText.value(QStringLiteral("Template")));
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
    }
}

void frmAnimText::setStatus(const QString& text)
{
    stat_->setText(text);
}

QString frmAnimText::statusText() const
{
    return stat_->text();
}

void frmAnimText::AddUnits(const clsEntries* units)
{
    if (units && setup_.units)
        setup_.units->CheckNodes(*units);
}

// Group numbers start at 1, and 0 means that none has been chosen. The range is tested on every
// call because loading another template can leave currentGroup_ beyond the new count; callers have
// to expect a null result.
clsAnimTextGroupPtr frmAnimText::currentGroupObject()
{
    const auto groups = logoManager_.AnimTextGroups();
    if (currentGroup_ < 1 || currentGroup_ > groups->Count())
        return nullptr;
    return groups->Item(int(currentGroup_));
}

// The limit is tested here as well as in Command4_Click, so a group that holds 4 lines refuses a
// fifth whichever way it arrives.
void frmAnimText::ReceiveNewElemnt(clsAnimTextElementPtr element)
{
    const auto group = currentGroupObject();
    if (!group || !element)
        return;
    const auto elements = group->AnimTextElements();
    if (elements->Count() >= kMaxLinesPerGroup)
        return;
    try {
        const QString key = elements->NextKey();
        // The element carries the same key that the collection files it under. Edit and Delete
        // later find the line by the key the list returns for the selected row, so the group, the
        // element and the list must agree on it.
        element->setKey(key);
        const auto added = elements->Add(element, key);
        // This counter rises on each add and each edit and is not lowered by a delete or a
        // template change, so it is not the number of lines in the group.
        ++lineCounter_;
        elementList_.AddElement(*added, key, lineCounter_);
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "frmAnimText::ReceiveNewElemnt failed:" << e.what();
    }
}

// The second argument is not used: the element's own key selects the line in the group and in the
// list, so the caller must leave that key as it was when editing began.
void frmAnimText::ModifyElement(clsAnimTextElementPtr element, const QString&)
{
    const auto group = currentGroupObject();
    if (!group || !element)
        return;
    group->Modify(*element, element->Key());
    ++lineCounter_;
    elementList_.ModfiyElement(*element, element->Key());
}

void frmAnimText::AnimTextTree_NodeClicked(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // The node's tag is its group number. A tag that is missing or not numeric converts to 0 and
    // the click is ignored, while a tag of "3" makes group 3 current.
    const int number = node->data(0, AnimTextTagRole).toString().toInt();
    if (number == 0)
        return;
    elementList_.clearAll();
    // Has to be set before currentGroupObject is called, which reads it. The list was emptied
    // beforehand, so a number without a group leaves an empty list and not the lines of the group
    // shown before.
    currentGroup_ = int16_t(number);
    if (const auto group = currentGroupObject())
        elementList_.AddGroupElemnts(*group->AnimTextElements());
    Frame3->setTitle(QStringLiteral("Text Groups: ") + node->text(0));
}

// Empties both views, reads the template that is set and adds one node per group. With no groups
// currentGroup_ keeps its old value, but currentGroupObject then returns null because the count is
// 0.
void frmAnimText::LoadTemplateTree()
{
    animTextTree_->RemoveAll();
    elementList_.clearAll();
    logoManager_.LoadTemplate();
    const int count = logoManager_.AnimTextGroups()->Count();
    for (int i = 0; i < count; ++i)
        animTextTree_->AddNode(clsAnimTextGroupTree::GroupNode);
    if (count > 0) {
        currentGroup_ = 1;
        // Goes through the click handler so that list, title and current group are set in one
        // place; the handler ignores a null node.
        AnimTextTree_NodeClicked(animTextTree_->node(QStringLiteral("Group 1")));
    }
}

void frmAnimText::lvTemplates_ItemClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString key = item->data(0, AnimTextKeyRole).toString();
    if (key == QLatin1String("Key1"))
        logoManager_.setTempleteFile(templateFile(1));
    else if (key == QLatin1String("Key2"))
        logoManager_.setTempleteFile(templateFile(2));
    // Runs for every item, so clicking the template already in use loads it again from its file.
    LoadTemplateTree();
}

void frmAnimText::Command3_Click()
{
    try {
        // With CancelError on, a cancelled dialog raises a VbError. That jumps past the reload
        // into the catch below, and the current template stays loaded.
        CD1.setCancelError(true);
        CD1.setDialogTitle(QStringLiteral("Get Template File"));
        CD1.setFilter(QStringLiteral("Orvane OVL Template (*.ovl)|*.ovl"));
        CD1.setFlags(forms::cdlOFNHideReadOnly);
        CD1.showOpen();
        const QString name = CD1.fileName();
        // A name still equal to the bare pattern "*.ovl" means that no file was picked.
        if (name != QLatin1String("*.ovl") && !name.isEmpty()) {
            logoManager_.setTempleteFile(name);
            LoadTemplateTree();
        }
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "frmAnimText::Command3_Click failed:" << e.what();
    }
}

// Creates the dialog on first use and again if it has been destroyed meanwhile, which the QPointer
// shows as null. The owner position is taken at creation, so later moves of this window are not
// passed on to an existing dialog.
frmEnterElementText* frmAnimText::dialog()
{
    if (!dialog_) {
        frmEnterElementText::Setup s;
        s.settings = setup_.settings;
        s.ownerTwips = QPoint(forms::pixelsToTwips(x()), forms::pixelsToTwips(y()));
        s.fontFolders = setup_.fontFolders;
        dialog_ = new frmEnterElementText(std::move(s), this, this);
        // The dialog is a child widget for ownership; without this flag it would be drawn inside
        // this window instead of as a window of its own.
        dialog_->setWindowFlag(Qt::Window);
    }
    return dialog_;
}

void frmAnimText::Command4_Click()
{
    const auto group = currentGroupObject();
    if (!group || group->AnimTextElements()->Count() >= kMaxLinesPerGroup)
        return;
    frmEnterElementText* d = dialog();
    d->setTextEntryState(frmEnterElementText::AddLine);
    // Qt applies a change of modality only when a window is shown, so this has to come before
    // show.
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
}

void frmAnimText::Command6_Click()
{
    try {
        const QString key = elementList_.SelectedLine();
        const auto group = currentGroupObject();
        if (key.isEmpty() || !group)
            return;
        // Item is asked with the key from the list. If it raises, the catch leaves the dialog's
        // state and text untouched.
        const auto element = group->AnimTextElements()->Item(key);
        frmEnterElementText* d = dialog();
        d->setTextEntryState(frmEnterElementText::EditLine);
        d->GetTextLine(*element);
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "frmAnimText::Command6_Click failed:" << e.what();
    }
}

void frmAnimText::Command5_Click()
{
    const QString key = elementList_.SelectedLine();
    const auto group = currentGroupObject();
    if (key.isEmpty() || !group)
        return;
    elementList_.RemoveElement(key);
    try {
        group->AnimTextElements()->Remove(key);
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "frmAnimText::Command5_Click: AnimTextElements failed:" << e.what();
    }
}

void frmAnimText::Command8_Click()
{
    // Each upload writes a logo first. A cancelled save dialog or a failed write ends here, so an
    // older output file is not sent in its place.
    if (CreateTextLogo())
        SendTextLogo();
}

void frmAnimText::Toolbar1_ButtonClick(const QString& key)
{
    if (key.toUpper() == QLatin1String("SAVE"))
        CreateTextLogo();
}

void frmAnimText::Command7_Click()
{
    if (dialog_)
        dialog_->close();
    // As a child of the main window's area the frame goes with the window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

// Asks for a file name, refuses the template itself, writes the logo and only then remembers its
// folder and name. A cancel and each failure return false, which Command8_Click takes as the sign
// not to send.
bool frmAnimText::CreateTextLogo()
{
    setStatus(QStringLiteral("Creating Logo..."));
    const QString folder = orvanetalun::readSetting(setup_.settings.get(), QStringLiteral("DynamicCrawl"),
                                                    QStringLiteral("Load"), setup_.appDataFolder);
    // The pattern in the file name makes the dialog start in the folder used last. The same string
    // is compared afterwards, to recognise a dialog that was confirmed without a name.
    const QString preset = withSlash(folder) + QStringLiteral("*.ovl");
    QString path;
    try {
        CD1.setCancelError(true);
        CD1.setFilter(QStringLiteral("OVL Files (*.ovl)|*.ovl"));
        CD1.setFilterIndex(1);
        CD1.setFlags(forms::cdlOFNOverwritePrompt | forms::cdlOFNHideReadOnly);
        CD1.setFileName(preset);
        CD1.setDialogTitle(QStringLiteral("Save File"));
        CD1.showSave();
        path = CD1.fileName();
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "frmAnimText::CreateTextLogo failed:" << e.what();
        return false;
    }
    if (path == preset || path.isEmpty())
        return false;
    setStatus(QStringLiteral("Creating Logo, please wait..."));

    // The logo is made from the template, so saving over it would replace the source that later
    // logos need.
    if (clsAnimTextManger::isSameFile(path, logoManager_.TempleteFile())) {
        forms::MsgBox(QStringLiteral("The logo cannot be written over its own template. Choose another file name."),
                      forms::vbCritical, QStringLiteral("TALUN Vova"));
        return false;
    }
    // The operator has agreed to replace the file: a read-only one is made writable for the
    // write and keeps its protection when the write fails.
    QFile existing(path);
    const auto permissions = existing.permissions();
    // True only when the file exists, lacked the owner's write permission and could be given it.
    // The restore after a failed write therefore touches nothing but a file whose permissions were
    // changed here.
    const bool madeWritable = existing.exists() && !(permissions & QFileDevice::WriteOwner)
                              && existing.setPermissions(permissions | QFileDevice::WriteOwner);

    logoManager_.setOutputFile(path);
    if (!logoManager_.WriteTextAnim()) {
        if (madeWritable)
            existing.setPermissions(permissions);
        forms::MsgBox(QStringLiteral("There was an error creating the animation logo."), forms::vbCritical,
                      QStringLiteral("TALUN Vova"));
        return false;
    }
    orvanetalun::clsFileSys files;
    // Stored only after a successful write, so a cancelled or failed attempt does not move the
    // folder in which the next save dialog starts.
    orvanetalun::writeSetting(setup_.settings.get(), QStringLiteral("DynamicCrawl"), QStringLiteral("Load"),
                              files.GetFilePath(path));
    logoFileName_ = files.GetFileName(path);
    setStatus(QStringLiteral("Logo ") + logoFileName_ + QStringLiteral(" was created successfully."));
    return true;
}

void frmAnimText::SendTextLogo()
{
    auto entry = std::make_shared<clsEntryInfo>();
    entry->setSourceFilePath(logoManager_.OutputFile());
    entry->setEntryType(orvanetalun::eEntryType::tFile);
    entry->setSourceFileName(logoFileName_);
    // stripExtensionOn may be unset, and calling an empty std::function throws, so it is tested
    // first. Only the destination name loses the extension; the source name keeps it.
    const bool strip = setup_.stripExtensionOn && setup_.stripExtensionOn();
    entry->setDestFileName(strip ? manager::clsStripExtension::StripExtension(logoFileName_) : logoFileName_);
    entry->setFileType(orvanetalun::eFileType::tOVL);
    clsEntries files;
    files.Add(entry, logoManager_.OutputFile());

    if (!setup_.sender)
        return;
    // Opened and checked once: the upload sends those bytes.
    std::shared_ptr<const UploadSources> sources;
    // An empty refusal means that the file was accepted. The sources filled in here are then moved
    // into QueueUpload.
    if (const QString refusal = uploadRefusal(files, &sources); !refusal.isEmpty()) {
        setStatus(refusal);
        forms::MsgBox(refusal, forms::vbExclamation);
        return;
    }
    // Asks for the ticked units anew on each call, so the state query and the upload get separate
    // lists. Without a unit source the list is empty.
    auto units = [this] { return setup_.units ? setup_.units->CheckedNodes() : std::make_shared<clsEntries>(); };
    setup_.sender->QueueLogoState(*units(), files);
    const orvanetalun::clsEntriesPtr targets = units();
    setup_.sender->QueueUpload(*targets, files, std::move(sources));
    // The created text stays; what became of the file follows it.
    const qint32 n = targets ? targets->Count() : 0;
    const QString created = QStringLiteral("Logo ") + logoFileName_ + QStringLiteral(" was created successfully");
    // The count is looked at after queueing and only chooses the message: 1 gives "1 unit", 3
    // gives "3 units", and 0 tells the operator that nothing was sent.
    if (n == 0)
        setStatus(created + QStringLiteral("; no unit is ticked, so it was not sent."));
    else
        setStatus(created
                  + QStringLiteral("; its upload to %1 %2 has started (the units explorer shows how each ends).")
                        .arg(n)
                        .arg(n == 1 ? QStringLiteral("unit") : QStringLiteral("units")));
}

void frmAnimText::closeEvent(QCloseEvent* event)
{
    // The saved_ flag limits the writing to the first close event that gets this far. A minimised
    // window is left out because its position is not the one to reopen at.
    if (!saved_ && setup_.settings && !isMinimized()) {
        saved_ = true;
        orvanetalun::writeSetting(setup_.settings.get(), kAnimText, QStringLiteral("AnimTextLeft"),
                                  QString::number(forms::pixelsToTwips(x())));
        orvanetalun::writeSetting(setup_.settings.get(), kAnimText, QStringLiteral("AnimTextTop"),
                                  QString::number(forms::pixelsToTwips(y())));
    }
    QWidget::closeEvent(event);
}
