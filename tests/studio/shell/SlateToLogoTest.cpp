// The slate menu on the main window: Send formats the slate, writes it as a
// logo file the studio reads back and sends it to the unit emulator on a
// pseudo-terminal; Print Slate prints the canvas with the caption below it;
// Create-A-Slate readies the window for a wizard slate.
#include "tests/studio/shell/ShellFixture.h"

#include "studio/formatting/SaveLogo.h"
#include "studio/shell/StatusPanels.h"
#include "studio/slate/SlateRender.h"
#include "studio/slatewizard/frmSaveSlate.h"
#include "studio/slatewizard/frmSlate.h"

#include "common/logofile/LogoFile.h"
#include "platform/gdi/Raster.h"
#include "platform/serial/SerialComm.h"
#include "tests/emulator/UnitPeer.h"
#include "tests/studio/slatewizard/SlateSample.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

TEST_F(ShellTest, SendSlateWritesTheLogoAndTheUnitReceivesIt)
{
    // The unit answers in a process of its own, within the link's real time limits however
    // busy the window's thread is.
    emu::UnitPeer unit;
    ASSERT_TRUE(unit.start());
    store_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.ptyPath());
    QTemporaryDir dir;
    store_.SaveSetting(QStringLiteral("File"), QStringLiteral("load"), dir.path());
    auto w = start();
    holdPortCheck(*w);
    ASSERT_TRUE(w->mnuCom[0]->isChecked());
    w->selectStandard(0);
    w->selectView(1);
    ASSERT_EQ(w->state().VideoStandard, 0);
    w->state().SlateObjects.push_back(sampleSlateText(24, 65535));
    w->state().CurrentFilePath = QStringLiteral("Promo");

    // The writer's own output, as the dialog's write takes it.
    QByteArray writer;
    formatting::LogoWriter sd = w->saveLogo().writers().WriteSdLogo;
    w->saveLogo().writers().WriteSdLogo = [&writer, sd](const QString& target) {
        formatting::WrittenLogo written = sd(target);
        writer = written.logo;
        return written;
    };

    w->bSendSlate->click();
    auto* dialog = qobject_cast<frmSaveSlate*>(w->windows[QStringLiteral("frmSaveSlate")].data());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->tSlateName->text(), QStringLiteral("Promo"));
    dialog->bSaveSlateOK->click();

    const QString path = QDir(dir.path()).filePath(QStringLiteral("Promo.ovl"));
    const QByteArray file = testsupport::readFile(path);
    ASSERT_FALSE(file.isEmpty()) << box_.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(file.startsWith(QByteArray("OVL\x1A", 4)));
    EXPECT_EQ(file.size() % 8, 0);
    // The bytes before the padding are the writer's own.
    ASSERT_FALSE(writer.isEmpty());
    EXPECT_EQ(file.left(writer.size()), writer);
    EXPECT_EQ(file.mid(writer.size()), QByteArray(file.size() - writer.size(), '\0'));
    EXPECT_LT(file.size() - writer.size(), 8);
    // The studio's reader took it back, and the send went out to the unit.
    EXPECT_TRUE(w->state().LogoFileLoaded);
    EXPECT_NO_THROW(logofile::parseLogoFile(file));
    EXPECT_TRUE(w->state().LogoFormatted);
    unit.startSession();
    // The serial link sends packs of 256 bytes, each acknowledged by the unit's process before
    // the next: a whole slate logo is thousands of turns between the two processes, which two
    // cores that six other loops keep busy stretch to minutes. The bound ends a broken run only.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !box_.calls().empty(); }, 10 * testsupport::kEventWaitMs));
    EXPECT_EQ(box_.last().request.text, QStringLiteral("Logo File Promo Transferred."))
        << box_.texts().join(QLatin1Char('|')).toStdString();
    const std::optional<emu::UnitReport> got = unit.report();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->logoBytes, file.size());
    EXPECT_EQ(got->logoSha256, QCryptographicHash::hash(file, QCryptographicHash::Sha256));
    // Sent from the dialog that asks: the file stays in the load folder.
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(ShellTest, PrintSlatePrintsTheCanvasAboveItsName)
{
    QTemporaryDir dir;
    auto w = start();
    w->selectView(1);
    w->setWindowTitle(QStringLiteral("Orvane - Tessaline - Promo"));
    w->setSlateCanvasBackColor(255); // a red canvas, so its extent shows on the page
    const QImage canvas = w->pbSlate->surface().image();
    ASSERT_GT(canvas.height(), 40);
    ASSERT_GT(canvas.width(), 300) << canvas.width();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("slate.pdf"));
    printer.setOutputFileName(pdf);
    w->slatePrinter = &printer;
    w->mnuPrtS->trigger();
    ASSERT_TRUE(QFile::exists(pdf)) << box_.texts().join(QLatin1Char('|')).toStdString();

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(testsupport::kEventWaitMs));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    EXPECT_TRUE(printed.contains(QStringLiteral("Name: ") + w->windowTitle())) << printed.toStdString();

    const QString prefix = dir.filePath(QStringLiteral("page"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                 QStringLiteral("-singlefile"), pdf, prefix}),
              0);
    const QImage page = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    // Rows of the canvas (red) and of the whole form (red or the form's grey).
    auto isRed = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; };
    auto isFace = [](QRgb p) {
        return std::abs(qRed(p) - 240) < 6 && std::abs(qGreen(p) - 240) < 6 && std::abs(qBlue(p) - 240) < 6;
    };
    int canvasRows = 0, formRows = 0, formColumns = 0, firstRed = -1;
    for (int y = 0; y < page.height(); ++y) {
        bool red = false, form = false;
        for (int x = 0; x < page.width(); ++x) {
            red |= isRed(page.pixel(x, y));
            form |= red || isFace(page.pixel(x, y));
        }
        if (red && firstRed < 0)
            firstRed = y;
        canvasRows += red;
        formRows += form;
    }
    ASSERT_GE(firstRed, 0);
    for (int x = 0; x < page.width(); ++x)
        formColumns += isRed(page.pixel(x, firstRed + 1));
    EXPECT_NEAR(double(formRows) / canvasRows, 1.25, 0.03);
    EXPECT_NEAR(canvasRows, canvas.height(), 2);
    EXPECT_NEAR(formColumns, canvas.width(), 2);
}

