// The words of the demonstration data: names, families, places, schools, statuses and remarks,
// with the weights they are drawn by. List values are the masculine forms the database keeps.
#pragma once

#include <array>
#include <string_view>

#include "foundation/text_codec.h"

namespace qv::demo {

// One list entry with the weight it is drawn by. A weight only counts against the other weights of
// the same array. The weights of kStatuses, kLineages, kSpirits, the kZerem lists, kEdot, the
// beard and head lists, kSmoking and kPairStatuses each add up to 100. Those of kCities add up to
// 98.
struct Weighted {
  // This text is what ends up stored, so it has to match the configuration's list entry exactly,
  // including spaces and escaped quotes.
  std::string_view value;
  int weight;
};

// They match the lists of the default configuration.

constexpr std::array kMaleNames = {
    "אברהם"_he,  "יצחק"_he,   "יעקב"_he,   "משה"_he,   "אהרן"_he,   "דוד"_he,    "שלמה"_he,
    "יוסף"_he,   "בנימין"_he, "שמואל"_he,  "אליהו"_he, "מרדכי"_he,  "חיים"_he,   "מאיר"_he,
    "יהודה"_he,  "נתנאל"_he,  "אליעזר"_he, "יחיאל"_he, "ישראל"_he,  "מנחם"_he,   "נחמן"_he,
    "עזריאל"_he, "פנחס"_he,   "צבי"_he,    "רפאל"_he,  "שמעון"_he,  "ראובן"_he,  "יששכר"_he,
    "נפתלי"_he,  "אשר"_he,    "אפרים"_he,  "יהושע"_he, "גדליה"_he,  "זאב"_he,    "דניאל"_he,
    "עמרם"_he,   "אלחנן"_he,  "יונתן"_he,  "שלום"_he,  "ברוך"_he,   "מתתיהו"_he, "נחום"_he,
    "עקיבא"_he,  "טוביה"_he,  "אורי"_he,   "איתן"_he,  "נועם"_he,   "אריה"_he,   "הלל"_he,
    "שמחה"_he,   "בצלאל"_he,  "ידידיה"_he, "יואל"_he,  "אלימלך"_he, "חנוך"_he,   "שאול"_he,
};

// It has the same length as kMaleNames, 56 names each. Some entries, such as a two-word name,
// contain a space.
constexpr std::array kFemaleNames = {
    "שרה"_he,    "רבקה"_he,  "רחל"_he,    "לאה"_he,    "מרים"_he,   "חנה"_he,    "אסתר"_he,
    "רות"_he,    "דבורה"_he, "יהודית"_he, "אביגיל"_he, "אלישבע"_he, "בתיה"_he,   "ברכה"_he,
    "גיטי"_he,   "דינה"_he,  "הדסה"_he,   "חוה"_he,    "חיה"_he,    "טובה"_he,   "יוכבד"_he,
    "יעל"_he,    "מיכל"_he,  "מלכה"_he,   "נחמה"_he,   "נעמי"_he,   "פנינה"_he,  "צפורה"_he,
    "שולמית"_he, "שושנה"_he, "תמר"_he,    "אילה"_he,   "אפרת"_he,   "בת שבע"_he, "הודיה"_he,
    "טליה"_he,   "נועה"_he,  "אסנת"_he,   "זהבה"_he,   "חדוה"_he,   "ליבי"_he,   "מושקא"_he,
    "פרידה"_he,  "שירה"_he,  "שלומית"_he, "תהילה"_he,  "אהובה"_he,  "דסי"_he,    "רייזל"_he,
    "אורה"_he,   "יפה"_he,   "מנוחה"_he,  "צביה"_he,   "רננה"_he,   "שפרה"_he,   "גאולה"_he,
};

// Pairs a family name with a Latin spelling, so a generated person can get an e-mail address that
// goes with the Hebrew name.
struct Family {
  std::string_view hebrew;
  // Lowercase with no spaces. A two-word family such as "בן דוד" becomes "bendavid", so it can
  // stand before the "@" and a host from kMailHosts.
  std::string_view latin;  // for e-mail addresses
};

// std::to_array<Family> takes its length from the list, so entries can be added or removed without
// changing a size anywhere.
constexpr auto kFamilies = std::to_array<Family>({
    {"כהן"_he, "cohen"},
    {"לוי"_he, "levi"},
    {"מזרחי"_he, "mizrahi"},
    {"פרץ"_he, "peretz"},
    {"ביטון"_he, "biton"},
    {"דהן"_he, "dahan"},
    {"אברהם"_he, "avraham"},
    {"פרידמן"_he, "friedman"},
    {"אזולאי"_he, "azulay"},
    {"מלכה"_he, "malka"},
    {"כץ"_he, "katz"},
    {"יוסף"_he, "yosef"},
    {"עמר"_he, "amar"},
    {"אוחיון"_he, "ohayon"},
    {"חדד"_he, "hadad"},
    {"גבאי"_he, "gabay"},
    {"בן דוד"_he, "bendavid"},
    {"שפירא"_he, "shapira"},
    {"רוזנברג"_he, "rosenberg"},
    {"גולדשטיין"_he, "goldstein"},
    {"וייס"_he, "weiss"},
    {"קליין"_he, "klein"},
    {"הורוביץ"_he, "horowitz"},
    {"ברגר"_he, "berger"},
    {"שטרן"_he, "stern"},
    {"לנדאו"_he, "landau"},
    {"רבינוביץ"_he, "rabinovitz"},
    {"זילברמן"_he, "silberman"},
    {"גרינברג"_he, "greenberg"},
    {"פישר"_he, "fischer"},
    {"אדלר"_he, "adler"},
    {"בלום"_he, "blum"},
    {"הלפרין"_he, "halperin"},
    {"טייטלבוים"_he, "teitelbaum"},
    {"קרליץ"_he, "karelitz"},
    {"אויערבך"_he, "auerbach"},
    {"סולובייצ'יק"_he, "soloveitchik"},
    {"אלישיב"_he, "elyashiv"},
    {"קניבסקי"_he, "kanievsky"},
    {"שטיינמן"_he, "steinman"},
    {"טולידנו"_he, "toledano"},
    {"אבוחצירא"_he, "abuhatzeira"},
    {"בוזגלו"_he, "buzaglo"},
    {"אלמליח"_he, "elmaleh"},
    {"חזן"_he, "hazan"},
    {"אסולין"_he, "asulin"},
    {"שושן"_he, "shushan"},
    {"ששון"_he, "sasson"},
    {"נגר"_he, "nagar"},
    {"צדוק"_he, "tzadok"},
    {"שרעבי"_he, "sharabi"},
    {"קורח"_he, "korach"},
    {"מדמוני"_he, "madmoni"},
    {"עזרא"_he, "ezra"},
    {"יצחקי"_he, "yitzhaki"},
    {"אשכנזי"_he, "ashkenazi"},
    {"זכאי"_he, "zakai"},
    {"פינטו"_he, "pinto"},
    {"בוארון"_he, "buaron"},
    {"אטיאס"_he, "attias"},
    {"סבג"_he, "sabag"},
    {"אלקבץ"_he, "alkabetz"},
    {"מימון"_he, "maimon"},
    {"מרציאנו"_he, "marciano"},
    {"ברקוביץ"_he, "berkovitz"},
    {"גרוס"_he, "gross"},
    {"וולף"_he, "wolf"},
    {"ליבוביץ"_he, "leibovitz"},
    {"מנדלבאום"_he, "mandelbaum"},
});

// The weights 80, 14, 4 and 2 add up to 100. kMarried is not one of these entries.
constexpr auto kStatuses =
    std::to_array<Weighted>({{"רווק"_he, 80}, {"גרוש"_he, 14}, {"אלמן"_he, 4}, {"פרוד"_he, 2}});
// DemoCounts says both sides of an engaged proposal became married; this is the married status
// text.
constexpr std::string_view kMarried = "נשוי"_he;
// Holds the same text as the second entry of kStatuses, so it compares equal to a status drawn
// from that list.
constexpr std::string_view kDivorced = "גרוש"_he;
// Separated: still married until the divorce, so nobody proposes to them yet.
constexpr std::string_view kSeparated = "פרוד"_he;

// Lineage by the father. A kohen may not marry a divorced woman or a convert.
constexpr auto kLineages =
    std::to_array<Weighted>({{"ישראל"_he, 86}, {"כהן"_he, 9}, {"לוי"_he, 5}});
// These hold the same texts as the second and third entries of kLineages, so a drawn lineage can
// be compared with them directly.
constexpr std::string_view kKohen = "כהן"_he, kLevi = "לוי"_he;
// The first entry of kLineages, and by far the most likely one with weight 86 of 100.
constexpr std::string_view kIsrael = "ישראל"_he;
// kNo and kYes also hold the same texts as the first two entries of kSmoking.
constexpr std::string_view kNo = "לא"_he, kYes = "כן"_he;
// Weights 60, 30 and 10, adding up to 100.
constexpr auto kSpirits =
    std::to_array<Weighted>({{"חרדי"_he, 60}, {"דתי"_he, 30}, {"מסורתי"_he, 10}});

// "חרדי לאומי" appears both here and in kZeremDati. The escaped quote in "חב\"ד" is part of the
// stored text. The weights add up to 100.
constexpr auto kZeremHaredi = std::to_array<Weighted>({{"ליטאי"_he, 40},
                                                       {"חסידי"_he, 25},
                                                       {"ספרדי"_he, 20},
                                                       {"חב\"ד"_he, 6},
                                                       {"ברסלב"_he, 4},
                                                       {"חרדי לאומי"_he, 5}});
// Weights 70, 20 and 10, adding up to 100.
constexpr auto kZeremDati =
    std::to_array<Weighted>({{"דתי לאומי"_he, 70}, {"חרדי לאומי"_he, 20}, {"כללי"_he, 10}});
// Two entries with weights adding up to 100. "כללי" is shared with kZeremDati.
constexpr auto kZeremMasorti = std::to_array<Weighted>({{"כללי"_he, 70}, {"ספרדי"_he, 30}});

// Sixteen entries whose weights add up to 100. The largest is 40 and the smallest is 1.
constexpr auto kEdot = std::to_array<Weighted>({
    {"אשכנז"_he, 40},
    {"מרוקו"_he, 18},
    {"עיראק"_he, 7},
    {"תימן"_he, 7},
    {"פרס"_he, 4},
    {"תוניסיה"_he, 4},
    {"לוב"_he, 2},
    {"אלג'יריה"_he, 2},
    {"כורדיסטן"_he, 3},
    {"בוכרה"_he, 2},
    {"גרוזיה"_he, 2},
    {"סוריה"_he, 2},
    {"מצרים"_he, 2},
    {"טורקיה"_he, 2},
    {"הודו"_he, 1},
    {"אתיופיה"_he, 2},
});

// These weights add up to 98, not 100. So under proportional drawing, "ירושלים" has a 22 in 98
// chance.
constexpr auto kCities = std::to_array<Weighted>({
    {"ירושלים"_he, 22},   {"בני ברק"_he, 20}, {"בית שמש"_he, 9}, {"מודיעין עילית"_he, 7},
    {"ביתר עילית"_he, 6}, {"אלעד"_he, 5},     {"אשדוד"_he, 6},   {"פתח תקווה"_he, 3},
    {"רמת גן"_he, 2},     {"חיפה"_he, 3},     {"רכסים"_he, 2},   {"צפת"_he, 2},
    {"טבריה"_he, 1},      {"נתניה"_he, 2},    {"רחובות"_he, 2},  {"קריית גת"_he, 1},
    {"באר שבע"_he, 2},    {"עמנואל"_he, 1},   {"תל אביב"_he, 1}, {"חולון"_he, 1},
});

// A plain array with no weights. Nothing in this list ties a street to a city of kCities.
constexpr std::array kStreets = {
    "רבי עקיבא"_he,       "הרב קוק"_he,     "ירמיהו"_he,   "חזון איש"_he,  "שמואל הנביא"_he,
    "בר אילן"_he,         "סורוצקין"_he,    "הרב שך"_he,   "נחל לכיש"_he,  "ז'בוטינסקי"_he,
    "רבי יהודה הנשיא"_he, "דרך בית לחם"_he, "המלך דוד"_he, "הרצל"_he,      "אבן גבירול"_he,
    "הנביאים"_he,         "מלכי ישראל"_he,  "עזרא"_he,     "הרב כהנמן"_he, "שערי תורה"_he,
};

// This list and kYeshivotDati are separate lists of places of study. Some of these names also
// appear in kRabbiCommunities.
constexpr std::array kYeshivot = {
    "ישיבת פוניבז'"_he,    "ישיבת מיר"_he,         "ישיבת חברון"_he,      "ישיבת סלבודקה"_he,
    "ישיבת עטרת ישראל"_he, "ישיבת קול תורה"_he,    "ישיבת בית מתתיהו"_he, "כולל חזון איש"_he,
    "ישיבת תפרח"_he,       "ישיבת כנסת יחזקאל"_he,
};
// Five entries, with no weights, unlike the weighted lists above.
constexpr std::array kYeshivotDati = {
    "ישיבת הר עציון"_he, "ישיבת מרכז הרב"_he, "ישיבת ההסדר ירוחם"_he,
    "מכינת עלי"_he,      "ישיבת שעלבים"_he,
};
// Women's places of study, kept apart from the men's lists. kSeminarsDati is the matching second
// group.
constexpr std::array kSeminars = {
    "סמינר בית יעקב"_he, "סמינר וולף"_he,     "סמינר החדש"_he,
    "סמינר גור"_he,      "סמינר בית מלכה"_he, "סמינר אופקים"_he,
};
// Four entries, with no weights.
constexpr std::array kSeminarsDati = {
    "אולפנת צביה"_he,
    "מדרשת לינדנבאום"_he,
    "אולפנת כפר פינס"_he,
    "מדרשת נשמת"_he,
};
// One list with no split by gender or by group, unlike the study places above.
constexpr std::array kColleges = {
    "האוניברסיטה העברית"_he, "הטכניון"_he,    "מכללת לב"_he,
    "אוניברסיטת בר אילן"_he, "מכללת הדסה"_he, "המכללה למנהל"_he,
};

// "אברך" is listed three times among eight entries. A uniform pick therefore lands on it three
// times in eight; the repetition takes the place of a weight.
constexpr std::array kMaleJobsHaredi = {
    "אברך"_he, "אברך"_he,       "אברך"_he,       "לומד ועובד"_he,
    "מלמד"_he, "סופר סת\"ם"_he, "איש מחשבים"_he, "מנהל חשבונות"_he,
};
// Shares "לומד ועובד" with kMaleJobsHaredi, so that job can come from either list.
constexpr std::array kMaleJobs = {
    "מהנדס תוכנה"_he, "רואה חשבון"_he, "עורך דין"_he, "מורה"_he,       "חשמלאי"_he,
    "סטודנט"_he,      "איש מכירות"_he, "רופא"_he,     "לומד ועובד"_he,
};
// One list of women's jobs in feminine form, with no group split as the men's lists have.
constexpr std::array kFemaleJobs = {
    "גננת"_he, "מורה"_he,       "מזכירה"_he,         "מתכנתת"_he,   "גרפיקאית"_he,
    "אחות"_he, "רואת חשבון"_he, "קלינאית תקשורת"_he, "סטודנטית"_he, "מעצבת פנים"_he,
};

// The same three values as kBeardOther, with the weights moved toward the first two. Both lists
// add up to 100.
constexpr auto kBeardHaredi =
    std::to_array<Weighted>({{"מלא"_he, 55}, {"מסודר"_he, 40}, {"מגולח"_he, 5}});
// Adds up to 100, with most of the weight on the third value.
constexpr auto kBeardOther =
    std::to_array<Weighted>({{"מלא"_he, 5}, {"מסודר"_he, 25}, {"מגולח"_he, 70}});
// Four values adding up to 100. "טרם החליטה" appears here and in kHeadOther.
constexpr auto kHeadHaredi = std::to_array<Weighted>(
    {{"פאה"_he, 55}, {"מטפחת"_he, 20}, {"פאה ומטפחת"_he, 20}, {"טרם החליטה"_he, 5}});
// Three values adding up to 100, without the two "פאה" entries of kHeadHaredi.
constexpr auto kHeadOther =
    std::to_array<Weighted>({{"מטפחת"_he, 45}, {"כובע"_he, 25}, {"טרם החליטה"_he, 30}});
// Adds up to 100. Its first two texts are the same as kNo and kYes.
constexpr auto kSmoking = std::to_array<Weighted>({{"לא"_he, 90}, {"כן"_he, 5}, {"לעיתים"_he, 5}});

// Lines inside one remark are separated by "\r\n" here. The wish remarks below use "|" instead, so
// each kind keeps its own separator.
constexpr std::array kMalePshara = {
    "מוכן לשקול גם בחורה מעדה אחרת"_he,
    "גמיש בעניין הגובה"_he,
    "מוכן להכיר גם גרושה ללא ילדים"_he,
    "גמיש בעניין העדה\r\nמוכן לגור מחוץ לעיר"_he,
};
// Mirrors kMalePshara entry by entry, in feminine form, including the "\r\n" in the last entry.
constexpr std::array kFemalePshara = {
    "מוכנה לשקול גם בחור עובד"_he,
    "גמישה בעניין הגובה"_he,
    "מוכנה להכיר גם גרוש ללא ילדים"_he,
    "גמישה בעניין העדה\r\nמוכנה לגור בכל מקום"_he,
};
// Remarks of a person's wishes about a partner, as the wishes editor keeps them ("|" between
// lines).
constexpr std::array kManWishRemarks = {
    "מחפש בחורה בעלת מידות טובות"_he,
    "חשוב שתהיה שמחה ונעימה|מעדיף בת ממשפחה תומכת"_he,
    "חשוב לו שהבחורה תעבוד בהוראה"_he,
    "גמיש בעניין הגובה אם יש התאמה בהשקפה"_he,
    "מעדיף לגור בעיר שלו|מוכן לעבור אחרי שנה"_he,
};
// Five entries, like kManWishRemarks, with "|" between the lines of one remark.
constexpr std::array kWomanWishRemarks = {
    "מחפשת בחור לומד ורציני"_he,
    "חשוב שיהיה בעל מידות טובות|ומשפחה חמה"_he,
    "מעדיפה בחור שקובע עתים לתורה וגם עובד"_he,
    "גמישה בעניין הגיל אם יש התאמה"_he,
    "רוצה לגור קרוב להורים|לא בצפון"_he,
};
// The entries contain a comma, escaped double quotes and a "\r\n" line break, and all of these are
// part of the stored text.
constexpr std::array kMaleRemarks = {
    "בחור רציני ומתמיד"_he,
    "בעל מידות טובות, שקט ונעים הליכות"_he,
    "לומד בחברותא עם ר' יוסף"_he,
    "ההורים מבקשים לדבר קודם עם הרב"_he,
    "מחפש בחורה \"עם לב טוב\""_he,
    "באמצע זמן חורף - לפנות רק בערבים"_he,
    "גר עם ההורים\r\nזמין בטלפון אחרי 20:00"_he,
};
// Seven entries mirroring kMaleRemarks, with the same kinds of commas, quotes and "\r\n".
constexpr std::array kFemaleRemarks = {
    "בחורה רצינית ושמחה"_he,
    "בעלת מידות טובות, עדינה ונעימה"_he,
    "עובדת בגן של ר' משה"_he,
    "ההורים מבקשים לדבר קודם עם הרב"_he,
    "מחפשת בחור \"עם יראת שמים\""_he,
    "לומדת בערבים - לפנות אחרי 21:00"_he,
    "גרה עם ההורים\r\nהאמא היא איש הקשר"_he,
};
// Five relations, with no weights.
constexpr std::array kContacts = {"האב"_he, "האם"_he, "אח"_he, "אחות"_he, "דודה"_he};
// Five sources, with no weights.
constexpr std::array kReferrers = {"חברה"_he, "שכנים"_he, "אתר האינטרנט"_he, "מודעה בעיתון"_he,
                                   "בני משפחה"_he};
// These are plain ASCII strings without the _he suffix, because they are joined to the Latin forms
// of kFamilies.
constexpr std::array kMailHosts = {"gmail.com", "walla.co.il", "012.net.il", "bezeqint.net"};

// Some entries, such as "ישיבת מיר" and "כולל חזון איש", have the same text as entries in
// kYeshivot.
constexpr std::array kRabbiCommunities = {
    "ישיבת קול תורה"_he,  "קהילת אהבת ישראל"_he,    "בית הכנסת הגדול"_he, "כולל חזון איש"_he,
    "קהילת שערי חסד"_he,  "ישיבת מרכז הרב"_he,      "קהילת בית אל"_he,    "ישיבת מיר"_he,
    "קהילת זכרון משה"_he, "בית המדרש אור החיים"_he,
};

// Proposal statuses; the first six are still being handled.
constexpr auto kPairStatuses = std::to_array<Weighted>({
    {"הצעה חדשה"_he, 16},
    {"הוצע לבחור"_he, 10},
    {"הוצע לבחורה"_he, 10},
    {"הוצע לשני הצדדים"_he, 7},
    {"בבירורים"_he, 10},
    {"נפגשים"_he, 6},
    {"מזל טוב"_he, 2},
    {"הבחור לא מעוניין"_he, 14},
    {"הבחורה לא מעוניינת"_he, 14},
    {"ירד מהפרק"_he, 11},
});
// Counts the entries at the start of kPairStatuses, indexes 0 to 5, that are still being handled.
// Reordering kPairStatuses changes what this count selects.
constexpr int kActiveStatuses = 6;
// An index into kPairStatuses. Entries 4 and 5, "בבירורים" and "נפגשים", lie between this index
// and kActiveStatuses.
constexpr int kFirstProcessingStatus = 4;  // looked into, meeting
// The same text as entry 6 of kPairStatuses, the first entry past the active ones, which has
// weight 2 of 100.
constexpr std::string_view kEngaged = "מזל טוב"_he;
// Names written as the handler of a proposal. There are four of them, with no weights.
constexpr std::array kHandlers = {"שרה לוין"_he, "רחל אדלר"_he, "יעקב שטרן"_he, "מרים כהן"_he};
// Free-text notes for a proposal. Like the remarks, they contain escaped quotes and commas.
constexpr std::array kPairNotes = {
    "הבחור ביקש פרטים נוספים"_he, "ההורים דיברו בטלפון"_he,        "לחכות עד אחרי החגים"_he,
    "הבחורה בחו\"ל עד פסח"_he,    "צריך לברר אצל הרב של הבחור"_he, "נפגשו פעמיים, ממשיכים"_he,
    "הצד השני ביקש זמן לחשוב"_he,
};

}  // namespace qv::demo
