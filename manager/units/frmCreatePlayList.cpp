/*
 * Writes a playlist that pairs one logo file with one wave file and, when a unit is set, queues
 * its upload. The explorer's file names fill both boxes, and the unit supplies the address for the
 * queue. Create Playlist checks the name and the files, writes the playlist to disk, checks the
 * upload against that written file and queues the upload before a new listing. A failed step shows
 * a message and leaves the window open with its input.
 */
#include "manager/units/frmCreatePlayList.h"

#include "common/HandlerGuard.h"
#include "library/clsEntries.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/model/LogoUploadCheck.h"
#include "manager/units/UnitFields.h"
#include "manager/units/UnitPlaylist.h"
#include "platform/forms/MsgBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;

namespace manager {

frmCreatePlayList::frmCreatePlayList(clsDeviceManager& deviceManager, const QString& playlistFilesFolder,
                                     QWidget* parent)
    : QDialog(parent), deviceManager_(deviceManager), playlistFilesFolder_(playlistFilesFolder)
{
    setObjectName(QStringLiteral("frmCreatePlayList"));
    setWindowTitle(QStringLiteral("Playlist Editor"));
    // The window frees itself once closed, so a caller must not keep a plain pointer to it beyond
    // that.
    setAttribute(Qt::WA_DeleteOnClose);

    txtUnitName = new QLineEdit(this);
    txtUnitName->setReadOnly(true);
    txtIP = new QLineEdit(this);
    txtIP->setReadOnly(true);
    txtFileName = new QLineEdit(this);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Create Playlist in: "), txtUnitName);
    top->addRow(QStringLiteral("IP Address:"), txtIP);
    top->addRow(QStringLiteral("Playlist Name: "), txtFileName);

    auto* files = new QGroupBox(QStringLiteral("Associate Files"), this);
    cmbLogoFile = new QComboBox(files);
    cmbLogoFile->setEditable(true);
    cmbWaveFile = new QComboBox(files);
    cmbWaveFile->setEditable(true);
    auto* row = new QHBoxLayout(files);
    row->addWidget(new QLabel(QStringLiteral("Logo File:"), files));
    row->addWidget(cmbLogoFile, 1);
    row->addWidget(new QLabel(QStringLiteral("Wave File:"), files));
    row->addWidget(cmbWaveFile, 1);

    Command2 = new QPushButton(QStringLiteral("Create Playlist"), this);
    Command1 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(files);
    layout->addLayout(makeButtonRow({Command2, Command1}));
    connect(Command2, &QPushButton::clicked, this, &frmCreatePlayList::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &frmCreatePlayList::Command1_Click);
}

// Both boxes get the same full list, since nothing here tells logo files from wave files. They are
// editable, so the names used later are whatever text they show, listed or typed.
void frmCreatePlayList::setFTPFiles(const QStringList& entryTexts)
{
    files_ = entryTexts;
    if (entryTexts.isEmpty())
        return;
    for (QComboBox* box : {cmbLogoFile, cmbWaveFile}) {
        box->clear();
        box->addItems(entryTexts);
        box->setCurrentIndex(0);
    }
}

// A null unit blanks both fields; createPlaylist then writes the playlist and queues nothing.
void frmCreatePlayList::setFTPUnit(const clsEntryInfoPtr& unit)
{
    unit_ = unit;
    txtIP->setText(unit ? unit->IPAddress() : QString());
    txtUnitName->setText(unit ? unit->EntryText() : QString());
}

void frmCreatePlayList::Command2_Click()
{
    guardedHandler(forms::programTitle(), [this] { createPlaylist(); });
}

void frmCreatePlayList::Command1_Click()
{
    close();
}

// The order matters: the upload check reads the playlist from disk, so the file must be written
// first. If the upload is refused, the written file therefore stays in the folder.
void frmCreatePlayList::createPlaylist()
{
    const QString name = txtFileName->text();
    if (name.trimmed().isEmpty()) {
        forms::MsgBox(QStringLiteral("Enter a file name."), forms::vbCritical);
        return;
    }
    QString problem = PlaylistNameProblem(name);
    if (problem.isEmpty())
        problem = PlaylistFilesProblem(cmbLogoFile->currentText(), cmbWaveFile->currentText());
    if (!problem.isEmpty()) {
        forms::MsgBox(problem, forms::vbCritical);
        return;
    }
    const QString path = playlistFilesFolder_ + u'/' + name;
    QString error;
    if (!WriteUnitPlaylist(path, cmbLogoFile->currentText(), cmbWaveFile->currentText(), &error)) {
        forms::MsgBox(QStringLiteral("The playlist file could not be written: ") + error, forms::vbCritical);
        return;
    }
    // Set as soon as the file exists, so both hold even when the upload is refused below. A failed
    // write leaves the earlier values.
    playlistName_ = name;
    playlistPath_ = path;

    if (unit_) {
        clsEntryInfoPtr file = clsEntryInfo::create();
        file->setSourceFilePath(path);
        file->setEntryType(orvanetalun::eEntryType::tFile);
        file->setSourceFileName(name);
        file->setDestFileName(name);
        file->setFileType(orvanetalun::eFileType::tOVL);
        clsEntries units, filesList;
        clsEntryInfoPtr unit = unit_;
        units.Add(unit);
        // The full path is the key in the list, while the unit gets the file under its bare name.
        filesList.Add(file, path);
        // Opened and checked once, as written: the upload sends those bytes.
        std::shared_ptr<const UploadSources> sources;
        if (const QString refusal = uploadRefusal(filesList, &sources); !refusal.isEmpty()) {
            forms::MsgBox(refusal, forms::vbCritical);
            return;
        }
        QueueUpload(deviceManager_, units, filesList, false, std::move(sources));
        // Queued after the upload so that the new listing can include the playlist.
        QueueList(deviceManager_, unit_->IPAddress());
    }
    close();
}

// Cancel, Escape and the close after a successful run pass through here while the window is
// visible, because QDialog turns a close into a reject. The file list and the unit are released
// here, so read them before the window closes.
void frmCreatePlayList::done(int result)
{
    files_.clear();
    unit_.reset();
    QDialog::done(result);
}

} // namespace manager
