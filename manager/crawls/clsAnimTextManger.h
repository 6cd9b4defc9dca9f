#pragma once
// The animated text manager: the template logo, the logo file to write and the text groups.
// LoadTemplate fills the groups from the template; WriteTextAnim writes the output logo from
// the template and the groups (AnimTextFormat.h has the bytes).
#include "manager/crawls/AnimTextModel.h"

#include <QString>

namespace crawls {

class clsAnimTextManger {
public:
    // Largest template file read; larger files load no group and write nothing.
    static constexpr qint64 MaxTemplateBytes = 64 * 1024 * 1024;

    const QString& OutputFile() const { return outputFile_; }
    void setOutputFile(const QString& value) { outputFile_ = value; }
    const QString& TempleteFile() const { return templeteFile_; }
    void setTempleteFile(const QString& value) { templeteFile_ = value; }
    const QString& BackgroundAnim() const { return backgroundAnim_; }
    void setBackgroundAnim(const QString& value) { backgroundAnim_ = value; }

    // The groups; an empty list is made on the first read when none is held.
    clsAnimTextGroupsPtr AnimTextGroups();
    void setAnimTextGroups(const clsAnimTextGroupsPtr& value) { groups_ = value; }

    // Rebuilds the groups from TempleteFile. A file that cannot be read or walked leaves no
    // group; a damaged text group keeps what was read before it.
    void LoadTemplate();

    // Writes OutputFile from TempleteFile and the groups, atomically: on false the previous
    // output file is as it was, and errorString() says why. An output that is the template
    // itself is refused.
    bool WriteTextAnim();
    const QString& errorString() const { return error_; }

    // True when both paths name one existing file, or the same path when either is missing.
    static bool isSameFile(const QString& a, const QString& b);

private:
    bool fail(const QString& reason);

    QString outputFile_;
    QString templeteFile_;
    QString backgroundAnim_;
    clsAnimTextGroupsPtr groups_;
    QString error_;
};

} // namespace crawls
