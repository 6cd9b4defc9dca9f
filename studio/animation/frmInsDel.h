#pragma once
// The insert and delete dialog: inserts segments or frames before or after a
// reference item, or deletes one item or a range. Modeless; it keeps no mode
// of its own but reads it back from its controls: delete while "Through to"
// is shown, segments while lSegFrame reads "Segment(s)".
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// What OK asks of the model: numbers as the dialog shows them, counted from 1.
struct InsDelRequest {
    bool remove = false;   // delete (true) or insert
    bool segments = false; // segments (true) or frames
    int first = 1;         // F: the count to insert, or the first item to delete
    int second = 1;        // T: the reference item, or the last item of a range
    bool through = false;  // delete: the range runs to T
    bool before = false;   // insert: before the reference item
};

// How an opener sets the dialog up.
struct InsDelSetup {
    QString caption;
    bool remove = false;
    QString throughCaption; // delete only
    QString verb;           // "Insert" or "Delete"
    QString object;         // "Segment(s)" or "Frame(s)"
    QString reference;      // "Frame", "Segment" or "Inclusive"
    int reqMinimum = 1, reqMaximum = 1, reqValue = 1;
    int varMinimum = 1, varMaximum = 1, varValue = 1;
};

class frmInsDel : public QWidget {
public:
    explicit frmInsDel(QWidget* parent = nullptr);

    // Applies OK's request; a text is a limit message, after which the dialog stays open.
    std::function<std::optional<QString>(const InsDelRequest&)> apply;
    // Brings the main window to the front.
    std::function<void()> raiseMain;
    // Shows a limit message (OK only).
    std::function<void(const QString&)> message;

    // Hides the dialog when visible, sets every control the operation needs,
    // centres it on the screen and shows it, modeless.
    void open(const InsDelSetup& setup);

    bool deleteMode() const;
    bool segmentMode() const;
    InsDelRequest request() const;

    void updControls();
    void tReq_Change();
    void tVar_Change();
    void udReq_Change();
    void upVar_Change();
    void btnOK_Click();
    void btnCancel_Click();

    QLabel* lInsDel = nullptr;
    QLineEdit* tReq = nullptr;
    QSpinBox* udReq = nullptr;
    QLabel* lSegFrame = nullptr;
    QRadioButton* oBefore = nullptr;
    QRadioButton* oAfter = nullptr;
    QCheckBox* cThrough = nullptr;
    QLabel* lSegFrameInc = nullptr;
    QLineEdit* tVar = nullptr;
    QSpinBox* upVar = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void close(bool raise);
};
