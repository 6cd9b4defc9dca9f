// Choosing a file and sending it to the importer that its kind and extension call for.
#include "studio/shell/frmStart_Areas.h"

#include "studio/shell/ToolStrip.h"
#include "studio/shell/WorkViewModels.h"
#include "studio/shell/clsSmartDialog.h"

#include "library/SettingsAccess.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"

#include <QAction>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {

const QString NotRecognized = QStringLiteral("File Extension not Recognized, or under construction");

// The extension of a file name as the dispatch reads it: its last four
// characters, in lower case when they are one of the known extensions.
QString normalisedExtension(const QString& fileName, int& formatNumber)
{
    // The comparison covers all four characters, so at most one entry can match and the order of
    // the list has no effect.
    static const char* const known[] = {".bmp", ".tif", ".tga", ".ovl", ".ovv", ".jpg", ".ico", ".png", ".gif"};
    // "LOGO.BMP" gives ".BMP" and leaves as ".bmp". A longer extension loses its dot, so
    // "photo.jpeg" gives "jpeg", which matches nothing. A name shorter than four characters comes
    // back whole.
    QString ext = fileName.right(4);
    for (const char* k : known) {
        if (ext.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) {
            ext = QLatin1String(k);
            break;
        }
    }
    // The number is what CheckFileType saves as the Index setting. Extensions without a number of
    // their own yield 0.
    if (ext == QLatin1String(".tif"))
        formatNumber = 1;
    else if (ext == QLatin1String(".bmp"))
        formatNumber = 2;
    else if (ext == QLatin1String(".tga"))
        formatNumber = 3;
    else if (ext == QLatin1String(".jpg") || ext == QLatin1String(".ico") || ext == QLatin1String(".png"))
        formatNumber = 4;
    else
        formatNumber = 0;
    // An unknown ending keeps its original case and then fails the comparisons of the callers.
    return ext;
}

// Compares case-sensitively, so it needs the result of normalisedExtension and not a raw file
// name. The .tga files are left out because they go to importer methods of their own.
bool inPictureGroup(const QString& ext)
{
    for (const char* k : {".bmp", ".tif", ".jpg", ".ico", ".png", ".gif"})
        if (ext == QLatin1String(k))
            return true;
    return false;
}

// Puts the default pointer back when the dispatch leaves, also by an error.
struct PointerRestore {
    // Cleared by the "Graphic" branch once its import has succeeded, because the tool bar then
    // decides the pointer.
    bool armed = true;
    ~PointerRestore()
    {
        if (armed)
            forms::setScreenMousePointer(forms::vbDefault);
    }
};

void message(const QString& text)
{
    forms::MsgBox(text, forms::vbOKOnly);
}

} // namespace

// Judges by the name alone without opening the file: "a.GIF" gives true, "a.tga" gives false. The
// format number is not needed here and is dropped.
bool frmStart::ImportsAsPicture(const QString& fileName)
{
    int number = 0;
    return inPictureGroup(normalisedExtension(fileName, number));
}