TEST_F(ShellTest, CreateASlateReadiesTheWindowForAWizardSlate)
{
    auto w = start();
    w->mnuUndoForm->setEnabled(true);
    w->mnuKeyOnly->setEnabled(false);
    w->cDropShad->setChecked(true);
    w->sGrabHand[5]->setChecked(true);
    w->mnuSlate->trigger();
    EXPECT_TRUE(w->state().KeyLoaded);
    EXPECT_FALSE(w->mnuUndoForm->isEnabled());
    EXPECT_TRUE(w->mnuKeyOnly->isEnabled());
    EXPECT_TRUE(w->mnuSoftKey->isEnabled());
    EXPECT_TRUE(w->mnuKeyAndColor->isEnabled());
    EXPECT_FALSE(w->cDropShad->isChecked());
    EXPECT_FALSE(w->sGrabHand[5]->isChecked());
    EXPECT_FALSE(w->state().FillBitmap);
    EXPECT_FALSE(w->Picture5[0]->surface().visible());
}

TEST_F(ShellTest, WizardSlateBecomesTheWorkPictureWithAFullKey)
{
    auto w = start();
    w->selectStandard(0);
    ASSERT_EQ(w->state().ScreenTwipsPerPixelX, 15);
    w->mnuSlate->trigger();
    w->mnuSlate->trigger(); // one window, shown again
    auto* wizard = qobject_cast<frmSlate*>(w->windows[QStringLiteral("frmSlate")].data());
    ASSERT_TRUE(wizard);
    EXPECT_EQ(w->findChildren<frmSlate*>().size(), 1);
    EXPECT_TRUE(wizard->isVisible());

    // The wizard's font list is the editor's, position for position.
    ASSERT_GT(w->cFontList->count(), 0);
    ASSERT_EQ(wizard->cFontList->count(), w->cFontList->count());
    for (int i = 0; i < w->cFontList->count(); ++i)
        ASSERT_EQ(wizard->cFontList->itemText(i), w->cFontList->itemText(i)) << i;
    // One stored position names one face in both.
    ASSERT_GT(w->cFontList->count(), 2);
    put("Slate", "Font", "2");
    w->mnuSlate->trigger();
    EXPECT_EQ(wizard->cFontList->currentText(), w->cFontList->itemText(2));

    wizard->pPreview_MouseDown(1, 0, 100, 100);                       // box 1
    wizard->pPreview_MouseDown(1, slatewizard::GridShift, 1200, 100); // to box 3
    EXPECT_EQ(wizard->selection().width, 1536);
    wizard->bNext_Click();
    wizard->cFontList->setCurrentIndex(wizard->cFontList->findText(QStringLiteral("DejaVu Sans")));
    wizard->cPointSize->setCurrentIndex(wizard->cPointSize->findText(QStringLiteral("36")));
    wizard->Toolbar1_ButtonClick(QStringLiteral("Center"));
    wizard->rtEnter->setPlainText(QStringLiteral("Hello"));
    wizard->bCancel_Click(); // Done

    gdi::DeviceContext dc;
    dc.selectBitmap(std::make_shared<gdi::Dib>(8, 8, 24));
    gdi::FontPtr font = slaterender::objectFont(QStringLiteral("DejaVu Sans"), 36, 0);
    gdi::selectObject(&dc, font);
    const int textHeight = slaterender::measure(dc, QStringLiteral("Hello")).cy;
    const StudioState& s = w->state();
    EXPECT_EQ(s.DibWidth, 768);
    EXPECT_EQ(s.DibHeight, textHeight + 1);
    ASSERT_TRUE(s.FillBitmap && s.KeyBitmap);
    EXPECT_EQ(s.FillBitmap->width(), 768);
    EXPECT_EQ(s.FillBitmap->absHeight(), textHeight + 1);
    const gdi::Dib& key = *s.KeyBitmap;
    EXPECT_EQ(gdi::redOf(key.pixel(0, 5)), 85);
    EXPECT_EQ(gdi::redOf(key.pixel(10, 0)), 127);
    EXPECT_EQ(gdi::redOf(key.pixel(1, 5)), 170);
    EXPECT_EQ(gdi::redOf(key.pixel(300, 10)), 255);
    EXPECT_TRUE(s.PictureLoaded);
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Slate Created"));
    EXPECT_FALSE(wizard->isVisible());
}

