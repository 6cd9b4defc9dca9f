/*
 * Turns thumbnail data, or a file, into either a picture for the image list or a property window
 * of its own. The manager's process chooses by type: group thumbnails go through its long-lived
 * reader, while a property request makes an entry that reads and shows its own window. When that
 * window closes, its signal goes through the entry to UnloadRequested, which removes the entry by
 * key. Entries hold a plain pointer to the manager, so it is set to null before an entry is
 * replaced or the manager goes.
 */
#include "manager/explorer/ThumbManager.h"

#include "manager/explorer/frmThumbProperty.h"

#include "platform/forms/PictureBox.h"
#include "platform/forms/WindowPlacement.h"

using orvanetalun::eThumbnailType;

// ---- clsThumbForm ---------------------------------------------------------------

clsThumbForm::~clsThumbForm()
{
    thumbInfo_.reset();
    if (form_) {
        // The window may be the one whose closing released this entry: it goes later.
        form_->disconnect();
        form_->hide();
        form_->deleteLater();
    }
    parent_ = nullptr;
}

frmThumbProperty* clsThumbForm::ThumbPropertyForm() const
{
    return form_;
}

void clsThumbForm::ShowThumbForm()
{
    showRead(false);
}

void clsThumbForm::ShowThumbFormFromFile()
{
    showRead(true);
}

void clsThumbForm::showRead(bool fromFile)
{
    // A second showing replaces the window. The old one is disconnected first, or its closing
    // could ask the manager to remove this entry while it is in use.
    if (form_) {
        form_->disconnect();
        form_->deleteLater();
    }
    // A window of the main window's own, kept in front of it.
    QWidget* owner = parent_ ? parent_->OwnerWindow() : nullptr;
    form_ = new frmThumbProperty(owner ? owner->window() : nullptr);
    // Closing a property window must not count towards ending the application.
    form_->setAttribute(Qt::WA_QuitOnClose, false);
    // A new window has no place yet; this makes FillThumbData position it once.
    placed_ = false;
    // The lambda holds a bare pointer to this entry, and deleteLater lets the window outlive it.
    // So the window must be disconnected before the entry goes or takes another window.
    QObject::connect(form_, &frmThumbProperty::unloaded, form_, [this] { ThumbPropertyForm_Unload(); });

    clsThumbProcess reader;
    reader.setControlToUse(ThumbToPictureBox);
    reader.setFileName(fileName_);
    // The reader draws straight into the new window's picture box, which is why the window is made
    // before the reading starts.
    reader.setPicBox(&form_->PicThumb->surface());
    if (fromFile) {
        reader.setFilePath(filePath_);
        thumbInfo_ = reader.GetThumbnailFromFile();
    } else {
        reader.setThumbnailData(thumbData_);
        // The bytes serve one reading: before ShowThumbForm is called again, setThumbData has to
        // supply them anew.
        thumbData_.clear();
        thumbInfo_ = reader.GetThumbnailData2();
    }
    if (reader.HasThumbnail()) {
        FillThumbData(true);
    } else {
        reader.CreatNoThumbImage();
        FillThumbData(false);
    }
}

void clsThumbForm::FillThumbData(bool HasData)
{
    if (!form_)
        return;
    form_->setWindowTitle(QStringLiteral("OVL Property") + QStringLiteral("-") + fileName_);
    // The window gets null unless the reader reported a thumbnail and the information is there as
    // well, so an empty optional is never dereferenced.
    form_->fill(HasData && thumbInfo_ ? &*thumbInfo_ : nullptr);
    // Later fills leave the window where the user moved it. Centring comes before the work area
    // check, since centring on an owner near the screen's edge could push it outside.
    if (!placed_) {
        if (QWidget* owner = parent_ ? parent_->OwnerWindow() : nullptr)
            forms::centreOnOwner(*form_, *owner->window());
        forms::keepInsideWorkArea(*form_);
        placed_ = true;
    }
    form_->show();
}

void clsThumbForm::Show()
{
    if (!form_)
        return;
    form_->show();
    form_->raise();
    form_->activateWindow();
}

