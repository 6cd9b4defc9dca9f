/*
 * Shows the open, save, colour and folder dialogs with Qt widgets and carries the answers back
 * into the control's properties. CommonDialog packs its properties into a request, hands it to the
 * service that the service slot currently gives, and writes the answer back only on acceptance;
 * QtCommonDialogs is the built-in service. qtNameFilters and filterExtension cut the same filter
 * text into description and pattern pairs in the same way, so a 1-based filter index means the
 * same pair to both. The dialogs are modal, so a call returns once the user has answered.
 */
#include "platform/forms/CommonDialog.h"

#include "platform/forms/MousePointer.h"
#include "platform/vb/VbError.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTreeView>

namespace forms {

namespace {

// Qt splits paths on forward slashes outside Windows, so a name such as "maps\a.ovl" would
// otherwise count as one file name without a folder.
QString slashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Writes each letter that has two cases as a set of both: "*.ovl" becomes "*.[oO][vV][lL]".
// Digits, dots and wildcards pass unchanged.
QString caseFreePattern(const QString& pattern)
{
    // Taken as a wildcard, "*.*" needs a dot in the name; "*" also lists files that have no
    // extension.
    if (pattern == QLatin1String("*.*"))
        return QStringLiteral("*");
    QString out;
    for (QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (c.isLetter() && lower != upper)
            out += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

// An open modal window comes first, so that a dialog started from it is placed over it and not
// over the window it blocks. Null when the application has no active window; the dialog then has
// no parent.
QWidget* dialogParent()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

} // namespace

void fitFileDialog(QFileDialog& dialog)
{
    // Wide enough for the name, size, type and date columns beside the side bar;
    // the columns after the name take the width of what they show once the
    // folder has been read.
    QSize size = dialog.size().expandedTo(QSize(880, 560));
    // The dialog is not shown yet, so the parent tells which screen it will open on.
    const QScreen* screen = dialog.parentWidget() ? dialog.parentWidget()->screen() : dialog.screen();
    // The screen's limit is applied after the minimum and so wins: where 800 pixels of width are
    // available, the dialog gets 800, not 880.
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
    // Looks up the detail view inside Qt's own dialog by its object name. Without one only the
    // size is set.
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree)
        return;
    auto fit = [tree] {
        for (int c = 1; c < tree->header()->count(); ++c)
            tree->resizeColumnToContents(c);
    };
    fit();
    // The folder is read in the background, so the first fit may see no rows; the columns are
    // fitted again after each folder load. With the tree as context, the connection ends when the
    // tree is destroyed.
    if (auto* model = qobject_cast<QFileSystemModel*>(tree->model()))
        QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, fit);
}

void prepareFolderDialog(QFileDialog& dialog, const FolderDialogRequest& request)
{
    // Must stay Qt's own dialog: the status label is added to its layout, which a native dialog
    // would not show.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("OK"));

    // The selected folder's path as the dialog's status text, below its controls.
    auto* status = new QLabel(&dialog);
    status->setObjectName(QStringLiteral("folderStatus"));
    status->setTextFormat(Qt::PlainText);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // rowCount() is the first row after those in use, so the label lands below the controls and
    // spans their full width.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(status, grid->rowCount(), 0, 1, grid->columnCount());
    QObject::connect(&dialog, &QFileDialog::currentChanged, status, [status](const QString& path) {
        // A path that is not a folder leaves the last folder's path standing.
        if (QFileInfo(path).isDir())
            status->setText(QDir::toNativeSeparators(path));
    });

    // Opens on the start folder, selected; its parent's view shows it among its siblings.
    const QString start = slashes(request.startFolder);
    const QFileInfo startInfo(start);
    // With an empty or missing start folder the dialog keeps its own directory and the status text
    // starts empty.
    if (!start.isEmpty() && startInfo.isDir()) {
        const QString folder = startInfo.absoluteFilePath();
        dialog.setDirectory(folder);
        status->setText(QDir::toNativeSeparators(folder));
    }
}

namespace {

class QtCommonDialogs final : public CommonDialogService {
public:
    FileDialogAnswer showFile(const FileDialogRequest& request) override
    {
        // Made before the dialog and so destroyed after it: an hourglass set by the running
        // command is lifted for as long as the dialog exists.
        ModalArrow arrow;
        QFileDialog dialog(dialogParent(), request.title);
        const bool open = request.kind == FileDialogRequest::Kind::Open;
        dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        if (open)
            dialog.setFileMode((request.flags & cdlOFNAllowMultiselect) ? QFileDialog::ExistingFiles
                                                                        : QFileDialog::ExistingFile);
        else
            dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        // Qt asks before overwriting by default, so it is the missing flag that has to be passed
        // on.
        if (!open && !(request.flags & cdlOFNOverwritePrompt))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.defaultExt.isEmpty())
            dialog.setDefaultSuffix(request.defaultExt);

