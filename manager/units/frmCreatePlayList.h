#pragma once
// "Playlist Editor": makes a unit playlist from one logo file and one wave file
// that the explorer lists for a unit, writes it into the playlists folder and
// queues its upload to the unit, followed by a new listing. The explorer sets
// FTPFiles, then FTPUnit, and shows the window without making it modal; the
// window deletes itself when it closes.
#include "library/clsEntryInfo.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace manager {

class clsDeviceManager;

class frmCreatePlayList : public QDialog {
    Q_OBJECT
public:
    frmCreatePlayList(clsDeviceManager& deviceManager, const QString& playlistFilesFolder, QWidget* parent = nullptr);

    // The EntryText of each file the explorer lists for the unit, in its order. A list
    // with at least one name refills both file boxes and selects the first name; an
    // empty one leaves them as they are.
    void setFTPFiles(const QStringList& entryTexts);
    const QStringList& FTPFiles() const { return files_; }
    // The unit; shows its address and its text.
    void setFTPUnit(const orvanetalun::clsEntryInfoPtr& unit);
    const orvanetalun::clsEntryInfoPtr& FTPUnit() const { return unit_; }

    // Set by a successful Create Playlist.
    const QString& PlaylistName() const { return playlistName_; }
    const QString& PlaylistPath() const { return playlistPath_; }

    void Command2_Click(); // Create Playlist
    void Command1_Click(); // Cancel

    QLineEdit* txtUnitName;
    QLineEdit* txtIP;
    QLineEdit* txtFileName;
    QComboBox* cmbLogoFile;
    QComboBox* cmbWaveFile;
    QPushButton* Command2;
    QPushButton* Command1;

protected:
    void done(int result) override;

private:
    void createPlaylist();

    clsDeviceManager& deviceManager_;
    QString playlistFilesFolder_;
    QStringList files_;
    orvanetalun::clsEntryInfoPtr unit_;
    QString playlistName_;
    QString playlistPath_;
};

} // namespace manager