void clsThumbForm::ThumbPropertyForm_Unload()
{
    // Releasing this entry may end its life here: nothing of it is touched afterwards.
    if (clsThumbManager* parent = parent_) {
        // A copy, not a reference: removing the entry destroys myKey_ while the manager may still
        // be using the key.
        const QString key = myKey_;
        parent->UnloadRequested(key);
    }
}

// ---- clsThumbForms --------------------------------------------------------------

std::shared_ptr<clsThumbForm> clsThumbForms::Add(clsThumbManager* Parent, const QString& Key)
{
    auto form = std::make_shared<clsThumbForm>();
    form->setParent(Parent);
    form->setMyKey(Key);
    // A key stands for one window, so asking again for the same key replaces the earlier entry. An
    // entry with an empty key replaces nothing.
    if (!Key.isEmpty() && forms_.Exists(Key)) {
        // The earlier entry leaves first, so that its window's closing cannot remove the new one.
        const std::shared_ptr<clsThumbForm> earlier = forms_.Item(Key);
        earlier->setParent(nullptr);
        forms_.Remove(Key);
    }
    forms_.Add(form, Key);
    return form;
}

bool clsThumbForms::ItemExists(const QString& Key) const
{
    return !Key.isEmpty() && forms_.Exists(Key);
}

// ---- clsThumbManager ------------------------------------------------------------

clsThumbManager::clsThumbManager() = default;

clsThumbManager::~clsThumbManager()
{
    // Cut off first, so that no window closing during the reset calls back into a manager being
    // destroyed.
    if (forms_)
        for (const auto& form : *forms_)
            form->setParent(nullptr);
    forms_.reset();
}

clsThumbForms& clsThumbManager::ThumbForms()
{
    if (!forms_)
        forms_ = std::make_unique<clsThumbForms>();
    return *forms_;
}

// Sets up the shared reader for group thumbnails; property windows use a reader of their own, so
// they do not disturb this target.
void clsThumbManager::setImgThumbnail(forms::ImageList* list)
{
    imgThumbnail_ = list;
    reader_.setImgList(list);
    reader_.setControlToUse(ThumbToImageList);
    reader_.CreatNoThumbImage();
}

std::optional<clsThumbnailInfo> clsThumbManager::ProcessThumbnail(const QString& /*IPAddress*/, const QString& Key,
                                                                  const QString& FileName, eThumbnailType ThumbnailType,
                                                                  QByteArray& Data)
{
    // The caller's array is emptied whatever the type, even when nothing is processed; head keeps
    // the bytes alive until process returns.
    const QByteArray head = std::exchange(Data, QByteArray());
    return process(Key, FileName, ThumbnailType, &head, nullptr);
}

std::optional<clsThumbnailInfo> clsThumbManager::ProcessThumbnailFromFile(const QString& /*IPAddress*/,
                                                                          const QString& Key, const QString& FileName,
                                                                          eThumbnailType ThumbnailType,
                                                                          const QString& FilePath)
{
    return process(Key, FileName, ThumbnailType, nullptr, &FilePath);
}

// Exactly one of data and path must be given: path is dereferenced without a check whenever data
// is null.
std::optional<clsThumbnailInfo> clsThumbManager::process(const QString& Key, const QString& FileName,
                                                         eThumbnailType type, const QByteArray* data,
                                                         const QString* path)
{
    if (type == eThumbnailType::tProperty) {
        const std::shared_ptr<clsThumbForm> form = ThumbForms().Add(this, Key);
        form->setFileName(FileName);
        if (data) {
            form->setThumbData(*data);
            form->ShowThumbForm();
        } else {
            form->setFilePath(*path);
            form->ShowThumbFormFromFile();
        }
        // No value here does not mean failure: the property window keeps the information itself.
        return std::nullopt;
    }
    if (type == eThumbnailType::tThumbGroup) {
        reader_.setControlToUse(ThumbToImageList);
        reader_.setFileName(FileName);
        if (data) {
            reader_.setThumbnailData(*data);
            return reader_.GetThumbnailData2();
        }
        reader_.setFilePath(*path);
        return reader_.GetThumbnailFromFile();
    }
    return std::nullopt;
}

void clsThumbManager::UnloadRequested(const QString& Key)
{
    // The key may be gone already, or no window was ever made; both are passed over, and forms_ is
    // not created just to look.
    if (forms_ && forms_->ItemExists(Key))
        forms_->Remove(Key);
}
