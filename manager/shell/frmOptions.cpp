/*
 * Lets the user change program options in a dialog with a tree on the left and a stack of pages on
 * the right. The constructor builds the widgets, connects the handlers, then fills everything from
 * the OptionsContext and the settings store. Folder choices and the strip-extension flag wait in
 * the dialog until OK copies them to the program's variables and saves them. The enhanced-font box
 * differs: a toggle is stored at once, and Cancel writes the loaded value back. The delete buttons
 * act immediately, and Cancel does not undo them.
 */
#include "manager/shell/frmOptions.h"

#include "common/HandlerGuard.h"
#include "library/SettingsAccess.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/model/FileNames.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Vb.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manager {

namespace {

const QString kData = QStringLiteral("Data");
const QString kCrawl = QStringLiteral("Crawl");
const QString kUseEnhancedFont = QStringLiteral("UseEnhancedFont");
const QString kBrowseTitle = QStringLiteral("Select A Directory");
// Lies outside the page indexes 0 to 2, so showPage falls back to the empty page for a node that
// carries it.
constexpr int kNoPage = 99;
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int TagRole = Qt::UserRole + 2;

QString bit(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

bool DeleteAllFilesIn(const QString& folder)
{
    QDir dir(folder);
    // An empty path must be refused here: QDir takes it as the current directory, whose files
    // would then be deleted.
    if (folder.isEmpty() || !dir.exists())
        return false;
    // Hidden adds dot files and System adds entries such as broken links, which a plain Files
    // listing leaves out.
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    for (const QFileInfo& f : dir.entryInfoList(files))
        clsFileSystemObject::DeleteFile(f.filePath());
    // Success is judged by listing the folder again with the same filter, not by what the single
    // deletions report. A folder that held no files to begin with therefore gives true.
    return dir.entryList(files).isEmpty();
}

// Form_Load has to come last, as it uses the tree, the pages and the boxes. The handlers are
// connected by then, so a check box that Form_Load changes already fires its toggled handler.
frmOptions::frmOptions(OptionsContext context, QWidget* parent) : QDialog(parent), context_(std::move(context))
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));

    tvOptions = new QTreeWidget(this);
    tvOptions->setHeaderHidden(true);
    tvOptions->setFixedWidth(150);
    lblHeader = new QLabel(this);
    QFont headerFont = lblHeader->font();
    headerFont.setBold(true);
    lblHeader->setFont(headerFont);

    // Page 0: Files.
    Frame1[0] = new QWidget(this);
    auto* upload = new QGroupBox(QStringLiteral("Upload"), Frame1[0]);
    chkStripEXtension = new QCheckBox(QStringLiteral("Strip Files Extension"), upload);
    (new QVBoxLayout(upload))->addWidget(chkStripEXtension);
    auto* temp = new QGroupBox(QStringLiteral("Temporary Files Path"), Frame1[0]);
    txtTempPath = new QLineEdit(temp);
    cmdBrowse = new QPushButton(QStringLiteral("..."), temp);
    cmdBrowse->setFixedWidth(30);
    cmdDelete = new QPushButton(QStringLiteral("Delete Temporary Files"), temp);
    auto* tempLayout = new QVBoxLayout(temp);
    auto* tempRow = new QHBoxLayout;
    tempRow->addWidget(txtTempPath, 1);
    tempRow->addWidget(cmdBrowse);
    tempLayout->addLayout(tempRow);
    tempLayout->addWidget(cmdDelete, 0, Qt::AlignLeft);
    auto* filesLayout = new QVBoxLayout(Frame1[0]);
    filesLayout->addWidget(upload);
    filesLayout->addWidget(temp);
    filesLayout->addStretch(1);

    // Page 1: Log Files.
    auto* logs = new QGroupBox(QStringLiteral("Log Files"), this);
    Frame1[1] = logs;
    Command2 = new QPushButton(QStringLiteral("Delete Daily Log Files"), logs);
    Command1 = new QPushButton(QStringLiteral("Delete Units Log Files"), logs);
    auto* logsLayout = new QVBoxLayout(logs);
    logsLayout->addWidget(Command2, 0, Qt::AlignLeft);
    logsLayout->addWidget(Command1, 0, Qt::AlignLeft);
    logsLayout->addStretch(1);

    // Page 2: Crawl Options.
    auto* crawl = new QGroupBox(QStringLiteral("Crawl Path"), this);
    Frame1[2] = crawl;
    txtCrawlPath = new QLineEdit(crawl);
    Command3 = new QPushButton(QStringLiteral("..."), crawl);
    Command3->setFixedWidth(30);
    chkEnhancedFont = new QCheckBox(QStringLiteral("Enhanced Font Support"), crawl);
    auto* crawlLayout = new QVBoxLayout(crawl);
    auto* crawlRow = new QHBoxLayout;
    crawlRow->addWidget(txtCrawlPath, 1);
    crawlRow->addWidget(Command3);
    crawlLayout->addLayout(crawlRow);
    crawlLayout->addWidget(chkEnhancedFont);
    crawlLayout->addStretch(1);

    pages_ = new QStackedWidget(this);
    for (QWidget* page : Frame1)
        pages_->addWidget(page);
    // Kept out of Frame1, so currentPage finds no match and returns -1 while this empty page is
    // up.
    noPage_ = new QWidget(this);
    pages_->addWidget(noPage_);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOK->setDefault(true);

    auto* right = new QVBoxLayout;
    right->addWidget(lblHeader);
    right->addWidget(pages_, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(tvOptions);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(520, 300);

    const QString program = forms::programTitle();
    // Wraps a handler for connect. The slot copies the title and the member pointer because both
    // locals are gone by the time a signal fires.
    auto guarded = [this, program](void (frmOptions::*handler)()) {
        return [this, program, handler] { guardedHandler(program, [&] { (this->*handler)(); }); };
    };
    connect(tvOptions, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { tvOptions_NodeClick(node); });
    connect(chkEnhancedFont, &QCheckBox::toggled, this, guarded(&frmOptions::chkEnhancedFont_Click));
    connect(chkStripEXtension, &QCheckBox::toggled, this, guarded(&frmOptions::chkStripEXtension_Click));
    connect(cmdBrowse, &QPushButton::clicked, this, guarded(&frmOptions::cmdBrowse_Click));
    connect(Command3, &QPushButton::clicked, this, guarded(&frmOptions::Command3_Click));
    connect(cmdDelete, &QPushButton::clicked, this, guarded(&frmOptions::cmdDelete_Click));
    connect(Command1, &QPushButton::clicked, this, guarded(&frmOptions::Command1_Click));
    connect(Command2, &QPushButton::clicked, this, guarded(&frmOptions::Command2_Click));
    connect(cmdOK, &QPushButton::clicked, this, guarded(&frmOptions::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this, guarded(&frmOptions::cmdCancel_Click));

    Form_Load();
}

frmOptions::~frmOptions() = default;

void frmOptions::saveSetting(const QString& section, const QString& key, const QString& value) const
{
    // The store is only borrowed for the call; the shared pointer in context_ keeps it alive as
    // long as the dialog.
    orvanetalun::writeSetting(context_.settings.get(), section, key, value);
}

void frmOptions::Form_Load()
{
    struct Node {
        const char* text;
        const char* key;
        int tag;
    };
    const Node nodes[] = {{"General", "Root", kNoPage},
                          {"Files", "Files", 0},
                          {"Log Files", "LogFiles", 1},
                          {"Crawl Options", "CrawlOptions", 2}};
    QTreeWidgetItem* root = nullptr;
    QTreeWidgetItem* files = nullptr;
    QTreeWidgetItem* last = nullptr;
    for (const Node& n : nodes) {
        // The first entry becomes the top-level node and the later ones its children, so the root
        // must stay first in the table.
        auto* item = root ? new QTreeWidgetItem(root) : new QTreeWidgetItem(tvOptions);
        item->setText(0, QString::fromLatin1(n.text));
        item->setData(0, KeyRole, QString::fromLatin1(n.key));
        item->setData(0, TagRole, QString::number(n.tag));
        if (!root)
            root = item;
        if (n.tag == 0)
            files = item;
        last = item;
    }
    tvOptions->scrollToItem(last); // makes the last node visible: the root opens
    root->setExpanded(true);
    tvOptions->setCurrentItem(files);
    // Making an item current does not emit itemClicked, so the first page has to be shown by hand.
    showPage(files->text(0), 0);

    txtTempPath->setText(context_.TempFilesFolder ? *context_.TempFilesFolder : QString());
    txtCrawlPath->setText(context_.CrawlFilesFolder ? *context_.CrawlFilesFolder : QString());
    chkStripEXtension->setChecked(context_.StripExtensionOn && *context_.StripExtensionOn);

    // Cleared only after the boxes are filled: checking the strip-extension box above runs its
    // handler and sets stripExtensionClicked_. Without this reset, OK would save an option the
    // user never touched.
    tempPathChosen_ = false;
    crawlPathChosen_ = false;
    stripExtensionClicked_ = false;

    const QString stored =
        orvanetalun::readSetting(context_.settings.get(), kCrawl, kUseEnhancedFont, QStringLiteral("1"));
    // Any non-zero number counts as on, so a stored "5" loads as 1. A setting that is absent reads
    // as "1" and loads as on too.
    enhancedFontAtLoad_ = vb::Val(stored) != 0 ? 1 : 0;
    chkEnhancedFont->setChecked(enhancedFontAtLoad_ == 1);
    // Needed when the stored value is "0": the box is unchecked already, no toggled signal comes,
    // and enhancedFont_ would keep its initial 1. OK would then announce a font change that nobody
    // made.
    enhancedFont_ = enhancedFontAtLoad_;
}

void frmOptions::showPage(const QString& text, int page)
{
    lblHeader->setText(text + u' ');
    // The range is tested before Frame1 is indexed. Page 2 gives Frame1[2], while 99 or a negative
    // number gives the empty page.
    pages_->setCurrentWidget(page >= 0 && page < int(Frame1.size()) ? Frame1[size_t(page)] : noPage_);
}

int frmOptions::currentPage() const
{
    for (size_t i = 0; i < Frame1.size(); ++i) {
        if (pages_->currentWidget() == Frame1[i])
            return int(i);
    }
    return -1;
}

void frmOptions::tvOptions_NodeClick(QTreeWidgetItem* node)
{
    // The tag was stored as text and is turned back into a number here: "1" opens the log files
    // page, and the root's "99" shows its header over the empty page.
    if (node)
        showPage(node->text(0), int(vb::Val(node->data(0, TagRole).toString())));
}

// Stores the new state without waiting for OK. enhancedFontAtLoad_ stays as loaded, because OK
// compares against it and Cancel restores it.
void frmOptions::chkEnhancedFont_Click()
{
    enhancedFont_ = chkEnhancedFont->isChecked() ? 1 : 0;
    saveSetting(kCrawl, kUseEnhancedFont, bit(enhancedFont_ == 1));
}

void frmOptions::chkStripEXtension_Click()
{
    stripExtensionClicked_ = true;
}

// An empty result leaves both the box and the flag as they were, so a cancelled browse does not
// take back an earlier choice.
void frmOptions::browse(QLineEdit* box, bool& chosen)
{
    const QString folder = forms::browseForFolder(kBrowseTitle, box->text());
    if (folder.isEmpty())
        return;
    box->setText(folder);
    chosen = true;
}

void frmOptions::cmdBrowse_Click()
{
    browse(txtTempPath, tempPathChosen_);
}

void frmOptions::Command3_Click()
{
    browse(txtCrawlPath, crawlPathChosen_);
}

void frmOptions::cmdDelete_Click()
{
    // Works on the folder the program uses now, not on the text in the box: a folder just picked
    // with Browse counts only after OK.
    const QString folder = context_.TempFilesFolder ? *context_.TempFilesFolder : QString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        // Everything in the folder goes, read-only files too: ask first.
        const int answer = forms::MsgBox(QStringLiteral("Delete all files in the temporary files folder \"%1\"?")
                                             .arg(QDir::toNativeSeparators(folder)),
                                         forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2);
        if (answer != forms::vbYes)
            return;
    }
    // An empty or missing folder skips the question above and ends in the failure message, since
    // DeleteAllFilesIn returns false for it.
    if (DeleteAllFilesIn(folder))
        forms::MsgBox(QStringLiteral("All temporary files were deleted."), forms::vbInformation);
    else
        forms::MsgBox(QStringLiteral("Some temporary files could not be deleted."), forms::vbCritical);
}

