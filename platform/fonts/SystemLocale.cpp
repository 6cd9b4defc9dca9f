#include "platform/fonts/SystemLocale.h"

#include <QHash>

#include <cstdlib>

namespace fonts {
namespace {

const QHash<QString, uint32_t>& table()
{
    // Locale identifiers of the languages and countries with their own identifier; a bare
    // language stands for its main country.
    static const QHash<QString, uint32_t> t = {
        {"ar", 1025},    {"ar_SA", 1025},  {"ar_EG", 3073}, {"bg", 1026},     {"ca", 1027},    {"zh", 2052},
        {"zh_CN", 2052}, {"zh_TW", 1028},  {"zh_HK", 3076}, {"zh_SG", 4100},  {"cs", 1029},    {"da", 1030},
        {"de", 1031},    {"de_DE", 1031},  {"de_CH", 2055}, {"de_AT", 3079},  {"de_LU", 4103}, {"de_LI", 5127},
        {"el", 1032},    {"en", 1033},     {"en_US", 1033}, {"en_GB", 2057},  {"en_AU", 3081}, {"en_CA", 4105},
        {"en_NZ", 5129}, {"en_IE", 6153},  {"en_ZA", 7177}, {"en_IN", 16393}, {"es", 3082},    {"es_ES", 3082},
        {"es_MX", 2058}, {"es_AR", 11274}, {"es_CO", 9226}, {"es_CL", 13322}, {"fi", 1035},    {"fr", 1036},
        {"fr_FR", 1036}, {"fr_BE", 2060},  {"fr_CA", 3084}, {"fr_CH", 4108},  {"fr_LU", 5132}, {"he", 1037},
        {"hu", 1038},    {"is", 1039},     {"it", 1040},    {"it_IT", 1040},  {"it_CH", 2064}, {"ja", 1041},
        {"ko", 1042},    {"nl", 1043},     {"nl_NL", 1043}, {"nl_BE", 2067},  {"nb", 1044},    {"no", 1044},
        {"nn", 2068},    {"pl", 1045},     {"pt", 2070},    {"pt_PT", 2070},  {"pt_BR", 1046}, {"ro", 1048},
        {"ru", 1049},    {"hr", 1050},     {"sk", 1051},    {"sq", 1052},     {"sv", 1053},    {"sv_SE", 1053},
        {"sv_FI", 2077}, {"th", 1054},     {"tr", 1055},    {"ur", 1056},     {"id", 1057},    {"uk", 1058},
        {"be", 1059},    {"sl", 1060},     {"et", 1061},    {"lv", 1062},     {"lt", 1063},    {"fa", 1065},
        {"vi", 1066},    {"hy", 1067},     {"eu", 1069},    {"mk", 1071},     {"af", 1078},    {"ka", 1079},
        {"hi", 1081},    {"ms", 1086},     {"kk", 1087},    {"sw", 1089},     {"gl", 1110},
    };
    return t;
}

} // namespace

uint32_t lcidFromLocaleName(const QString& name)
{
    QString n = name;
    for (QChar stop : {QChar('.'), QChar('@')}) {
        const qsizetype at = n.indexOf(stop);
        if (at >= 0)
            n.truncate(at);
    }
    n.replace(QLatin1Char('-'), QLatin1Char('_'));
    const qsizetype sep = n.indexOf(QLatin1Char('_'));
    const QString language = (sep >= 0 ? n.left(sep) : n).toLower();
    const QString country = sep >= 0 ? n.mid(sep + 1).toUpper() : QString();
    if (language.isEmpty() || language == QLatin1String("c") || language == QLatin1String("posix"))
        return 1033;
    const auto& t = table();
    if (!country.isEmpty()) {
        const auto it = t.constFind(language + QLatin1Char('_') + country);
        if (it != t.constEnd())
            return *it;
    }
    return t.value(language, 1033);
}

uint32_t systemDefaultLcid()
{
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v)
            return lcidFromLocaleName(QString::fromLocal8Bit(v));
    }
    return 1033;
}

} // namespace fonts
