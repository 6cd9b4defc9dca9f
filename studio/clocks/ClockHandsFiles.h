#pragma once
// clsClockHandsFiles: the six custom hand bitmap sets (chroma and luma of the
// hours, minutes and seconds hands). Each set is a folder of files named
// <base>NN.<ext>; one picked file stands for its whole set. The luma sets use
// the extension of the chroma set of the same hand.
#include <QString>
#include <QStringList>

inline constexpr int IncompleteHandsSet = 1002;
inline const QString IncompleteHandsSetText = QStringLiteral("Incomplete Custom Hands Files Set.");

class clsClockHandsFiles {
public:
    // Setting a path also sets its set's folder, file name and (chroma) extension.
    void setHoursPath(const QString& path);
    void setMinutsPath(const QString& path);
    void setSecondsPath(const QString& path);
    void setL_HoursPath(const QString& path);
    void setL_MinutesPath(const QString& path);
    void setL_SecondsPath(const QString& path);

    QString HoursPath() const { return hours_.path; }
    QString MinutsPath() const { return minutes_.path; }
    QString SecondsPath() const { return seconds_.path; }
    QString L_HoursPath() const { return lHours_.path; }
    QString L_MinutesPath() const { return lMinutes_.path; }
    QString L_SecondsPath() const { return lSeconds_.path; }
    QString HoursFileName() const { return hours_.fileName; }
    QString MinutsFileName() const { return minutes_.fileName; }
    QString SecondsFileName() const { return seconds_.fileName; }
    QString L_HoursFileName() const { return lHours_.fileName; }
    QString L_MinutesFileName() const { return lMinutes_.fileName; }
    QString L_SecondsFileName() const { return lSeconds_.fileName; }
    QString HandsFolder() const { return hours_.folder; }

    // Builds and checks all six lists. Afterwards ErrNumber is 0 when every set
    // is complete, else IncompleteHandsSet. Throws vb::VbError 5 for a picked
    // name shorter than six characters.
    void CheckHandsFiles();

    QStringList HoursFiles, MinutsFiles, SecondsFiles;
    QStringList L_HoursFiles, L_MinutesFiles, L_SecondsFiles;
    QStringList MissingFiles; // every check adds what it misses
    QString HoursFileExtension, MinutFileExtension, SecondFileExtension;
    QString ErrDescription;
    int ErrNumber = 0;

private:
    struct Set {
        QString path, folder, fileName;
    };
    static Set setFrom(const QString& path);
    static QString extensionOf(const QString& fileName);
    void BuildHandsFileList(const QString& fileName, int count, const QString& folder, const QString& extension,
                            QStringList& list);

    Set hours_, minutes_, seconds_, lHours_, lMinutes_, lSeconds_;
};
