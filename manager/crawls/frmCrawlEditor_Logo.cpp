// The crawl editor's crawl logo commands: gathering the crawl parameters from the controls,
// Send, and opening and saving crawl source files. The crawl logo code fills these in.
#include "manager/crawls/frmCrawlEditor.h"

#include "platform/vb/Vb.h"

#include <QComboBox>

#include <algorithm>

void frmCrawlEditor::GatherCrawlParameters()
{
    // The pause the preview holds between passes.
    double pause = 0;
    try {
        pause = vb::RoundHalfEven(vb::Val(cmbPause->currentText()));
    } catch (const vb::VbError&) {
    }
    pauseBytes_ = {0, uint8_t(std::clamp(pause, 0.0, 255.0))};
}

void frmCrawlEditor::cmdSend_Click()
{
}

void frmCrawlEditor::OpenCrawlFile()
{
}

void frmCrawlEditor::SaveCrawlFile()
{
}
