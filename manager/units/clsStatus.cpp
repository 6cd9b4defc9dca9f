/*
 * A status bar made of keyed panels, and a controller that shows a connection's state in two of
 * them. clsStatus turns states into lamps and texts for the "sbStatus" and "sbError" panels, while
 * StatusPanelBar lays the panels out, shortens long texts and keeps date and time current. A left
 * click travels back from a panel's frame through the event filter and PanelClick, and on the
 * error panel ends as StopErrorFlashing. The panels have to be added before the bar is given to
 * clsStatus, which writes to the status panel straight away.
 */
#include "manager/units/clsStatus.h"

#include "platform/forms/Twips.h"
#include "platform/vb/VbError.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>

namespace manager {

namespace {

const QString kSource = QStringLiteral("clsStatus");
const QString kStatusKey = QStringLiteral("sbStatus");
const QString kErrorKey = QStringLiteral("sbError");

// Flat lamps are filled with one colour, the others with a gradient lit from the upper left. The
// circle is inset by 1.5 pixels so that its outline stays inside the 16 × 16 picture.
QPixmap drawLamp(const QColor& colour, bool flat)
{
    QPixmap lamp(16, 16);
    lamp.fill(Qt::transparent);
    QPainter p(&lamp);
    p.setRenderHint(QPainter::Antialiasing);
    if (flat) {
        p.setBrush(colour);
    } else {
        QRadialGradient glow(QPointF(6, 6), 8);
        glow.setColorAt(0, colour.lighter(170));
        glow.setColorAt(1, colour.darker(120));
        p.setBrush(glow);
    }
    p.setPen(QPen(colour.darker(200), 1));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return lamp;
}

// A text panel's text: as much of it as the panel's share of the bar shows, cut short with
// "..." and whole in its tool tip, so that no text widens the bar or pushes a panel off.
class PanelText : public QLabel {
public:
    explicit PanelText(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("text"));
        setTextFormat(Qt::PlainText);
        // The layout disregards the text's own width, so a long text cannot demand room; fit then
        // works with whatever width the label is given.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
    }
    const QString& whole() const { return whole_; }
    void setWhole(const QString& text)
    {
        whole_ = text;
        fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    // Runs on each new text and each resize, and cuts from the whole text every time, so a panel
    // that grows gets its hidden words back. The tool tip is set only while something is cut off.
    void fit()
    {
        const QString shown = fontMetrics().elidedText(whole_, Qt::ElideRight, std::max(0, contentsRect().width()));
        setText(shown);
        setToolTip(shown == whole_ ? QString() : whole_);
    }
    QString whole_;
};

} // namespace

QPixmap statusLamp(int number)
{
    // 11, 21, 31 and 41 are the flat forms of lamps 1 to 4: 21 ends in 1, and 21 / 10 = 2 picks
    // green. Numbers such as 22 or 51 fail the test and give an empty picture.
    const bool second = number >= 11 && number % 10 == 1 && number <= 41;
    switch (second ? number / 10 : number) {
    case 1: return drawLamp(QColor(150, 150, 150), second);
    case 2: return drawLamp(QColor(0, 190, 0), second);
    case 3: return drawLamp(QColor(235, 200, 0), second);
    case 4: return drawLamp(QColor(220, 0, 0), second);
    default: return QPixmap();
    }
}

// ---------------------------------------------------------------------------

StatusPanelBar::StatusPanelBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("FTPStatusBar"));
    setSizeGripEnabled(true);
    // Created idle; addPanel starts it once a date or time panel exists.
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &StatusPanelBar::refreshClock);
}

void StatusPanelBar::addPanel(const QString& key, int widthTwips, PanelKind kind)
{
    Panel p;
    p.key = key;
    p.kind = kind;
    auto* frame = new QFrame(this);
    frame->setObjectName(key);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(3);
    p.picture = new QLabel(frame);
    p.picture->setFixedSize(16, 16);
    p.picture->hide();
    if (kind == PanelKind::Text) {
        p.text = new PanelText(frame);
    } else {
        // The date and the time are never cut.
        p.text = new QLabel(frame);
        p.text->setObjectName(QStringLiteral("text"));
        p.text->setTextFormat(Qt::PlainText);
    }
    row->addWidget(p.picture);
    row->addWidget(p.text, 1);
    // Mouse releases that reach the frame pass through eventFilter, which reports them as clicks.
    frame->installEventFilter(this);
    p.frame = frame;
    // Proportional shares of the bar; a fixed width would not fit a small screen.
    addPermanentWidget(frame, std::max(1, forms::twipsToPixels(widthTwips)));
    // Stored before it is fitted, because fitPanel recognises the first panel by its address in
    // the list, which the local copy does not have.
    panels_.push_back(p);
    fitPanel(panels_.back());
    if (kind != PanelKind::Text) {
        refreshClock();
        clock_->start();
    }
}

QStringList StatusPanelBar::keys() const
{
    QStringList out;
    for (const Panel& p : panels_)
        out << p.key;
    return out;
}

// Keys are compared without case, and the first match counts. An unknown key raises an error, so
// callers need not test the result.
const StatusPanelBar::Panel& StatusPanelBar::panel(const QString& key) const
{
    for (const Panel& p : panels_) {
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return p;
    }
    throw vb::VbError(kPanelNotFound, QStringLiteral("StatusBar"), QStringLiteral("Element not found"));
}

// Gives a text panel's full text even while the bar shows it shortened.
QString StatusPanelBar::panelText(const QString& key) const
{
    const Panel& p = panel(key);
    return p.kind == PanelKind::Text ? static_cast<const PanelText*>(p.text)->whole() : p.text->text();
}

