#include "common/UnitFileName.h"

namespace unitfiles {

QString stripUnitExtension(const QString& fileName)
{
    const QString tail = fileName.right(4).toUpper();
    if (tail == u".OVL" || tail == u".WAV" || tail == u".OKP")
        return fileName.left(fileName.size() - 4);
    return fileName;
}

QString storedName(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return stripUnitExtension(path.mid(cut + 1));
}

QString downloadedName(const QString& unitName, bool stripOn)
{
    if (!stripOn || unitName.isEmpty() || unitName.contains(u'.'))
        return unitName;
    return unitName + QStringLiteral(".ovl");
}

} // namespace unitfiles
