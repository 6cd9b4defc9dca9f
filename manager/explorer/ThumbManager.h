#pragma once
// The thumbnail manager of one view (the explorer or the local files pane): it
// owns that view's thumbnail property windows, keyed, and serves the view's
// thumbnail list by reading a file's thumbnail into the view's image list.
#include "manager/model/ThumbnailReader.h"

#include "library/Enumerations.h"
#include "platform/vb/Collection.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class frmThumbProperty;
class clsThumbManager;

// One property window.
class clsThumbForm {
public:
    clsThumbForm() = default;
    ~clsThumbForm();
    clsThumbForm(const clsThumbForm&) = delete;
    clsThumbForm& operator=(const clsThumbForm&) = delete;

    const QString& FileName() const { return fileName_; }
    void setFileName(const QString& value) { fileName_ = value; }
    const QString& FilePath() const { return filePath_; }
    void setFilePath(const QString& value) { filePath_ = value; }
    clsThumbManager* Parent() const { return parent_; }
    void setParent(clsThumbManager* value) { parent_ = value; }
    const QString& MyKey() const { return myKey_; }
    void setMyKey(const QString& value) { myKey_ = value; }
    void setThumbData(const QByteArray& value) { thumbData_ = value; }
    const std::optional<clsThumbnailInfo>& ThumbInfo() const { return thumbInfo_; }
    void setThumbInfo(const std::optional<clsThumbnailInfo>& value) { thumbInfo_ = value; }
    frmThumbProperty* ThumbPropertyForm() const;

    // Reads the downloaded head / the local file into a new window and shows it.
    void ShowThumbForm();
    void ShowThumbFormFromFile();
    // Fills the window (the no-data layout when false) and shows it modeless.
    void FillThumbData(bool HasData);
    // Brings the window up again.
    void Show();

private:
    void showRead(bool fromFile);
    void ThumbPropertyForm_Unload();

    QString fileName_;
    QString filePath_;
    clsThumbManager* parent_ = nullptr;
    QString myKey_;
    QByteArray thumbData_;
    std::optional<clsThumbnailInfo> thumbInfo_;
    QPointer<frmThumbProperty> form_;
    bool placed_ = false;
};

// The open property windows of a view, keyed.
class clsThumbForms {
public:
    // A new entry under Key (none when Key is empty); one the key already holds is
    // replaced, and its window goes.
    std::shared_ptr<clsThumbForm> Add(clsThumbManager* Parent, const QString& Key);
    std::shared_ptr<clsThumbForm> Item(const vb::IndexKey& index) const { return forms_.Item(index); }
    int Count() const { return forms_.Count(); }
    void Remove(const vb::IndexKey& index) { forms_.Remove(index); }
    bool ItemExists(const QString& Key) const;
    auto begin() const { return forms_.begin(); }
    auto end() const { return forms_.end(); }

private:
    vb::Collection<std::shared_ptr<clsThumbForm>> forms_;
};

class clsThumbManager {
public:
    clsThumbManager();
    // Clears the parent of every window first, so that none calls back while they close.
    ~clsThumbManager();
    clsThumbManager(const clsThumbManager&) = delete;
    clsThumbManager& operator=(const clsThumbManager&) = delete;

    clsThumbForms& ThumbForms();

    forms::ImageList* imgThumbnail() const { return imgThumbnail_; }
    // Binds the reader to the view's image list and adds the no-thumbnail picture to it.
    void setImgThumbnail(forms::ImageList* list);

    // A downloaded head; Data is erased before the call returns.
    std::optional<clsThumbnailInfo> ProcessThumbnail(const QString& IPAddress, const QString& Key,
                                                     const QString& FileName, orvanetalun::eThumbnailType ThumbnailType,
                                                     QByteArray& Data);
    // A local logo file.
    std::optional<clsThumbnailInfo> ProcessThumbnailFromFile(const QString& IPAddress, const QString& Key,
                                                             const QString& FileName,
                                                             orvanetalun::eThumbnailType ThumbnailType,
                                                             const QString& FilePath);
    void UnloadRequested(const QString& Key);

    // The window the property windows open centred on (its top-level window).
    void setOwnerWindow(QWidget* owner) { owner_ = owner; }
    QWidget* OwnerWindow() const { return owner_; }

private:
    std::optional<clsThumbnailInfo> process(const QString& Key, const QString& FileName,
                                            orvanetalun::eThumbnailType type, const QByteArray* data,
                                            const QString* path);

    std::unique_ptr<clsThumbForms> forms_;
    forms::ImageList* imgThumbnail_ = nullptr;
    QPointer<QWidget> owner_;
    clsThumbProcess reader_;
};
