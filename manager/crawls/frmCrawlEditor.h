#pragma once
// "Crawl Editor": the window in which an operator types a crawl, chooses its standard,
// direction, timing, font, colours and line, watches it move in the preview and sends it to the
// units ticked in its unit tree. The main window shows it as an MDI child; the units explorer
// also hands it the units picked there (AddCrawlUnits).
#include "manager/crawls/CrawlEditorModel.h"
#include "manager/crawls/CrawlParams.h"

#include "library/clsEntries.h"
#include "library/clsFontManager.h"
#include "platform/forms/CommonDialog.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMdiArea;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStatusBar;
class QTextEdit;
class QTimer;
class QToolBar;
class QTreeWidget;

namespace manager {
class clsCheckedTree;
class clsDeviceManager;
} // namespace manager

namespace orvanetalun {
class clsOrvansRegistry;
}

namespace crawleditor {
struct CrawlLogoContents;
}

class frmCrawlEditor : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<orvanetalun::clsOrvansRegistry> settings; // the program's settings store
        QString appDataFolder;
        QString crawlFilesFolder;               // where crawl logos are written
        orvanetalun::clsEntriesPtr units;       // the units store's list; none: an empty tree
        int mainWidth = 0, mainHeight = 0;      // the main window's inner size (twips): the default size
        std::function<bool()> stripExtensionOn; // uploads lose their logo extension
        // The units explorer's device manager, asked for only when a send needs it (asking
        // may load the explorer).
        std::function<manager::clsDeviceManager*()> deviceManager;
        QStringList fontFolders; // of the font catalogue; empty for the system's
    };

    explicit frmCrawlEditor(Setup setup, QWidget* parent = nullptr);
    ~frmCrawlEditor() override;

    // The window exists once. Load shows it as a child of the area when it is not loaded and
    // otherwise leaves it as it is; either way it gives the window. Unload closes it, with the
    // closing steps. Instance is the loaded window, or none.
    static frmCrawlEditor* Load(QMdiArea* area, const Setup& setup);
    static void Unload();
    static frmCrawlEditor* Instance();

    // Ticks the nodes of these units in the unit tree; none does nothing.
    void AddCrawlUnits(const orvanetalun::clsEntries* units);

    // One tick of the preview clock: moves the preview box one step in its direction, or
    // begins the pause when it has left the preview area.
    void step();

    // Handlers, by control and event.
    void Command1_Click();
    void chkCreateOvl_Click();
    void chkFadeIn_Click();
    void optVideoStandard_Click(int index);
    void cmbRate_Change();
    void cmbPause_Click();
    void cmbVericalPlacement_Click();
    void cmbFontName_Click();
    void cmbFontSize_Click();
    void txtEnterData_Change();
    void Toolbar1_ButtonClick(const QString& key);
    void Toolbar2_ButtonClick(const QString& key);
    void Toolbar5_ButtonClick(const QString& key);
    void Toolbar6_ButtonClick(const QString& key);
    void tPause_Timer();

    // Send, and the crawl source files ("Open" and "Save").
    void cmdSend_Click();
    void OpenCrawlFile();
    void SaveCrawlFile();
    // Reads the crawl parameters (bytes, font name, colours) from the controls into the form
    // state; values the controls cannot store leave it as it was.
    void GatherCrawlParameters();

    // The controls as the crawl logo commands read them.
    crawleditor::CrawlControls Controls() const;
    // Gathered values kept as form state: the font kind, rate and pause bytes.
    void KeepCrawlParameters(const crawleditor::CrawlParams& params);
    // Shows what a crawl logo holds: timing, size, colours and opacities, font, direction and
    // text. The video standard, the line, the file name and the option boxes stay.
    void ShowCrawlLogo(const crawleditor::CrawlLogoContents& logo);

    // Applies a colour to the preview: 1 the text, 2 the background. Without noDialog the
    // colour dialog opens at the colour and the choice is kept in the settings; the background
    // colour is kept on every call.
    void SetCrawlColor(int which, uint32_t color, bool noDialog = false);

    // The crawl text with its lines ended by CR LF; setting it accepts CR LF or LF.
    QString EntryText() const;
    void setEntryText(const QString& text);

    // Form state.
    int CrawlStandard() const { return crawlStandard_; }
    int Direction() const { return direction_; }
    const std::array<uint8_t, 2>& RateBytes() const { return rateBytes_; }
    std::array<uint8_t, 2>& PauseBytes() { return pauseBytes_; }
    // 1: the logo names a PostScript name, 2: a full name; 0 before any catalogued font.
    int32_t FontKind() const { return fontKind_; }
    uint32_t CrawlTextColor() const { return crawlTextColor_; }
    uint32_t CrawlBackColor() const { return crawlBackColor_; }
    int PreviewScale() const { return previewScale_; }
    int PreviewHeight() const { return previewHeight_; }
    bool FocusGiven() const { return focusGiven_; }
    // The catalogue behind the font list; none after closing.
    orvanetalun::clsFontManager* CrawlFontManager() const { return crawlFontManager_.get(); }
    manager::clsCheckedTree* UnitTree() const { return unitTree_; }
    // The converter of right-to-left text; its buffer is kept in the settings.
    crawleditor::RtlConverter& WinQRV1() { return winQrv_; }
    const Setup& setup() const { return setup_; }
    // The preview box in twips, as the clock moves it.
    const crawleditor::CrawlPreviewMotion& PreviewMotion() const { return motion_; }
    QString statusText() const;

    QPlainTextEdit* txtEnterData = nullptr;
    QWidget* PicContainer = nullptr;
    QTextEdit* RTxt1 = nullptr; // the preview box, element 0 of its array
    QTreeWidget* tvUnits = nullptr;
    QStatusBar* stbarCrawl = nullptr;
    QWidget* CoolBar1 = nullptr;
    QWidget* CoolBar2 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QToolBar* Toolbar6 = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QToolBar* Toolbar5 = nullptr;
    QToolBar* Toolbar4 = nullptr;
    QToolBar* Toolbar3 = nullptr;
    QComboBox* cmbRate = nullptr;
    QComboBox* cmbRepeat = nullptr;
    QComboBox* cmbPause = nullptr;
    QSlider* sldTextTrans = nullptr;
    QSlider* sldBackTrans = nullptr;
    QComboBox* cmbFontName = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QLineEdit* txtForgroundPattern = nullptr;
    QLineEdit* txtBackgroundPattern = nullptr;
    std::array<QRadioButton*, 5> optVideoStandard{};
    QComboBox* cmbVericalPlacement = nullptr;
    QLineEdit* txtVericalLine = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* Command1 = nullptr;
    QCheckBox* chkFadeIn = nullptr;
    QCheckBox* chkCreateOvl = nullptr;
    QLineEdit* txtFileName = nullptr;
    QTextEdit* txtTempData = nullptr; // hidden: rich and plain text conversion
    QTimer* Timer1 = nullptr;
    QTimer* tPause = nullptr;
    forms::CommonDialog CD1;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void LoadWindow();
    void ResizeCoolBars();
    void ResizeControls();
    // The height in twips of the options column, the text box and the unit tree: three quarters
    // of what the top band leaves, at least what the column's frames need, leaving the preview
    // its least height.
    double rowHeightTwips(double bandTwips) const;
    // The options column's width in twips: a fifth of the window, at least what its frames need.
    double columnWidthTwips() const;
    // The height the window needs at this width for every control to be usable.
    int neededHeight(int width) const;
    // Grows the window's frame inside its area until its controls fit.
    void growToFit();
    void FillPlacements();
    void FillFontSizes(int code);
    void UpdateVerticalLine();
    void LoadFontList();
    void FillCrawlParameterLists();
    void ApplyDefaultFontAndColors();
    void PreparePreview();
    void SizePreview();
    void RestoreLogoOptions();
    void ApplyDirection();
    // Presses the direction button of Direction (none for a value outside 1 to 4), then
    // ApplyDirection.
    void ShowDirection();
    void StoreRate();
    void CopyText();
    void CutText();
    void PasteText();

    // The window that holds this one: its MDI frame when it has one.
    QWidget* frame();
    void saveSetting(const QString& key, const QString& value) const;
    // The preview box's font for a name of the font list and a size in points.
    QFont previewFont(const QString& name, double size) const;
    void applyPreviewFont(const QString& name, std::optional<double> size);
    // Moves the preview widget to the box's twips.
    void placePreview();
    // Timer1 ticks only while it is enabled and its interval is not 0.
    void setTimer1(bool enabled, int interval);
    double containerWidth() const;
    double containerHeight() const;

    Setup setup_;
    crawleditor::CrawlEditorOptions options_;
    manager::clsCheckedTree* unitTree_ = nullptr;
    std::unique_ptr<orvanetalun::clsFontManager> crawlFontManager_;
    crawleditor::RtlConverter winQrv_;
    crawleditor::CrawlPreviewMotion motion_;
    QFont measureFont_; // the preview area's font, which measures the text
    int crawlStandard_ = 0;
    int direction_ = 1;
    std::array<uint8_t, 2> rateBytes_{};
    std::array<uint8_t, 2> pauseBytes_{};
    int32_t fontKind_ = 0;
    uint32_t crawlTextColor_ = 0;
    uint32_t crawlBackColor_ = 0;
    int twipsPerPixel_ = 15;
    int previewScale_ = 1;
    int previewHeight_ = 0;
    bool focusGiven_ = false;
    bool placed_ = false;
    bool sizeStored_ = false; // the settings hold a size of the window's own
    bool closed_ = false;
    bool timer1Enabled_ = true;
    int timer1Interval_ = 0;
};