        const QStringList filters = qtNameFilters(request.filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            const int index =
                request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
            dialog.selectNameFilter(filters.at(index - 1));
            // A name typed without an extension takes the one of the filter it is saved under.
            if (!open && request.defaultExt.isEmpty()) {
                // A pattern without a plain extension, such as "*.*", gives an empty suffix here,
                // and the typed name is then left as it is.
                dialog.setDefaultSuffix(filterExtension(request.filter, index));
                QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                                 [&dialog, &filters, &request](const QString& selected) {
                                     const qsizetype at = filters.indexOf(selected);
                                     if (at >= 0)
                                         dialog.setDefaultSuffix(filterExtension(request.filter, int(at) + 1));
                                 });
            }
        }

        // A folder in the proposed name wins over the initial folder; a pattern is
        // left to the filters.
        QString folder = slashes(request.initDir);
        const QFileInfo proposed(slashes(request.fileName));
        if (!request.fileName.isEmpty() && proposed.fileName() != slashes(request.fileName))
            folder = proposed.path();
        if (!folder.isEmpty() && QDir(folder).exists())
            dialog.setDirectory(folder);
        const QString name = proposed.fileName();
        if (!name.isEmpty() && !name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')))
            dialog.selectFile(name);

        fitFileDialog(dialog);

        FileDialogAnswer answer;
        // A cancelled dialog returns the default answer: not accepted, no files, filter index 0.
        if (dialog.exec() != QDialog::Accepted)
            return answer;
        answer.accepted = true;
        answer.files = dialog.selectedFiles();
        // The dialog names its filter by the description alone (the patterns are hidden).
        const QString chosen = dialog.selectedNameFilter();
        for (qsizetype i = 0; i < filters.size(); ++i) {
            // The added " (" makes the whole description match: "Map" does not pick "Maps (...)".
            // Of equal descriptions the first wins, and without filters the index stays 0.
            if (filters.at(i) == chosen || filters.at(i).startsWith(chosen + QStringLiteral(" ("))) {
                answer.filterIndex = int(i) + 1;
                break;
            }
        }
        return answer;
    }

    std::optional<qint32> showColor(const ColorDialogRequest& request) override
    {
        ModalArrow arrow;
        QColor initial(Qt::black);
        // The colour holds red in the low byte, then green, then blue: 0x0000FF opens at pure red.
        // Without the flag the dialog opens at black.
        if (request.flags & cdlCCRGBInit)
            initial = QColor(request.color & 0xFF, (request.color >> 8) & 0xFF, (request.color >> 16) & 0xFF);
        const QColor chosen = QColorDialog::getColor(initial, dialogParent());
        // Qt reports a cancel as an invalid colour.
        if (!chosen.isValid())
            return std::nullopt;
        // Packs in the same byte order as above: red 255, green 128, blue 0 give 255 + 32768 =
        // 33023.
        return qint32(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
    }

    QString browseFolder(const FolderDialogRequest& request) override
    {
        ModalArrow arrow;
        QFileDialog dialog(dialogParent(), request.title);
        prepareFolderDialog(dialog, request);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        const QStringList chosen = dialog.selectedFiles();
        // The folder is returned with the platform's separators, while showFile passes on Qt's
        // forward slashes.
        return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.front());
    }
};

} // namespace