TEST_F(ShellTest, SlateLogoThumbnailShowsTheSlate)
{
    QTemporaryDir dir;
    store_.SaveSetting(QStringLiteral("File"), QStringLiteral("load"), dir.path());
    auto w = start();
    w->selectStandard(0);
    w->selectView(1);
    ASSERT_TRUE(w->state().ThumbnailsOn);
    w->state().SlateObjects.push_back(sampleSlateText(24, 65535));
    w->state().CurrentFilePath = QStringLiteral("Promo");
    w->bSendSlate->click();
    auto* dialog = qobject_cast<frmSaveSlate*>(w->windows[QStringLiteral("frmSaveSlate")].data());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->sFormatSlate());
    // What the editor shows on the canvas: a yellow block where the text stands.
    gdi::PictureSurface& canvas = w->pbSlate->surface();
    for (int y = 100; y < 160; ++y)
        for (int x = 100; x < 200; ++x)
            gdi::setPixelV(&canvas.hdc(), x, y, gdi::rgb(255, 255, 0));
    ASSERT_TRUE(dialog->MakeTempOvl()) << box_.texts().join(QLatin1Char('|')).toStdString();

    const logofile::LogoFileContents logo = logofile::parseLogoFile(testsupport::readFile(dialog->logoPath()));
    ASSERT_TRUE(logo.thumbnail);
    EXPECT_EQ(logo.thumbnail->Thumb_Type, 1);
    const QByteArray& pixels = logo.thumbnail->pixels;
    int yellow = 0;
    for (qsizetype row = 0; row + 432 <= pixels.size(); row += 432)
        for (qsizetype x = row; x < row + 143 * 3; x += 3)
            yellow +=
                std::uint8_t(pixels[x]) < 64 && std::uint8_t(pixels[x + 1]) > 128 && std::uint8_t(pixels[x + 2]) > 128;
    EXPECT_GT(yellow, 0);
}