// The file comes from CD1, not from a parameter, so the caller must set its file name first, as
// OpenLogoFill does. The load kinds are compared literally, including the spelling "Annimation"
// beside "AnimationKey"; a kind that matches no branch does nothing.
void frmStart::CheckFileType(const QString& loadKind)
{
    StudioState& s = state_;
    int number = 0;
    const QString ext = normalisedExtension(CD1.fileName(), number);
    const bool picture = inPictureGroup(ext);
    const bool tga = ext == QLatin1String(".tga");
    imaging::ImportController& import = areas_->importer;
    auto saveType = [&](const QString& type, int index) {
        // The branches call this after the importer has returned, so an import that throws leaves
        // the remembered type and index as they were.
        orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Type"), type);
        orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Index"),
                                  QString::number(index));
    };
    // The key flags after a fill import: a picture with an alpha channel brought
    // its key. Set only when the import produced a new fill.
    auto keyFlagsFrom32Bit = [&](bool succeeded) {
        // A failed import keeps the flags of the previous picture. After a successful one without
        // alpha, KeySupplied is cleared while KeyLoaded keeps its value.
        if (!succeeded)
            return;
        if (s.Is32Bit) {
            s.KeySupplied = true;
            s.KeyLoaded = true;
        } else {
            s.KeySupplied = false;
        }
    };

    if (loadKind == QLatin1String("Image")) {
        // Both read-outs go back to the text for position 0 under the current view before the
        // import starts.
        const workview::ViewMapping m = workview::ViewMapping::of(s);
        lIT->setText(workview::topLineReadout(0, m));
        lIL->setText(workview::leftPixelReadout(0, m));
        forms::setScreenMousePointer(forms::vbHourglass);
        PointerRestore restore;
        if (picture || tga) {
            // The old bitmap is remembered so that a changed pointer can show that this import
            // delivered a new fill. PictureLoaded alone does not tell a new picture from the one
            // already there.
            const gdi::DibPtr before = s.FillBitmap;
            if (picture)
                import.ImportFillAndKey(loadKind);
            else
                import.ImportTga(loadKind);
            keyFlagsFrom32Bit(s.PictureLoaded && s.FillBitmap && s.FillBitmap != before);
            if (picture)
                saveType(ext, number);
            else
                saveType(QStringLiteral("*.tga"), 3);
        } else {
            message(NotRecognized);
        }
    } else if (loadKind == QLatin1String("Key")) {
        forms::setScreenMousePointer(forms::vbHourglass);
        PointerRestore restore;
        if (picture || tga) {
            const gdi::DibPtr before = s.KeyBitmap;
            // Reads the state at the moment it is called, so it has to be called after the
            // importer has run or thrown.
            auto keyTaken = [&] { return s.PictureLoaded && s.KeyBitmap && s.KeyBitmap != before; };
            try {
                if (picture)
                    import.ImportFillAndKey(loadKind);
                else
                    import.ImportTga(loadKind);
            } catch (...) {
                // The importer can throw after it has already put a new key in place. The flags
                // are then brought in line with that key before the same error goes on to the
                // caller, and the pointer is restored on the way out.
                if (keyTaken()) {
                    s.KeySupplied = true;
                    s.KeyLoaded = true;
                }
                throw;
            }
            if (keyTaken()) {
                s.KeySupplied = true;
                s.KeyLoaded = true;
            }
        } else {
            message(NotRecognized);
        }
    } else if (loadKind == QLatin1String("OVL")) {
        if (ext != QLatin1String(".ovl"))
            message(QStringLiteral("Only Orvane Logo Files may be transferred at this time. Please ensure the file has "
                                   "an .ovl extension."));
    } else if (loadKind == QLatin1String("Slate")) {
        if (ext == QLatin1String(".ovv")) {
            forms::setScreenMousePointer(forms::vbHourglass);
            PointerRestore restore;
            // The hook is optional and is skipped when it is not set.
            if (GoSlateCrazy)
                GoSlateCrazy();
        } else {
            message(QStringLiteral("Only Orvane Slate Files may be transferred at this time. Please ensure the file "
                                   "has an .ovv extension."));
        }
    } else if (loadKind == QLatin1String("Annimation")) {
        forms::setScreenMousePointer(forms::vbHourglass);
        PointerRestore restore;
        // Cleared before the import, so a true value afterwards comes from this import. It takes
        // the part that the pointer comparison plays for a still fill.
        s.FrameAccepted = false;
        if (picture || tga) {
            if (picture)
                import.ImportLogoFrames(QStringLiteral("Image"));
            else
                import.ImportTgaAnimation(QStringLiteral("Image"));
            keyFlagsFrom32Bit(s.FrameAccepted);
            if (picture)
                saveType(ext, number);
            else
                saveType(QStringLiteral("*.tga"), 3);
        } else {
            message(NotRecognized);
        }
    } else if (loadKind == QLatin1String("AnimationKey")) {
        PointerRestore restore;
        if (picture) {
            import.ImportLogoFrames(QStringLiteral("Key"));
            saveType(ext, number);
        } else if (tga) {
            import.ImportTgaAnimation(QStringLiteral("Key"));
            saveType(QStringLiteral("*.tga"), 3);
        } else {
            message(NotRecognized);
        }
    } else if (loadKind == QLatin1String("Graphic") || loadKind == QLatin1String("oGraphic")) {
        forms::setScreenMousePointer(forms::vbHourglass);
        s.FrameAccepted = false;
        // Slate graphics do not accept .tga: the user is told, the DeleteSlateObject hook runs if
        // it is set, and the early return skips the tool bar steps below.
        if (tga) {
            PointerRestore restore;
            message(NotRecognized);
            if (DeleteSlateObject)
                DeleteSlateObject();
            return;
        }
        if (picture) {
            PointerRestore restore; // an importer failure still gives the pointer back
            import.ImportFillAndKey(loadKind);
            s.KeySupplied = false;
            // The import has succeeded, so the automatic reset is switched off and the pressed
            // tool selects the pointer.
            restore.armed = false;
        } else {
            message(NotRecognized);
        }
        ToolStrip* bar = Toolbar2[0];
        // Button 1 is pressed first, then the buttons are asked in the order 3, 2, 1, so the
        // I-beam wins if button 3 still reads as pressed. An unrecognised extension also arrives
        // here, still with the hourglass set above.
        bar->setValue(1, true);
        if (bar->value(3))
            forms::setScreenMousePointer(forms::vbIbeam);
        else if (bar->value(2))
            forms::setScreenMousePointer(forms::vbCrosshair);
        else if (bar->value(1))
            forms::setScreenMousePointer(forms::vbDefault);
    }
}

// The file name must be set before CheckFileType, which reads it from CD1. Without a new fill the
// method stops, and the formatted flag and the scroll position stay as they were.
void frmStart::OpenLogoFill(const QString& path)
{
    CD1.setFileName(path);
    ClearPictPixNew();
    const gdi::DibPtr before = state_.FillBitmap;
    CheckFileType(QStringLiteral("Image"));
    if (!state_.PictureLoaded || state_.FillBitmap == before)
        return;
    // The formatted state belonged to the previous fill. The scroll bars return to 0 before the
    // new fill is put into view.
    state_.LogoFormatted = false;
    HScroll1->setValue(0);
    VScroll1->setValue(0);
    SetFillAsPict();
}
