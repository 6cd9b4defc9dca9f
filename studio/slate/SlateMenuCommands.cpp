/*
 * Carries out the slate menu commands by asking the host window for what it can show, open or
 * print. Printing takes a snapshot of the canvas, composes it into a page with a text box, and
 * hands both to the host, reporting a refusal in a message box. Create-A-Slate puts the logo state
 * in order first and opens the wizard last.
 */
#include "studio/slate/SlateMenuCommands.h"

#include "studio/model/StudioState.h"

#include "library/SettingsAccess.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Vb.h"

#include <QPainter>

#include <cmath>

SlatePrintPage slatePrintPage(const QImage& canvas, const QString& caption)
{
    SlatePrintPage out;
    const int w = canvas.width();
    // A canvas 486 high gives 607.5, which rounds to the even 608.
    const int h = int(vb::RoundHalfEven(canvas.height() * 1.25));
    // The print form's own face colour shows below the canvas.
    out.page = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    // Each side is at least one pixel, so the painter has a real image even when the canvas is
    // empty.
    out.page.fill(QColor(240, 240, 240));
    {
        QPainter p(&out.page);
        p.drawImage(0, 0, canvas);
    }
    const int top = int(vb::RoundHalfEven(h - h * 0.1));
    const int right = int(vb::RoundHalfEven(w - 10.0));
    // A QRect built from two points includes both corners, hence the minus ones. A width of 720
    // covers columns 10 to 709, and a page height of 608 covers rows 547 to 607.
    out.textBox = QRect(QPoint(10, top), QPoint(right - 1, h - 1));
    out.text = QStringLiteral("Name: ") + caption;
    return out;
}

void SlateMenuCommands::bSendSlate_Click()
{
    const QString prompt = orvanetalun::readSetting(s_.SettingsRegistry.get(), QStringLiteral("Slate"),
                                                    QStringLiteral("mPrompt"), QStringLiteral("0"));
    host_.openSlateSaveDialog(prompt != QLatin1String("0"));
}

void SlateMenuCommands::mnuPrtS_Click()
{
    const SlatePrintPage print = slatePrintPage(host_.slateCanvasImage(), host_.windowCaption());
    QString failure;
    if (!host_.printSlatePage(print.page, print.textBox, print.text, failure)) {
        QString text = QStringLiteral("The slate could not be printed.");
        // The host may refuse without giving a reason; the blank line is added only when there is
        // one.
        if (!failure.isEmpty())
            text += QStringLiteral("\n\n") + failure;
        forms::MsgBox(text, forms::vbOKOnly);
    }
}

void SlateMenuCommands::mnuSlate_Click()
{
    host_.releaseWorkPictures();
    host_.ClearPictPixNew();
    host_.setSoftKeyMenusEnabled(true);
    host_.hideCurrentLogoPanes();
    host_.setUndoFormatEnabled(false);
    s_.KeyLoaded = true;
    host_.setKeyOnlyEnabled(true);
    host_.setDropShadowChecked(false);
    host_.openSlateWizard();
}