void StatusPanelBar::setPanelText(const QString& key, const QString& text)
{
    const Panel& p = panel(key);
    if (p.kind == PanelKind::Text)
        static_cast<PanelText*>(p.text)->setWhole(text);
    else
        p.text->setText(text);
    fitPanel(p);
}

// Sets the most width a panel may take. The first panel has no such limit and can fill the space
// the others leave.
void StatusPanelBar::fitPanel(const Panel& p)
{
    if (panels_.empty() || &p == &panels_.front())
        return;
    const QString& text = p.kind == PanelKind::Text ? static_cast<const PanelText*>(p.text)->whole() : p.text->text();
    const QMargins m = p.frame->contentsMargins();
    // The 4 is the row's left and right margin, 16 + 3 the picture and its gap, 8 spare room.
    // Without frame margins, a 50 pixel text needs 62, or 81 with a picture. Visibility is asked
    // relative to the frame, so a picture counts even before the bar itself is on screen.
    const int needed = m.left() + m.right() + 4 + (p.picture->isVisibleTo(p.frame) ? 16 + 3 : 0)
                       + p.text->fontMetrics().horizontalAdvance(text) + 8;
    auto& grown = const_cast<Panel&>(p);
    // The limit only grows, so a shorter text does not make the panel jump narrower.
    grown.widest = std::max(grown.widest, needed);
    p.frame->setMaximumWidth(grown.widest);
}

QPixmap StatusPanelBar::panelPicture(const QString& key) const
{
    return panel(key).pixmap;
}

void StatusPanelBar::setPanelPicture(const QString& key, const QPixmap& picture)
{
    auto& p = const_cast<Panel&>(panel(key));
    p.pixmap = picture;
    p.picture->setPixmap(picture);
    // An empty picture hides its label. This comes before fitPanel, which counts the picture's
    // width only when it is visible.
    p.picture->setVisible(!picture.isNull());
    fitPanel(p);
}

QWidget* StatusPanelBar::panelWidget(const QString& key) const
{
    return panel(key).frame;
}

void StatusPanelBar::refreshClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    for (const Panel& p : panels_) {
        if (p.kind == PanelKind::Date)
            p.text->setText(locale.toString(now.date(), QLocale::ShortFormat));
        else if (p.kind == PanelKind::Time)
            p.text->setText(locale.toString(now.time(), QLocale::ShortFormat));
        // A later date or time can be wider than the last, so the limit is checked at each tick.
        if (p.kind != PanelKind::Text)
            fitPanel(p);
    }
}

bool StatusPanelBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (const Panel& p : panels_) {
            if (p.frame == watched && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                const QString key = p.key; // a handler may change the bar
                emit PanelClick(key);
                // The loop must end here: if the handler changed the panels, going on would use an
                // invalid position.
                break;
            }
        }
    }
    // The event is passed on, so a click is observed without being swallowed.
    return QStatusBar::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

clsStatus::clsStatus(QObject* parent) : QObject(parent) {}

// The methods that write to panels reach the bar through here, so using them without one raises
// error 91 instead of following a null pointer.
StatusPanelBar& clsStatus::bar() const
{
    if (!bar_)
        throw vb::VbError(91, kSource, QStringLiteral("Object variable or With block variable not set"));
    return *bar_;
}

// Counts each request, including those whose number yields an empty picture.
QPixmap clsStatus::loadLamp(int number)
{
    ++pictureLoads_;
    return statusLamp(number);
}

void clsStatus::setDisplayText(const QString& text)
{
    text_ = text;
    bar().setPanelText(kStatusKey, text);
}

void clsStatus::setIndicatorColor(qint32 number)
{
    // Repeating the current number costs no drawing and leaves the panel alone.
    if (number == indicator_)
        return;
    indicator_ = number;
    bar().setPanelPicture(kStatusKey, loadLamp(number));
}

void clsStatus::setStatusBarControl(StatusPanelBar* bar)
{
    // Without this, clicks on the former bar would still raise StopErrorFlashing. Passing null
    // thus detaches the controller and leaves it without a bar.
    if (clicks_)
        disconnect(clicks_);
    bar_ = bar;
    if (!bar)
        return;
    clicks_ = connect(bar, &StatusPanelBar::PanelClick, this, [this](const QString& key) {
        if (key == kErrorKey)
            emit StopErrorFlashing();
    });
    SetToReady();
}

// Writes the lamp directly rather than through setIndicatorColor, which would skip it when the
// number is already 2 and leave a newly attached bar without its lamp.
void clsStatus::SetToReady()
{
    indicator_ = 2;
    text_ = QStringLiteral("Ready");
    StatusPanelBar& b = bar();
    b.setPanelPicture(kStatusKey, loadLamp(2));
    b.setPanelText(kStatusKey, text_);
}

void clsStatus::DisplayError()
{
    StatusPanelBar& b = bar();
    b.setPanelPicture(kErrorKey, loadLamp(4));
    b.setPanelText(kErrorKey, QStringLiteral("FTP Error, Check Log Files..."));
    // Set only after both panel calls have succeeded, so a missing bar or error panel leaves the
    // state as it was.
    errorState_ = true;
}

void clsStatus::HideError()
{
    StatusPanelBar& b = bar();
    // An empty picture hides the lamp; the panel itself stays, and its width limit does not
    // shrink.
    b.setPanelPicture(kErrorKey, QPixmap());
    b.setPanelText(kErrorKey, QString());
    errorState_ = false;
}

} // namespace manager
