/*
 * Asks whether a list may switch to thumbnails and remembers whether to ask again.
 * confirmThumbnailView reads the stored setting first and builds the dialog only when that is
 * zero. The buttons record the answer and end the dialog; the caller then reads the answer and has
 * the check box saved while the dialog still exists. The settings object is held by reference, so
 * it must outlive the dialog.
 */
#include "manager/explorer/frmThumbnailWarning.h"

#include "library/SettingsAccess.h"
#include "platform/vb/Vb.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("Settings");
const QString kKey = QStringLiteral("SwichToThumbnailView");
} // namespace

frmThumbnailWarning::frmThumbnailWarning(const orvanetalun::clsOrvansRegistry& settings, QWidget* owner)
    : QDialog(owner), settings_(settings)
{
    setWindowTitle(QStringLiteral("Warning..."));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QVBoxLayout(frame);
    auto* text = new QLabel(QStringLiteral("Switching to Thumbnails view might be a time consuming process. Do you "
                                           "want to continue?"),
                            frame);
    text->setWordWrap(true);
    frameLayout->addWidget(text);
    chkThumbView = new QCheckBox(QStringLiteral("Do not show me this again"), frame);
    frameLayout->addWidget(chkThumbView);
    layout->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOK->setDefault(true);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmThumbnailWarning::cmdOK_Click()
{
    // Both flags are set before done(), so that a close event or reject() arriving while the
    // dialog ends finds it answered and is let through.
    switchToThumbnailView_ = true;
    answered_ = true;
    done(QDialog::Accepted);
}

void frmThumbnailWarning::cmdCancel_Click()
{
    switchToThumbnailView_ = false;
    answered_ = true;
    done(QDialog::Rejected);
}

void frmThumbnailWarning::closeEvent(QCloseEvent* event)
{
    // QDialog's own handler goes on to call reject(), while Escape calls reject() directly, so
    // both overrides test the same flag.
    if (answered_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void frmThumbnailWarning::reject()
{
    // Escape and the close box give no answer; only the buttons do.
    if (answered_)
        QDialog::reject();
}

void frmThumbnailWarning::Form_Unload()
{
    switch (chkThumbView->checkState()) {
    case Qt::Unchecked: orvanetalun::writeSetting(&settings_, kSection, kKey, QStringLiteral("0")); break;
    case Qt::Checked: orvanetalun::writeSetting(&settings_, kSection, kKey, QStringLiteral("1")); break;
    case Qt::PartiallyChecked: break;
    }
}

bool confirmThumbnailView(const orvanetalun::clsOrvansRegistry& settings, QWidget* owner,
                          const std::function<int(QDialog&)>& exec)
{
    // A missing setting reads as "0" and asks; "1" gives Val 1 and returns true with no dialog
    // built.
    if (vb::Val(orvanetalun::readSetting(&settings, kSection, kKey, QStringLiteral("0"))) != 0)
        return true;
    frmThumbnailWarning dialog(settings, owner);
    if (exec)
        exec(dialog);
    else
        dialog.exec();
    // What exec returns is not used: if it ends without a button click, the answer stays false.
    const bool answer = dialog.SwitchtoThumbnailView();
    // Runs after Cancel as well as OK, so the tick is saved with either answer.
    dialog.Form_Unload();
    return answer;
}
