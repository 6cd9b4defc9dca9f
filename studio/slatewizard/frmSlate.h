#pragma once
// "Tessaline - Slate Wizard": a one-text slate in two pages. Page 1 chooses
// the slate's area on the box grid of the standard; page 2 takes the text,
// face, size, colours and alignment. Done draws the text band and makes it
// the main window's work picture with a full key. The window stays loaded:
// Cancel and Done hide it. What it needs of the main window goes through
// SlateWizardHost.
#include "studio/slatewizard/SlateGrid.h"
#include "studio/slatewizard/SlateWizardHost.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTextEdit;
class QToolButton;
class QWidget;
struct StudioState;

class frmSlate : public QDialog {
    Q_OBJECT
public:
    frmSlate(StudioState& state, SlateWizardHost& host, QWidget* owner = nullptr);

    // The program's instance, kept under "frmSlate" in the host's window
    // list; made and loaded (page 1, the standard shown) when there is none.
    static frmSlate& instance(StudioState& state, SlateWizardHost& host);

    // Shows the window modeless and runs what its activation does.
    void showWizard();

    void Form_Load();
    // Every opening: centred, the stored list positions selected, the entry
    // box in the slate's colours.
    void Form_Activate();

    void setWiz1();
    void setWiz2();
    void setrtEnter();
    void setStandard();
    void LeftJust();
    void CentJust();
    void RightJust();
    // Fills the font list once (the same list the slate editor holds) and
    // selects the first entry of both lists.
    // Fills the font list once; progress(i, n) follows each of the n fonts added.
    void LoadFonts(const std::function<void(int, int)>& progress = {});

    void bBack_Click();
    void bNext_Click();
    void bCancel_Click();
    void oStandard_Click(int index);
    void SAColor_Click(int index);
    void STColor_Click(int index);
    void bMoreB_Click();
    void bMoreT_Click();
    void cFontList_LostFocus();
    void cPointSize_LostFocus();
    void Toolbar1_ButtonClick(const QString& key);

    // The grid (twips within the preview): its layout for a standard, and a
    // press with the mouse button and keyboard state (1 Shift, 2 Ctrl, 4 Alt).
    void SetPositioningSlate(int standard);
    void pPreview_MouseDown(int button, int keys, double x, double y);
    const slatewizard::SlateBoxSelection& selection() const { return selection_; }

    // Draws the slate text into the main window's fill panes and the work picture.
    void DoSlate();

    // The entry box's background and the text colour of its whole text.
    qint32 entryBackColor() const { return entryBack_; }

    QWidget* Toolbar1 = nullptr;
    std::array<QToolButton*, 3> alignButtons{}; // keyed "Left", "Center", "Right"
    QComboBox* cFontList = nullptr;
    QComboBox* cPointSize = nullptr;
    QGroupBox* fStandard = nullptr;
    std::array<QRadioButton*, 4> oStandard{};
    QFrame* pPreview = nullptr;
    QFrame* pLogo = nullptr;
    std::array<QFrame*, 6> vpLine{};
    QLabel* lWiz1 = nullptr;
    QLabel* lWiz2 = nullptr;
    QGroupBox* fBackground = nullptr;
    QGroupBox* fText = nullptr;
    QPushButton* bMoreB = nullptr;
    QPushButton* bMoreT = nullptr;
    std::array<QPushButton*, 16> SAColor{}; // 8 to 15 exist
    std::array<QPushButton*, 8> STColor{};
    QTextEdit* rtEnter = nullptr;
    QLabel* lPreview = nullptr;         // the last Preview, shown under the text on page 2
    QScrollArea* previewArea = nullptr; // holds lPreview
    QPushButton* bBack = nullptr;
    QPushButton* bNext = nullptr;
    QPushButton* bCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the fill pane's picture, which Preview drew, in lPreview.
    void showPreview();
    QString setting(const QString& key, const QString& fallback) const;
    void saveSetting(const QString& key, const QString& value);
    void setEntryBack(qint32 colour);
    void colourWholeText(qint32 colour);
    void alignWholeText(Qt::Alignment alignment);
    void caretAt(int position);
    void placeSelection();
    void centre();
    double twipsX() const;
    double twipsY() const;

    StudioState& s;
    SlateWizardHost& host;
    std::optional<slatewizard::SlateGridLayout> layout_;
    slatewizard::SlateBoxSelection selection_;
    qint32 entryBack_ = 0;
};
