#pragma once
// The common dialog control of a window: open and save file dialogs, the
// colour dialog, and the folder browser. The control keeps its properties
// between uses; its file name after a dialog is the chosen file, which later
// steps read from it. Showing goes through CommonDialogService (Services.h),
// the Qt dialogs unless a test has put in a double.
#include "platform/forms/Services.h"

#include <QString>
#include <QStringList>

#include <optional>

class QFileDialog;

namespace forms {

// Error number of a cancelled dialog when the control's cancelError is set.
inline constexpr int cdlCancel = 32755;

enum CommonDialogFlags : int {
    cdlOFNReadOnly = 0x1,
    cdlOFNOverwritePrompt = 0x2,
    cdlOFNHideReadOnly = 0x4,
    cdlOFNAllowMultiselect = 0x200,
    cdlOFNPathMustExist = 0x800,
    cdlOFNFileMustExist = 0x1000,
    cdlOFNExplorer = 0x80000,
    cdlCCRGBInit = 0x1, // colour dialog: open at the given colour
};

// What a file dialog is asked to show: the control's properties as they stand.
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString initDir;
    QString fileName;    // proposed name, a pattern such as "folder/*.ovl", or empty
    QString filter;      // "description|pattern|description|pattern"; patterns joined by ";"
    int filterIndex = 0; // 1-based; anything out of range selects the first filter
    int flags = 0;
    QString defaultExt;
};

struct FileDialogAnswer {
    bool accepted = false;
    QStringList files;   // full paths
    int filterIndex = 0; // 1-based filter left selected; 0 keeps the request's
};

struct ColorDialogRequest {
    qint32 color = 0; // red in the low byte
    int flags = 0;
};

struct FolderDialogRequest {
    QString title;
    QString startFolder;
};

class CommonDialogService {
public:
    using ServiceType = CommonDialogService;
    virtual ~CommonDialogService() = default;
    virtual FileDialogAnswer showFile(const FileDialogRequest& request) = 0;
    // The colour chosen, nothing on cancel.
    virtual std::optional<qint32> showColor(const ColorDialogRequest& request) = 0;
    // The folder chosen, empty on cancel.
    virtual QString browseFolder(const FolderDialogRequest& request) = 0;
    static CommonDialogService& builtin();
};

class CommonDialog {
public:
    bool cancelError() const { return cancelError_; }
    void setCancelError(bool on) { cancelError_ = on; }
    QString fileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }
    // The file name without its folder.
    QString fileTitle() const;
    QString filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    int filterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    int flags() const { return flags_; }
    void setFlags(int flags) { flags_ = flags; }
    QString dialogTitle() const { return dialogTitle_; }
    void setDialogTitle(const QString& title) { dialogTitle_ = title; }
    QString initDir() const { return initDir_; }
    void setInitDir(const QString& folder) { initDir_ = folder; }
    int maxFileSize() const { return maxFileSize_; }
    void setMaxFileSize(int size) { maxFileSize_ = size; }
    QString defaultExt() const { return defaultExt_; }
    void setDefaultExt(const QString& ext) { defaultExt_ = ext; }
    qint32 color() const { return color_; }
    void setColor(qint32 color) { color_ = color; }

    // Modal. On acceptance the file name is the chosen path; with several files
    // chosen (cdlOFNAllowMultiselect) it is the folder followed by each name,
    // separated by zero characters. A saved name without an extension gets
    // defaultExt from the dialog; without a defaultExt, the extension of the
    // filter it was saved under. On cancel everything stays as it was and,
    // when cancelError is set, vb::VbError cdlCancel is thrown.
    void showOpen();
    void showSave();
    // Modal; the chosen colour goes to color().
    void showColor();

private:
    void showFile(FileDialogRequest::Kind kind);
    void cancelled() const;

    bool cancelError_ = false;
    QString fileName_;
    QString filter_;
    int filterIndex_ = 0;
    int flags_ = 0;
    QString dialogTitle_;
    QString initDir_;
    int maxFileSize_ = 260;
    QString defaultExt_;
    qint32 color_ = 0;
};

// The folder browser: the folder chosen, or an empty text on cancel. The dialog
// is Qt's own (not the desktop's), shows folders only, opens on the start folder
// and shows the selected folder's path as its status text.
QString browseForFolder(const QString& title, const QString& startFolder);

// Sets a file dialog up as the folder browser for the request.
void prepareFolderDialog(QFileDialog& dialog, const FolderDialogRequest& request);

// A filter text of the control in Qt's form, one entry per description and
// pattern pair. Patterns match without regard to case: files made on Windows
// often carry upper-case extensions.
QStringList qtNameFilters(const QString& filter);

// The extension of the first pattern of the filter at the 1-based index (the first filter when
// out of range), without its dot: "ovl" for "*.ovl;*.ovv". Empty for a pattern such as "*.*".
QString filterExtension(const QString& filter, int index);

// Sizes a file dialog so that every column of its detail view can be read.
void fitFileDialog(QFileDialog& dialog);

} // namespace forms