// Shared by both log buttons: units selects which logs are closed and which messages appear.
// Without a device manager there is nothing to close, and the files are deleted straight away.
void frmOptions::deleteLogs(const QString& folder, bool units)
{
    // Every open log is closed first: a file deleted while open would take every later line
    // where nobody can read it. Each log opens a new file with its next line.
    if (clsDeviceManager* dm = context_.DeviceManager) {
        if (units) {
            for (const clsFTPConnectionPtr& connection : dm->FTPConnections())
                connection->ClearLog();
        } else {
            dm->ClearLog();
        }
    }
    // The isDir test makes a missing folder count as done. DeleteAllFilesIn alone returns false
    // for it, and the user would be told that files were left.
    const bool left = QFileInfo(folder).isDir() && !DeleteAllFilesIn(folder);
    if (left)
        forms::MsgBox(units ? QStringLiteral("Some units log files could not be deleted.")
                            : QStringLiteral("Some daily log files could not be deleted."),
                      forms::vbCritical);
    else
        forms::MsgBox(units ? QStringLiteral("All units log files were deleted.")
                            : QStringLiteral("All daily log files were deleted."),
                      forms::vbInformation);
}

void frmOptions::Command1_Click()
{
    deleteLogs(context_.LogFilesFolder, true);
}

