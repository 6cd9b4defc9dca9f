#pragma once
// The open-file dialog of the studio: the program's filter list and the filter
// last used (setting File/LongIndex) around the window's common dialog.
#include "platform/forms/CommonDialog.h"

#include <QString>

#include <optional>

namespace orvanetalun {
class clsOrvansRegistry;
}

class clsSmartDialog {
public:
    static const QString StandardFilter;

    clsSmartDialog();

    QString InitialFolder() const { return initialFolder_; }
    void setInitialFolder(const QString& folder) { initialFolder_ = folder; }
    qint16 MaxFileSize() const { return maxFileSize_; }
    void setMaxFileSize(qint16 size) { maxFileSize_ = size; }
    qint16 FilterIndex() const { return filterIndex_; }
    void setFilterIndex(qint16 index) { filterIndex_ = index; }
    QString DialogTitle() const { return dialogTitle_; }
    void setDialogTitle(const QString& title) { dialogTitle_ = title; }
    qint32 Flags() const { return flags_; }
    void setFlags(qint32 flags) { flags_ = flags; }
    QString FileFilter() const { return fileFilter_; }
    void setFileFilter(const QString& filter) { fileFilter_ = filter; }
    QString FileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }
    void setCommonDialog(forms::CommonDialog* dialog) { dialog_ = dialog; }

    // Shows the open dialog; the filter left selected goes to FilterIndex. A
    // cancel raises vb::VbError cdlCancel.
    QString GetFiles();

private:
    forms::CommonDialog* dialog_ = nullptr;
    QString fileName_;
    QString fileFilter_;
    qint32 flags_ = forms::cdlOFNHideReadOnly;
    QString dialogTitle_;
    qint16 filterIndex_ = 0;
    qint16 maxFileSize_ = 2048;
    QString initialFolder_;
};

// Multiple selection: explorer style, several files, no read-only box.
inline constexpr qint32 kMultiSelectFlags = 524804;

// The open dialog on the control: the chosen file name text ("folder\0name\0name"
// for several files). A cancel raises vb::VbError cdlCancel and leaves
// File/LongIndex as it was. A LongIndex that is not a number counts as 8.
QString ShowFileDialog(forms::CommonDialog& dialog, orvanetalun::clsOrvansRegistry* settings,
                       const QString& initialFolder, const QString& title, std::optional<qint32> flags = std::nullopt,
                       std::optional<qint16> maxFileSize = std::nullopt);