CommonDialogService& CommonDialogService::builtin()
{
    static QtCommonDialogs service;
    return service;
}

// "Maps|*.ovl;*.ovv" gives the single entry "Maps (*.[oO][vV][lL] *.[oO][vV][vV])".
QStringList qtNameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // A last description without a pattern is dropped, and an empty filter text gives an empty
    // list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << caseFreePattern(p.trimmed());
        out << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

QString filterExtension(const QString& filter, int index)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    const qsizetype pairs = parts.size() / 2;
    if (pairs == 0)
        return QString();
    const qsizetype at = index >= 1 && index <= pairs ? index - 1 : 0;
    // Empty parts are kept in this split, so there is a first one even for an empty pattern.
    const QString first = parts.at(at * 2 + 1).split(QLatin1Char(';')).constFirst().trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return QString();
    const QString ext = first.mid(2);
    // Refuses what cannot end a file name as it stands: "*.*" leaves "*", and "*.tar.gz" leaves
    // "tar.gz", which has a dot.
    const bool concrete =
        !ext.isEmpty() && !ext.contains(u'*') && !ext.contains(u'?') && !ext.contains(u'[') && !ext.contains(u'.');
    return concrete ? ext : QString();
}

QString CommonDialog::fileTitle() const
{
    return QFileInfo(slashes(fileName_)).fileName();
}

// Returns normally unless cancelError is set; callers return straight after it, before they have
// changed a property.
void CommonDialog::cancelled() const
{
    if (cancelError_)
        throw vb::VbError(cdlCancel, QStringLiteral("CommonDialog"), QStringLiteral("Cancel was selected."));
}

void CommonDialog::showFile(FileDialogRequest::Kind kind)
{
    FileDialogRequest request;
    request.kind = kind;
    request.title = dialogTitle_;
    request.initDir = initDir_;
    request.fileName = fileName_;
    request.filter = filter_;
    request.filterIndex = filterIndex_;
    request.flags = flags_;
    request.defaultExt = defaultExt_;
    const FileDialogAnswer answer = ServiceSlot<CommonDialogService>::current().showFile(request);
    // Accepted without a file counts as a cancel, so front() below has an element to return.
    if (!answer.accepted || answer.files.isEmpty())
        return cancelled();
    if (answer.files.size() == 1 || !(flags_ & cdlOFNAllowMultiselect)) {
        fileName_ = answer.files.front();
    } else {
        // Choosing maps/a.ovl and maps/b.ovl gives "maps", "a.ovl" and "b.ovl" joined by zero
        // characters. The folder is taken from the first file alone.
        QStringList parts{QFileInfo(answer.files.front()).path()};
        for (const QString& f : answer.files)
            parts << QFileInfo(f).fileName();
        fileName_ = parts.join(QChar(0));
    }
    // Stored before the extension is worked out below, so that a save uses the filter the user
    // left selected.
    if (answer.filterIndex > 0)
        filterIndex_ = answer.filterIndex;
    if (kind == FileDialogRequest::Kind::Save && answer.files.size() == 1 && defaultExt_.isEmpty()) {
        // A name without an extension takes the filter's, as the dialog does with a default one.
        const QString ext = filterExtension(filter_, filterIndex_);
        // A name typed with a closing dot is kept without an extension.
        if (!ext.isEmpty() && QFileInfo(slashes(fileName_)).suffix().isEmpty() && !fileName_.endsWith(u'.'))
            fileName_ += u'.' + ext;
    }
}

void CommonDialog::showOpen()
{
    showFile(FileDialogRequest::Kind::Open);
}

void CommonDialog::showSave()
{
    showFile(FileDialogRequest::Kind::Save);
}

void CommonDialog::showColor()
{
    const std::optional<qint32> chosen = ServiceSlot<CommonDialogService>::current().showColor({color_, flags_});
    if (!chosen)
        return cancelled();
    color_ = *chosen;
}

QString browseForFolder(const QString& title, const QString& startFolder)
{
    return ServiceSlot<CommonDialogService>::current().browseFolder({title, startFolder});
}

} // namespace forms