void frmOptions::Command2_Click()
{
    deleteLogs(context_.DailyLogsFolder, false);
}

void frmOptions::cmdOK_Click()
{
    // The flag is set by browse alone, so an untouched path is neither saved nor created. The text
    // is read now, so edits made in the box after browsing are included.
    if (tempPathChosen_ && context_.TempFilesFolder) {
        *context_.TempFilesFolder = txtTempPath->text();
        saveSetting(kData, QStringLiteral("TempFilesPath"), *context_.TempFilesFolder);
        if (context_.CreateFolderIfMissing)
            context_.CreateFolderIfMissing(*context_.TempFilesFolder);
    }
    if (crawlPathChosen_ && context_.CrawlFilesFolder) {
        *context_.CrawlFilesFolder = txtCrawlPath->text();
        saveSetting(kData, QStringLiteral("CrawlFilePath"), *context_.CrawlFilesFolder);
        if (context_.CreateFolderIfMissing)
            context_.CreateFolderIfMissing(*context_.CrawlFilesFolder);
    }
    // Reaches three places: the program's variable, the running device manager if there is one,
    // and the settings store. The first two are optional; the store is written regardless.
    if (stripExtensionClicked_ && chkStripEXtension->checkState() != Qt::PartiallyChecked) {
        const bool on = chkStripEXtension->checkState() == Qt::Checked;
        if (context_.StripExtensionOn)
            *context_.StripExtensionOn = on;
        if (context_.DeviceManager)
            context_.DeviceManager->setStripExtensionFlag(on);
        saveSetting(kData, QStringLiteral("StripExtension"), bit(on));
    }
    // Compares the end state with the loaded one, not the number of clicks: going from 1 to 0 and
    // back to 1 says nothing.
    if (enhancedFont_ != enhancedFontAtLoad_)
        forms::MsgBox(QStringLiteral("Font changes will take effect next time you run TALUN"), forms::vbInformation);
    // Set before closing, so that a reject arriving later does not run the cancel handler and put
    // the old font setting back.
    closing_ = true;
    accept();
}

void frmOptions::cmdCancel_Click()
{
    // Undoes what chkEnhancedFont_Click stored. The paths and the strip-extension flag need no
    // such step, as nothing writes them before OK.
    saveSetting(kCrawl, kUseEnhancedFont, bit(enhancedFontAtLoad_ == 1));
    closing_ = true;
    // The base class is named explicitly; a plain reject() would go through the override below
    // first.
    QDialog::reject();
}

// Routes Escape and the close button through cmdCancel_Click, so they restore the font setting as
// Cancel does. closing_ is never cleared and Form_Load runs only in the constructor, so one dialog
// object serves one showing.
void frmOptions::reject()
{
    if (closing_) {
        QDialog::reject();
        return;
    }
    guardedHandler(forms::programTitle(), [this] { cmdCancel_Click(); });
}

} // namespace manager
