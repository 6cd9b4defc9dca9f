#pragma once
// A unit's answer to a site command, read into a record: the command it
// answers, its reply code and the values it carries.
#include "library/Enumerations.h"

#include <QString>

namespace manager {

// Product model and kind codes: the library's unit name and unit type codes.
using ProductNameCode = orvanetalun::eUnitName;
using ProductTypeCode = orvanetalun::eUnitType;

struct ProductCodes {
    qint32 name = -1;
    qint32 type = -1;
};

// The text without the blanks (U+0020 only) at both ends.
QString trimBlanks(const QString& s);

// The codes of a model text, matched without regard to case (blanks are not
// trimmed here); -1 and -1 for a text not in the table.
ProductCodes productCodesOf(const QString& model);

class clsSiteCommandReply {
public:
    bool IsCrawlLogoRunning = false;
    QString CrawlLogoName;
    QString Messege;
    qint32 LogoState = 0;     // STATE: 1, 2, 4, 8 or 16 for digits 0 to 4; -1 for code 201
    qint16 FadeOutFrames = 0; // from "FRAMES:" or "FADE_OUT:", at most 32767
    qint32 ProductName = 0;   // a ProductNameCode
    qint32 ProductType = 0;   // a ProductTypeCode
    qint16 DoneCode = 0;      // the three-digit reply code
    qint32 SiteCommand = 0;   // the ActionType answered; 0 when not recognised
    QString CommandReply;     // the reply as received

    // Fills the fields the reply concerns; never raises. An empty message
    // gives an empty Messege; a frame count above 32767 gives 32767.
    void AnalyseSiteReply(const QString& reply);
};

} // namespace manager