// 1080i, a 2 x 2 block of boxes, two lines of 8-point text: the slate is as
// wide as the boxes and as high as the two lines plus 1, the wizard's preview
// shows it at its own size, and the text box starts empty under a prompt.
TEST_F(ShellTest, WizardSlateOfTwoByTwoHdBoxesHoldsBothLines)
{
    auto w = start();
    w->selectStandard(2);
    w->mnuSlate->trigger();
    auto* wizard = qobject_cast<frmSlate*>(w->windows[QStringLiteral("frmSlate")].data());
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(wizard->oStandard[2]->isChecked());
    // Box 1, then box 6 with Shift, by the mouse on the grid.
    QTest::mouseClick(wizard->pPreview, Qt::LeftButton, Qt::NoModifier, QPoint(30, 18));
    QTest::mouseClick(wizard->pPreview, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 54));
    EXPECT_EQ(wizard->selection().width, 2048);
    EXPECT_EQ(wizard->selection().height, 1087.5);
    wizard->bNext_Click();
    EXPECT_TRUE(wizard->rtEnter->toPlainText().isEmpty());
    EXPECT_EQ(wizard->rtEnter->placeholderText(), QStringLiteral("Enter Text Here"));
    const int dejavu = wizard->cFontList->findText(QStringLiteral("DejaVu Sans"));
    ASSERT_GE(dejavu, 0);
    wizard->cFontList->setCurrentIndex(dejavu);
    ASSERT_EQ(wizard->cPointSize->currentText(), QStringLiteral("8"));
    wizard->STColor_Click(0); // white on black
    wizard->rtEnter->setPlainText(QStringLiteral("First line\nSecond line"));

    gdi::DeviceContext dc;
    dc.selectBitmap(std::make_shared<gdi::Dib>(8, 8, 24));
    gdi::FontPtr font = slaterender::objectFont(QStringLiteral("DejaVu Sans"), 8, 0);
    gdi::selectObject(&dc, font);
    const int line = slaterender::measure(dc, QStringLiteral("First line")).cy;
    ASSERT_GT(line, 8);

    wizard->bNext_Click(); // Preview
    ASSERT_TRUE(wizard->lPreview->isVisible());
    const QImage shown = wizard->lPreview->pixmap().toImage();
    EXPECT_GE(shown.height(), 2 * line);
    wizard->bCancel_Click(); // Done
    const StudioState& s = w->state();
    EXPECT_EQ(s.DibWidth, 1024);
    EXPECT_GE(std::abs(s.DibHeight), 2 * line + 1);
    ASSERT_TRUE(s.FillBitmap);
    EXPECT_EQ(s.FillBitmap->width(), 1024);
    EXPECT_EQ(s.FillBitmap->absHeight(), int(std::abs(s.DibHeight)));
    // Both lines are drawn: rows of text in the upper and the lower half of the band.
    auto inked = [&](int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < s.FillBitmap->width(); ++x)
                if (s.FillBitmap->pixel(x, y) != 0)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(0, line));
    EXPECT_TRUE(inked(line, 2 * line));
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Slate Created"));
}
