// Demonstration data for the matchmaking configuration: men, women, rabbis and proposals with
// Hebrew names and plausible values, written the way the record form writes them.
#include "maintenance/demo_data.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/user_interface.h"
#include "schema/table_def.h"
#include "values/column_types.h"
#include "values/hebrew_calendar.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

// ---------------------------------------------------------------------------------------------
// A small generator of our own (splitmix64), so that a seed gives the same data with every
// compiler and standard library.
class Rng {
 public:
  // The seed goes through a fixed multiply-and-add before it becomes the state, so equal seeds
  // always give equal sequences and a seed is never used as the raw state.
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  // Each call moves the state by the same fixed step and then mixes a copy with xor-shifts and
  // multiplies. The state itself only ever advances by that step, so the whole sequence follows
  // from the seed and from the number of calls made so far.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // lo..hi inclusive.
  int Range(int lo, int hi) {
    // Maps a 64-bit draw into the span by its remainder, so the span hi - lo + 1 must be positive.
    // Example: Range(19, 22) takes the draw modulo 4 and adds 19, giving 19, 20, 21 or 22.
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }
  // Range(0, 99) yields one of 100 values and exactly p of them are below p, so Percent(0) is
  // never true and Percent(100) always is.
  bool Percent(int p) { return Range(0, 99) < p; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    // The size N is fixed at compile time and every array this file passes is non-empty, so the
    // remainder is always a valid index.
    return items[Next() % N];
  }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    // Divides by items.size(), so the vector must not be empty. AddPairs checks that the rabbi
    // names are not empty before it picks from them.
    return items[Next() % items.size()];
  }

 private:
  uint64_t state_;
};

// A list value with its relative weight. PickWeighted uses the actual sum, so the weights of a
// list need not add up to 100.
struct Weighted {
  std::string_view value;
  int weight;
};

template <std::size_t N>
std::string_view PickWeighted(Rng& rng, const std::array<Weighted, N>& items) {
  // Sums the weights, draws r in 0..total-1, and walks the list, subtracting each weight until r
  // falls inside one. Example with kSmoking (90, 5, 5): r = 93 passes the first entry (93 - 90 =
  // 3), and 3 < 5 selects the second. The total must be positive for Range to be valid.
  int total = 0;
  for (const Weighted& w : items) total += w.weight;
  int r = rng.Range(0, total - 1);
  for (const Weighted& w : items) {
    if (r < w.weight) return w.value;
    r -= w.weight;
  }
  return items[0].value;
}

// ---------------------------------------------------------------------------------------------
// Words. List values are the masculine forms the database keeps; they match the lists of the
// default configuration.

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

// The Latin spelling builds e-mail addresses. AddPersons also compares it with "cohen" and "levi"
// to steer the lineage of those families.
struct Family {
  std::string_view hebrew;
  std::string_view latin;  // for e-mail addresses
};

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

// A person's status is only ever one of these four, so no generated person starts out married.
// kMarried is written later, only by AddPairs, for the persons who got engaged.
constexpr auto kStatuses =
    std::to_array<Weighted>({{"רווק"_he, 80}, {"גרוש"_he, 14}, {"אלמן"_he, 4}, {"פרוד"_he, 2}});
// UnmarriedPersons leaves out rows whose status equals this or kSeparated, so a person marked
// married here never gets another proposal.
constexpr std::string_view kMarried = "נשוי"_he;
// Serves both as a status value and as the mark that makes a woman forbiddenToKohen in AddPersons
// and UnmarriedPersons.
constexpr std::string_view kDivorced = "גרוש"_he;
// Separated: still married until the divorce, so nobody proposes to them yet.
constexpr std::string_view kSeparated = "פרוד"_he;

// Lineage by the father. A kohen may not marry a divorced woman or a convert.
constexpr auto kLineages =
    std::to_array<Weighted>({{"ישראל"_he, 86}, {"כהן"_he, 9}, {"לוי"_he, 5}});
// These are compared by exact text with the values drawn from kLineages, so their spelling must
// stay identical to the list entries.
constexpr std::string_view kKohen = "כהן"_he, kLevi = "לוי"_he;
constexpr std::string_view kIsrael = "ישראל"_he;
// These are written to the Convert column. UnmarriedPersons compares the stored column with the
// encoded kYes, so both places must use the same text.
constexpr std::string_view kNo = "לא"_he, kYes = "כן"_he;
// The spirit a person draws here chooses the zerem list, the place of study, the jobs list and the
// beard or head-covering list. PreferenceText walks this same list, so a person's own spirit is
// always among its options.
constexpr auto kSpirits = std::to_array<Weighted>({{"חרדי"_he, 60}, {"דתי"_he, 30}, {"מסורתי"_he, 10}});

// Used only for persons whose spirit is the first entry of kSpirits. The two lists that follow
// serve the other two spirits.
constexpr auto kZeremHaredi = std::to_array<Weighted>({{"ליטאי"_he, 40},
                                                   {"חסידי"_he, 25},
                                                   {"ספרדי"_he, 20},
                                                   {"חב\"ד"_he, 6},
                                                   {"ברסלב"_he, 4},
                                                   {"חרדי לאומי"_he, 5}});
constexpr auto kZeremDati = std::to_array<Weighted>({
    {"דתי לאומי"_he, 70}, {"חרדי לאומי"_he, 20}, {"כללי"_he, 10}});
constexpr auto kZeremMasorti = std::to_array<Weighted>({{"כללי"_he, 70}, {"ספרדי"_he, 30}});

// PreferenceText lists every entry of kEdot as an option, so adding an entry here also adds it to
// the generated preferences.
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

// These weights add up to 98, not 100. That is fine, because PickWeighted divides by the real
// total.
constexpr auto kCities = std::to_array<Weighted>({
    {"ירושלים"_he, 22},   {"בני ברק"_he, 20}, {"בית שמש"_he, 9}, {"מודיעין עילית"_he, 7},
    {"ביתר עילית"_he, 6}, {"אלעד"_he, 5},     {"אשדוד"_he, 6},   {"פתח תקווה"_he, 3},
    {"רמת גן"_he, 2},     {"חיפה"_he, 3},     {"רכסים"_he, 2},   {"צפת"_he, 2},
    {"טבריה"_he, 1},      {"נתניה"_he, 2},    {"רחובות"_he, 2},  {"קריית גת"_he, 1},
    {"באר שבע"_he, 2},    {"עמנואל"_he, 1},   {"תל אביב"_he, 1}, {"חולון"_he, 1},
});

constexpr std::array kStreets = {
    "רבי עקיבא"_he,       "הרב קוק"_he,     "ירמיהו"_he,   "חזון איש"_he,  "שמואל הנביא"_he,
    "בר אילן"_he,         "סורוצקין"_he,    "הרב שך"_he,   "נחל לכיש"_he,  "ז'בוטינסקי"_he,
    "רבי יהודה הנשיא"_he, "דרך בית לחם"_he, "המלך דוד"_he, "הרצל"_he,      "אבן גבירול"_he,
    "הנביאים"_he,         "מלכי ישראל"_he,  "עזרא"_he,     "הרב כהנמן"_he, "שערי תורה"_he,
};

constexpr std::array kYeshivot = {
    "ישיבת פוניבז'"_he,    "ישיבת מיר"_he,         "ישיבת חברון"_he,      "ישיבת סלבודקה"_he,
    "ישיבת עטרת ישראל"_he, "ישיבת קול תורה"_he,    "ישיבת בית מתתיהו"_he, "כולל חזון איש"_he,
    "ישיבת תפרח"_he,       "ישיבת כנסת יחזקאל"_he,
};
constexpr std::array kYeshivotDati = {
    "ישיבת הר עציון"_he, "ישיבת מרכז הרב"_he, "ישיבת ההסדר ירוחם"_he,
    "מכינת עלי"_he,      "ישיבת שעלבים"_he,
};
constexpr std::array kSeminars = {
    "סמינר בית יעקב"_he, "סמינר וולף"_he,     "סמינר החדש"_he,
    "סמינר גור"_he,      "סמינר בית מלכה"_he, "סמינר אופקים"_he,
};
constexpr std::array kSeminarsDati = {
    "אולפנת צביה"_he,
    "מדרשת לינדנבאום"_he,
    "אולפנת כפר פינס"_he,
    "מדרשת נשמת"_he,
};
constexpr std::array kColleges = {
    "האוניברסיטה העברית"_he, "הטכניון"_he,    "מכללת לב"_he,
    "אוניברסיטת בר אילן"_he, "מכללת הדסה"_he, "המכללה למנהל"_he,
};

// The first job appears three times, so a uniform Pick chooses it three times in eight.
constexpr std::array kMaleJobsHaredi = {
    "אברך"_he, "אברך"_he,       "אברך"_he,       "לומד ועובד"_he,
    "מלמד"_he, "סופר סת\"ם"_he, "איש מחשבים"_he, "מנהל חשבונות"_he,
};
constexpr std::array kMaleJobs = {
    "מהנדס תוכנה"_he, "רואה חשבון"_he, "עורך דין"_he, "מורה"_he,       "חשמלאי"_he,
    "סטודנט"_he,      "איש מכירות"_he, "רופא"_he,     "לומד ועובד"_he,
};
constexpr std::array kFemaleJobs = {
    "גננת"_he, "מורה"_he,       "מזכירה"_he,         "מתכנתת"_he,   "גרפיקאית"_he,
    "אחות"_he, "רואת חשבון"_he, "קלינאית תקשורת"_he, "סטודנטית"_he, "מעצבת פנים"_he,
};

constexpr auto kBeardHaredi = std::to_array<Weighted>({
    {"מלא"_he, 55}, {"מסודר"_he, 40}, {"מגולח"_he, 5}});
constexpr auto kBeardOther = std::to_array<Weighted>({
    {"מלא"_he, 5}, {"מסודר"_he, 25}, {"מגולח"_he, 70}});
constexpr auto kHeadHaredi = std::to_array<Weighted>({
    {"פאה"_he, 55}, {"מטפחת"_he, 20}, {"פאה ומטפחת"_he, 20}, {"טרם החליטה"_he, 5}});
constexpr auto kHeadOther = std::to_array<Weighted>({
    {"מטפחת"_he, 45}, {"כובע"_he, 25}, {"טרם החליטה"_he, 30}});
constexpr auto kSmoking = std::to_array<Weighted>({{"לא"_he, 90}, {"כן"_he, 5}, {"לעיתים"_he, 5}});

// Some texts hold "\r\n" so that the stored value has two lines, as multi-line text from the form
// would.
constexpr std::array kMalePshara = {
    "מוכן לשקול גם בחורה מעדה אחרת"_he,
    "גמיש בעניין הגובה"_he,
    "מוכן להכיר גם גרושה ללא ילדים"_he,
    "גמיש בעניין העדה\r\nמוכן לגור מחוץ לעיר"_he,
};
constexpr std::array kFemalePshara = {
    "מוכנה לשקול גם בחור עובד"_he,
    "גמישה בעניין הגובה"_he,
    "מוכנה להכיר גם גרוש ללא ילדים"_he,
    "גמישה בעניין העדה\r\nמוכנה לגור בכל מקום"_he,
};
constexpr std::array kMaleRemarks = {
    "בחור רציני ומתמיד"_he,
    "בעל מידות טובות, שקט ונעים הליכות"_he,
    "לומד בחברותא עם ר' יוסף"_he,
    "ההורים מבקשים לדבר קודם עם הרב"_he,
    "מחפש בחורה \"עם לב טוב\""_he,
    "באמצע זמן חורף - לפנות רק בערבים"_he,
    "גר עם ההורים\r\nזמין בטלפון אחרי 20:00"_he,
};
constexpr std::array kFemaleRemarks = {
    "בחורה רצינית ושמחה"_he,
    "בעלת מידות טובות, עדינה ונעימה"_he,
    "עובדת בגן של ר' משה"_he,
    "ההורים מבקשים לדבר קודם עם הרב"_he,
    "מחפשת בחור \"עם יראת שמים\""_he,
    "לומדת בערבים - לפנות אחרי 21:00"_he,
    "גרה עם ההורים\r\nהאמא היא איש הקשר"_he,
};
constexpr std::array kContacts = {"האב"_he, "האם"_he, "אח"_he, "אחות"_he, "דודה"_he};
constexpr std::array kReferrers = {"חברה"_he, "שכנים"_he, "אתר האינטרנט"_he, "מודעה בעיתון"_he,
                                   "בני משפחה"_he};
// Plain ASCII host names. Email and AddRabbis append them after "@" without encoding.
constexpr std::array kMailHosts = {"gmail.com", "walla.co.il", "012.net.il", "bezeqint.net"};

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
// kPairStatuses entries are treated by their position. The first kActiveStatuses entries are
// active, and positions kFirstProcessingStatus up to kActiveStatuses - 1 (4 and 5) are processing.
// Reordering the list therefore changes which statuses count as which.
constexpr int kActiveStatuses = 6;
constexpr int kFirstProcessingStatus = 4;  // looked into, meeting
// Must equal the text of one entry of kPairStatuses. AddPairs compares the drawn status with it to
// take an engaged pair out of the pool, and FillDemoData counts engagements by its encoded form.
constexpr std::string_view kEngaged = "מזל טוב"_he;
constexpr std::array kHandlers = {"שרה לוין"_he, "רחל אדלר"_he, "יעקב שטרן"_he, "מרים כהן"_he};
constexpr std::array kPairNotes = {
    "הבחור ביקש פרטים נוספים"_he, "ההורים דיברו בטלפון"_he,        "לחכות עד אחרי החגים"_he,
    "הבחורה בחו\"ל עד פסח"_he,    "צריך לברר אצל הרב של הבחור"_he, "נפגשו פעמיים, ממשיכים"_he,
    "הצד השני ביקש זמן לחשוב"_he,
};

// ---------------------------------------------------------------------------------------------
// Dates, as day numbers of the calendar.

class Dates {
 public:
  // Reads today's date once, so every date of a run is measured from the same today. The day
  // numbers of today and of the first day of 1970 make it possible to convert between day numbers
  // and seconds.
  Dates() {
    const TodayDate& t = Today();
    todayDay_ = t.gregorianDay, todayMonth_ = t.gregorianMonth, todayYear_ = t.gregorianYear;
    today_ = HebrewCalendar::GregorianDayNumber(todayDay_, todayMonth_, todayYear_);
    epoch_ = HebrewCalendar::GregorianDayNumber(1, 1, 1970);
  }
  int64_t today() const { return today_; }
  // The day of a time in seconds since 1970.
  int64_t DayOf(int64_t seconds) const { return epoch_ + seconds / 86400; }

  // The stored date text of a day; exact texts are kept, as many persons share a day.
  const std::string& Text(int64_t day, bool inexact) {
    // Exact and inexact texts of the same day differ, so each has its own cache. The returned
    // reference stays valid across later inserts, because unordered_map does not move its elements
    // when it rehashes.
    auto& cache = inexact ? inexact_ : exact_;
    auto it = cache.find(day);
    if (it != cache.end()) return it->second;
    const DayMonthYear g = HebrewCalendar::GregorianFromDayNumber(day);
    HebrewDate date;
    date.SetDate(g.day, g.month, g.year, false);
    return cache.emplace(day, StoredDateText(date, inexact)).first->second;
  }
  // The birth date of someone who is exactly `years` old today.
  int64_t YearsAgo(int years) const {
    // The clamp handles the 29th of February: a year that many years back may have no such day, so
    // the 28th is used in that case.
    int day = todayDay_;
    if (todayMonth_ == 2 && day == 29) day = 28;
    return HebrewCalendar::GregorianDayNumber(day, todayMonth_, todayYear_ - years);
  }
  // A birth date that makes someone `age` years old today.
  int64_t BirthDayOfAge(Rng& rng, int age) const { return YearsAgo(age) - rng.Range(0, 364); }
  // Seconds since 1970 at a moment of that day, between eight in the morning and ten at night,
  // but never after now.
  int64_t Seconds(Rng& rng, int64_t day) const {
    // (day - epoch_) * 86400 is the start of the day in seconds since 1970. An offset from 8:00:00
    // to 21:59:59 is added. Example: day = epoch_ + 1 with the smallest offset gives 86400 + 28800
    // = 115200. A time picked for today can lie in the future, which the cap at now_ prevents.
    return NotLater((day - epoch_) * 86400 + rng.Range(8 * 3600, 22 * 3600 - 1));
  }
  // Used for every crtime and modtime, so no stored time lies after the moment this Dates object
  // was built.
  int64_t NotLater(int64_t seconds) const { return std::min(seconds, now_); }
  // The day of a stored date text ("YYYY/MM/DD | ..."), 0 when it has none.
  static int64_t DayOfText(const std::string& text) {
    // sscanf reads three leading integers as year, month and day and ignores the rest. A text that
    // is empty or malformed, or that names an impossible day such as month 13, gives 0.
    int y = 0, m = 0, d = 0;
    if (std::sscanf(text.c_str(), "%d/%d/%d", &y, &m, &d) != 3 ||
        !HebrewCalendar::IsValidGregorian(d, m, y))
      return 0;
    return HebrewCalendar::GregorianDayNumber(d, m, y);
  }

 private:
  // These defaults hold only until the constructor overwrites them with today's date.
  int todayDay_ = 1, todayMonth_ = 1, todayYear_ = 2000;
  int64_t today_ = 0, epoch_ = 0;
  // The current time, taken once when the object is made and used as the upper bound in NotLater.
  int64_t now_ = static_cast<int64_t>(std::time(nullptr));
  std::unordered_map<int64_t, std::string> exact_, inexact_;
};

// ---------------------------------------------------------------------------------------------
// Writes rows of one table as the record form inserts them: the form's fields (the shown,
// stored columns), texts encoded for storage in their masculine form between apostrophes,
// numbers bare or NULL.
class TableWriter {
 public:
  // known: the column names the caller can fill, in the order of its field numbers.
  bool Open(Dbase& db, const ConfigFile& config, std::string_view table, const std::string& creator,
            std::span<const std::string_view> known, std::string* error) {
    db_ = &db;
    // Fails before reading the table definition if the configuration has no section for the table,
    // so no writer is ever built on an undeclared table.
    if (FindTableSection(config, table).empty()) {
      *error = Format("the configuration declares no table '%s'", std::string(table).c_str());
      return false;
    }
    TableDef def;
    def.Read(config, table, false);
    std::string names;
    // Walks the table's columns in their declared order. It skips virtual, hidden, Grade and
    // parent-rowid columns, so the insert lists exactly the columns the form shows and stores.
    for (const ColumnDef& col : def.columns) {
      if (col.isVirtual || col.hidden != 0 || col.name == "Grade" ||
          col.name == def.sonFatherRowidColName || col.name == def.sonFather2RowidColName)
        continue;
      // A linear scan of known gives the caller's field number for this column; if a name appeared
      // twice, the last match would win. A column missing from known gets -1, and Insert then
      // writes NULL or an empty text for it. Example: "City" is at index 14 of kPersonColumns,
      // which is kCity.
      int field = -1, i = 0;
      for (std::string_view name : known) {
        if (name == col.name) field = i;
        ++i;
      }
      // The numeric flag decides, in Insert, between a bare number or NULL and a quoted text.
      columns_.push_back({field, col.kind == static_cast<int>(BaseType::Numeric)});
      names += "," + col.name;
    }
    // Holds one slot for each name in known, whether or not the table has that column. A value set
    // for a field the table lacks is simply never written.
    values_.assign(known.size(), std::string());
    // Built once for each table: the four bookkeeping columns, then the column names. Each name
    // carries a leading comma, so the list joins directly after star.
    prefix_ = Format("insert into %s(crtime,modtime,creator,star%s) values (", def.name.c_str(),
                     names.c_str());
    creator_ = creator;
    table_ = std::string(table);
    return true;
  }

  bool IsOpen() const { return db_ != nullptr; }
  // The value of a field of the row being built; empty until set.
  std::string& operator[](int field) { return values_[field]; }

  bool Insert(int star, int64_t crtime, int64_t modtime, std::string* error) {
    // Each statement starts from the prefix. Bookkeeping values come first, in the same order as
    // their column names, and then one value for each column in columns_, so names and values line
    // up by position.
    sql_ = prefix_;
    sql_ += Format("%lld,%lld,'%s',%d", static_cast<long long>(crtime),
                   static_cast<long long>(modtime), creator_.c_str(), star);
    for (const Column& c : columns_) {
      const std::string empty;
      const std::string& value = c.field < 0 ? empty : values_[c.field];
      sql_ += ',';
      if (c.numeric) {
        sql_ += value.empty() ? std::string("NULL") : value;
      } else {
        sql_ += '\'';
        // The text is first encoded for storage and then passed to FemaleToMale, so the stored
        // value is the encoded masculine form. An unset text column is written as ''.
        sql_ += FemaleToMale(EncodeForStorage(value));
        sql_ += '\'';
      }
    }
    sql_ += ");";
    // All fields are cleared after the statement is built and before it runs, whatever the
    // outcome. A field not set for the next row, such as kBeard for a woman, therefore stays empty
    // rather than keeping a previous value.
    for (std::string& v : values_) v.clear();
    if (db_->Execute(sql_, nullptr, false)) return true;
    *error = Format("adding a row to %s failed: %s", table_.c_str(), db_->LastError().c_str());
    return false;
  }

 private:
  struct Column {
    int field;  // -1: a column the generator does not fill
    bool numeric;
  };
  Dbase* db_ = nullptr;
  std::vector<Column> columns_;
  std::vector<std::string> values_;
  // sql_ is a buffer reused by every Insert. The other strings are fixed by Open.
  std::string prefix_, creator_, table_, sql_;
};

// Person fields, in the order given to TableWriter::Open.
enum PersonField {
  kName,
  kFamily,
  kStatus,
  kAge,
  kHeight,
  kSpirit,
  kZerem,
  kEda,
  kEda2,
  kLineage,
  kConvert,
  kTshuvaAge,
  kChildWithHim,
  kId,
  kCity,
  kAddress,
  kStudy,
  kOccupation,
  kBeard,
  kHeadCovering,
  kSmoker,
  kPshara,
  kFather,
  kMother,
  kPhone,
  kPhone2,
  kEmail,
  kContactWith,
  kContactPhone,
  kRegDate,
  kReferrer,
  kAlarm,
  kRemarks,
  kPref,
};
constexpr auto kPersonColumns = std::to_array<std::string_view>({
    "Name",         "Family",  "Status",   "Age",        "Height",    "Spirit",       "Zerem",
    "Eda",          "Eda2",    "Lineage",  "Convert",    "TshuvaAge", "ChildWithHim", "Id",
    "City",         "Address", "Study",    "Occupation", "Beard",     "HeadCovering", "Smoker",
    "Pshara",       "Father",  "Mother",   "Phone",      "Phone2",    "Email",        "ContactWith",
    "ContactPhone", "RegDate", "Referrer", "Alarm",      "Remarks",   "Pref",
});

// Like PersonField, each enumerator indexes kPairColumns, so the two orders must match.
enum PairField {
  kManId,
  kWomanId,
  kPairStatus,
  kImportant,
  kHarav,
  kHandler,
  kZevetMeeting,
  kZevetDate,
  kReminder,
  kCreationTime,
  kNotes,
};
constexpr auto kPairColumns = std::to_array<std::string_view>({
    "ManId",        "WomanId",   "Status",   "Important",    "Harav", "Handler",
    "ZevetMeeting", "ZevetDate", "Reminder", "CreationTime", "Notes",
});

// Each enumerator indexes kRabbiColumns, in the same order.
enum RabbiField {
  kRabbiName,
  kRabbiCity,
  kCommunity,
  kRabbiPhone,
  kRabbiPhone2,
  kRabbiEmail,
  kRabbiNotes
};
constexpr auto kRabbiColumns = std::to_array<std::string_view>({
    "Name", "City", "Community", "Phone", "Phone2", "Email", "Notes",
});

// Returns n random decimal digits, which may start with zeros. n = 0 gives an empty string.
std::string Digits(Rng& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng.Range(0, 9));
  return s;
}
// Gives an area code, a dash, a digit from 5 to 9 and six more digits. Example: "03" + "-" + "7" +
// "123456" gives "03-7123456".
std::string LandLine(Rng& rng) {
  constexpr std::array kAreas = {"02", "03", "04", "08", "09"};
  return std::string(rng.Pick(kAreas)) + "-" + std::to_string(rng.Range(5, 9)) + Digits(rng, 6);
}
// Gives a prefix, a dash, a digit from 2 to 9 and six more digits, always ten digits in all.
std::string Mobile(Rng& rng) {
  constexpr std::array kPrefixes = {"050", "052", "053", "054", "055", "058"};
  return std::string(rng.Pick(kPrefixes)) + "-" + std::to_string(rng.Range(2, 9)) + Digits(rng, 6);
}
// Addresses are not unique: two persons of one family can draw the same number and host, and so
// the same address.
std::string Email(Rng& rng, const Family& family) {
  return std::string(family.latin) + std::to_string(rng.Range(10, 999)) + "@" +
         rng.Pick(kMailHosts);
}

// A nine-digit identity number with its check digit; distinct serials give distinct numbers.
std::string IdentityNumber(uint32_t serial) {
  // The serial is multiplied and offset in 64 bits, so the product cannot overflow, and then
  // reduced to at most eight digits.
  const uint32_t body =
      static_cast<uint32_t>((uint64_t{serial} * 1046527u + 20000003u) % 100000000u);
  // Pads with leading zeros to exactly eight digits, so the loop below always has eight characters
  // to read.
  std::string digits = Format("%08u", body);
  int sum = 0;
  // Digits at odd positions are doubled, and a two-digit result has 9 subtracted. Example for
  // "12345678": 1+4+3+8+5+3+7+7 = 38, so the check digit is (10 - 8) % 10 = 2, giving "123456782".
  for (int i = 0; i < 8; ++i) {
    int d = (digits[i] - '0') * (i % 2 == 0 ? 1 : 2);
    sum += d > 9 ? d - 9 : d;
  }
  // The outer % 10 turns a result of 10 into 0 when the sum is already a multiple of ten.
  digits += static_cast<char>('0' + (10 - sum % 10) % 10);
  return digits;
}

// A plausible preference text: the wishes of a person about a partner. A kohen rules out a
// divorced woman and a convert; a woman he may not marry rules out a kohen.
std::string PreferenceText(Rng& rng, Dates& dates, bool woman, int age, int height,
                           std::string_view status, std::string_view spirit, std::string_view eda,
                           bool kohen, bool forbiddenToKohen) {
  // The text is a run of records, each "$Column;kind;" followed by values. An "r" record holds a
  // low bound, a high bound and two more numbers, and an "e" record holds value;level pairs closed
  // by "*;0;". The text opens with an "r" record for Pshara whose bounds are empty.
  std::string pref = "$Pshara;r;;;0;0;";
  // Computed once and used only by the Height record. It is either "-1;-1;" or two drawn numbers.
  const std::string tolerance =
      rng.Percent(50) ? "-1;-1;" : Format("%d;%d;", rng.Range(1, 3), rng.Range(0, 3));
  // A woman's range starts from 2 below to 6 above her own height and spans 15 to 25 more. A man's
  // range starts between 150 and 158, with its top at most his own height but at least 5 above its
  // start. Example: a man 175 tall who draws 4 and then 3 gets low = 154 and high = max(159, 172)
  // = 172.
  const int low = woman ? height + rng.Range(-2, 6) : 150 + rng.Range(0, 8);
  const int high = woman ? low + rng.Range(15, 25) : std::max(low + 5, height - rng.Range(0, 6));
  pref += Format("$Height;r;%d;%d;", low, high) + tolerance;
  // The bounds are ages, written as birth dates: maxAge gives the earlier date and so the low
  // bound. Example: a man of 30 who draws 7 and 1 wants 23 to 31. A woman's range reaches more
  // years upward, and minAge is never below 18.
  const int minAge = std::max(18, woman ? age - rng.Range(0, 2) : age - rng.Range(5, 9));
  const int maxAge = woman ? age + rng.Range(4, 9) : age + rng.Range(0, 2);
  pref += "$Age;r;" + dates.Text(dates.YearsAgo(maxAge), false) + ";" +
          dates.Text(dates.YearsAgo(minAge), false) + ";-1;-1;";
  const bool single = status == "רווק"_he;
  // Only persons who are not single may get this record, half the time, with an empty lower bound
  // and an upper bound from 0 to 4.
  if (!single && rng.Percent(50)) pref += Format("$ChildWithHim;r;;%d;-1;-1;", rng.Range(0, 4));
  // Every status gets a level. A single person gives single 4, widowed 1 and separated 1, and
  // divorced 1 or 2. Others give single 0, divorced 4, widowed 3 and separated 2. A kohen always
  // gives divorced 1, whatever his own status.
  const int divorced = kohen ? 1 : single ? rng.Range(1, 2) : 4;
  pref +=
      Format("$Status;e;%s;%d;%s;%d;%s;%d;%s;%d;", std::string("רווק"_he).c_str(), single ? 4 : 0,
             std::string(kDivorced).c_str(), divorced, std::string("אלמן"_he).c_str(),
             single ? 1 : 3, std::string(kSeparated).c_str(), single ? 1 : 2);
  if (rng.Percent(70)) {
    pref += "$Spirit;e;";
    for (const Weighted& s : kSpirits) {
      // The person's own spirit gets level 4, and each other spirit gets 0 or 1 by a coin toss.
      const int level = s.value == spirit ? 4 : (rng.Percent(50) ? 0 : 1);
      pref += std::string(s.value) + ";" + std::to_string(level) + ";";
    }
    pref += "*;0;";
  }
  if (rng.Percent(25)) {
    std::string options;
    // The person's own eda and one extra weighted draw get level 3, and all others get 0. If the
    // draw equals the person's eda, only one entry gets 3. The same options text serves both Eda
    // and Eda2.
    const std::string_view also = PickWeighted(rng, kEdot);
    for (const Weighted& e : kEdot)
      options += std::string(e.value) + ";" + (e.value == eda || e.value == also ? "3" : "0") + ";";
    options += "*;0;";
    pref += "$Eda;e;" + options + "$Eda2;e;" + options;
  }
  // For a woman forbidden to a kohen, the kohen lineage gets level 1 and the others 0.
  if (forbiddenToKohen) {
    pref += "$Lineage;e;";
    for (const Weighted& l : kLineages)
      pref += std::string(l.value) + (l.value == kKohen ? ";1;" : ";0;");
    pref += "*;0;";
  }
  // For a kohen, a convert gets level 1 and a non-convert 0.
  if (kohen) pref += "$Convert;e;" + std::string(kNo) + ";0;" + std::string(kYes) + ";1;*;0;";
  return pref;
}

// Each row's values come from a fixed sequence of rng calls. Changing the order of the draws, or
// adding one, changes every later row for the same seed.
bool AddPersons(TableWriter& out, Rng& rng, Dates& dates, bool woman, int count,
                uint32_t serialBase, std::string* error) {
  for (int i = 0; i < count; ++i) {
    const std::string_view status = PickWeighted(rng, kStatuses);
    const bool single = status == "רווק"_he;
    // Single persons are 19 to 34 years old, clustered in the middle by the sum of three draws.
    // Others are 26 to 55.
    const int age = single ? rng.Range(19, 22) + rng.Range(0, 6) + rng.Range(0, 6)
                           : rng.Range(26, 40) + rng.Range(0, 15);
    // Women are 150 to 178 tall and men 162 to 192, each as a sum of draws that favours middle
    // heights.
    const int height = woman ? 150 + rng.Range(0, 10) + rng.Range(0, 10) + rng.Range(0, 8)
                             : 162 + rng.Range(0, 10) + rng.Range(0, 10) + rng.Range(0, 10);
    const std::string_view spirit = PickWeighted(rng, kSpirits);
    const bool haredi = spirit == "חרדי"_he, dati = spirit == "דתי"_he;
    const Family& family = rng.Pick(kFamilies);

    out[kName] = woman ? rng.Pick(kFemaleNames) : rng.Pick(kMaleNames);
    out[kFamily] = family.hebrew;
    out[kStatus] = status;
    // born is a day number; the person turns age within the coming year.
    const int64_t born = dates.BirthDayOfAge(rng, age);
    // About one person in twenty gets an inexact birth-date text.
    out[kAge] = dates.Text(born, rng.Percent(5));
    out[kHeight] = std::to_string(height);
    out[kSpirit] = spirit;
    out[kZerem] = haredi ? PickWeighted(rng, kZeremHaredi)
                  : dati ? PickWeighted(rng, kZeremDati)
                         : PickWeighted(rng, kZeremMasorti);
    const std::string_view eda = PickWeighted(rng, kEdot);
    out[kEda] = eda;
    if (rng.Percent(15)) out[kEda2] = PickWeighted(rng, kEdot);
    // Converts are few, and never of a kohen's or a levi's line; the families named after the
    // lines mostly belong to them.
    const bool convert = rng.Percent(2);
    // A convert always gets the kIsrael lineage, which keeps converts out of the kohen and levi
    // lines.
    std::string_view lineage = convert ? kIsrael : PickWeighted(rng, kLineages);
    if (!convert && family.latin == "cohen" && rng.Percent(90)) lineage = kKohen;
    if (!convert && family.latin == "levi" && rng.Percent(90)) lineage = kLevi;
    out[kLineage] = lineage;
    out[kConvert] = convert ? kYes : kNo;
    // Those born religious are "from birth": a date long enough ago to read as such.
    // The others returned (or converted) as teenagers or adults, at least a year ago.
    const int64_t returnedFrom = born + 14 * 365, returnedTo = dates.today() - 365;
    // A non-convert gets the fixed early date with probability 0.85 + 0.15 × 0.7 when haredi, or
    // 0.85 otherwise. A convert always gets a real date, unless the window from age 14 to a year
    // ago is empty. Example: someone born 14.5 years ago has returnedFrom after returnedTo, so the
    // fixed date is used and Range never gets a negative span.
    out[kTshuvaAge] =
        (!convert && (rng.Percent(85) || (haredi && rng.Percent(70)))) || returnedFrom > returnedTo
            ? dates.Text(HebrewCalendar::GregorianDayNumber(1, 1, 1900), false)
            : dates.Text(returnedFrom + rng.Range(0, static_cast<int>(returnedTo - returnedFrom)),
                         false);
    // A single person has no children. Otherwise the count is 0 to 2, with 1 the most likely.
    out[kChildWithHim] = single ? "0" : std::to_string(rng.Range(0, 2) + rng.Range(0, 2));
    // Women's serials start after the men's in FillDemoData, so within one run men and women never
    // share a serial.
    out[kId] = IdentityNumber(serialBase + static_cast<uint32_t>(i));
    out[kCity] = PickWeighted(rng, kCities);
    // The house number is from 1 to 120, with an apartment "/1" to "/24" added three times in ten.
    out[kAddress] = std::string(rng.Pick(kStreets)) + " " + std::to_string(rng.Range(1, 120)) +
                    (rng.Percent(30) ? "/" + std::to_string(rng.Range(1, 24)) : std::string());
    if (woman)
      out[kStudy] = haredi ? rng.Pick(kSeminars)
                    : dati ? rng.Pick(kSeminarsDati)
                           : rng.Pick(kColleges);
    else
      out[kStudy] = haredi ? rng.Pick(kYeshivot)
                    : dati ? rng.Pick(kYeshivotDati)
                           : rng.Pick(kColleges);
    out[kOccupation] = woman    ? rng.Pick(kFemaleJobs)
                       : haredi ? rng.Pick(kMaleJobsHaredi)
                                : rng.Pick(kMaleJobs);
    // Only one of the two columns is set for each person. The other stays empty, and TableWriter
    // writes it as ''.
    if (woman)
      out[kHeadCovering] = haredi ? PickWeighted(rng, kHeadHaredi) : PickWeighted(rng, kHeadOther);
    else
      out[kBeard] = haredi ? PickWeighted(rng, kBeardHaredi) : PickWeighted(rng, kBeardOther);
    out[kSmoker] = PickWeighted(rng, kSmoking);
    // The Pshara texts are chosen by sex, one time in five, independently of the preference text
    // below.
    if (rng.Percent(20)) out[kPshara] = woman ? rng.Pick(kFemalePshara) : rng.Pick(kMalePshara);
    out[kFather] = rng.Pick(kMaleNames);
    out[kMother] = rng.Pick(kFemaleNames);
    out[kPhone] = LandLine(rng);
    out[kPhone2] = Mobile(rng);
    if (rng.Percent(35)) out[kEmail] = Email(rng, family);
    if (rng.Percent(70)) {
      out[kContactWith] = rng.Percent(15)
                              ? std::string("הרב "_he) + std::string(rng.Pick(kFamilies).hebrew)
                              : std::string(rng.Pick(kContacts));
      out[kContactPhone] = Mobile(rng);
    }
    // Registered within the last three years, as an adult.
    const int64_t registeredFrom = std::min(std::max(dates.today() - 3 * 365, born + 18 * 365),
                                            dates.today() - 1);
    const int64_t registered =
        registeredFrom + rng.Range(0, static_cast<int>(dates.today() - 1 - registeredFrom));
    out[kRegDate] = dates.Text(registered, false);
    if (rng.Percent(25))
      out[kReferrer] = rng.Percent(40)
                           ? std::string("הרב "_he) + std::string(rng.Pick(kMaleNames)) + " " +
                                 std::string(rng.Pick(kFamilies).hebrew)
                           : std::string(rng.Pick(kReferrers));
    if (rng.Percent(4)) out[kAlarm] = dates.Text(dates.today() + rng.Range(-30, 60), false);
    if (rng.Percent(25)) out[kRemarks] = woman ? rng.Pick(kFemaleRemarks) : rng.Pick(kMaleRemarks);
    if (rng.Percent(55))
      out[kPref] =
          PreferenceText(rng, dates, woman, age, height, status, spirit, eda,
                         !woman && lineage == kKohen, woman && (status == kDivorced || convert));

    // Star 0 is chosen 96% of the time, 1 about 3% and 2 about 1%.
    const int star = rng.Percent(96) ? 0 : rng.Percent(75) ? 1 : 2;
    // The row is created on its registration day. Three rows in ten get a later modtime, up to 30
    // days later but never after now.
    const int64_t crtime = dates.Seconds(rng, registered);
    const int64_t modtime =
        dates.NotLater(rng.Percent(30) ? crtime + rng.Range(60, 86400 * 30) : crtime);
    if (!out.Insert(star, crtime, modtime, error)) return false;
  }
  return true;
}

// The taken set starts with the names already in the vector. Each new name is appended, so on
// return the vector holds the old names followed by the new ones.
bool AddRabbis(TableWriter& out, Rng& rng, Dates& dates, int count, std::vector<std::string>& names,
               std::string* error) {
  std::unordered_set<std::string> taken(names.begin(), names.end());
  for (int i = 0; i < count; ++i) {
    const bool rebbetzin = rng.Percent(15);
    const std::string_view city = PickWeighted(rng, kCities);
    std::string name;
    // Up to 20 draws look for an unused name. If all of them collide, the loop below appends
    // numbers until the text is unused, so every rabbi written in one call has a distinct name.
    for (int attempt = 0; attempt < 20 && (name.empty() || taken.count(name)); ++attempt)
      name = std::string(rebbetzin ? "הרבנית "_he : "הרב "_he) +
             std::string(rebbetzin ? rng.Pick(kFemaleNames) : rng.Pick(kMaleNames)) + " " +
             std::string(rng.Pick(kFamilies).hebrew);
    for (int n = 2; taken.count(name); ++n) name += Format(" %d", n);
    taken.insert(name);
    names.push_back(name);
    out[kRabbiName] = name;
    out[kRabbiCity] = city;
    out[kCommunity] = rng.Pick(kRabbiCommunities);
    out[kRabbiPhone] = LandLine(rng);
    out[kRabbiPhone2] = Mobile(rng);
    if (rng.Percent(40))
      out[kRabbiEmail] = Format("rav%d@", rng.Range(100, 999)) + rng.Pick(kMailHosts);
    if (rng.Percent(20))
      out[kRabbiNotes] = rebbetzin ? "מקבלת הצעות בימים א' וג' בערב"_he
                                   : "מקבל הצעות בימים א' וג' בערב"_he;
    // The row is dated between 30 days and three years ago, with crtime equal to modtime and star
    // 0.
    const int64_t added = dates.Seconds(rng, dates.today() - rng.Range(30, 3 * 365));  // past
    if (!out.Insert(0, added, added, error)) return false;
  }
  return true;
}

// A person in the pool for proposals. Both days are day numbers.
struct Candidate {
  int id;
  int64_t registered;  // the day the person's row was made; no proposal comes before it
  int64_t born;        // day of birth, 0 when unknown
  std::string spirit;
  bool kohen;             // a man of a kohen's line
  bool forbiddenToKohen;  // a divorced woman or a convert
};

// The persons of a table free to marry (birth date, religious way, line, status and conversion
// when it keeps them).
std::vector<Candidate> UnmarriedPersons(Dbase& db, const ConfigFile& config, Dates& dates,
                                        const char* table) {
  // Returns an empty vector when the table cannot be read, and AddPairs then reports that no
  // unmarried persons exist.
  std::vector<Candidate> persons;
  TableDef def;
  def.Read(config, table, false);
  // A column the table does not declare is replaced by the literal '', so the select always yields
  // seven values and the missing one reads as empty.
  auto column = [&](const char* name) { return def.FindColumn(name) ? name : "''"; };
  Query query;
  if (db.Execute(Format("select rowid, Status, crtime, %s, %s, %s, %s from %s", column("Age"),
                        column("Spirit"), column("Lineage"), column("Convert"), table),
                 &query, false) <= 0)
    return persons;
  // Stored values are in encoded form, so the constants are encoded once and compared with the raw
  // column text.
  const std::string kohen = EncodeForStorage(kKohen), yes = EncodeForStorage(kYes);
  std::vector<std::string> row;
  while (query.Fetch(row) > 0) {
    if (row.size() < 7) continue;
    // The status is normalised with FemaleToMale before the compare, so it matches the masculine
    // constants.
    const std::string status = FemaleToMale(row[1]);
    if (status == kMarried || status == kSeparated) continue;
    // The creation day is capped at today, so a future crtime cannot keep the person out of every
    // proposal. An unparsable birth text gives born = 0, which matches then treats as unknown.
    // forbiddenToKohen is filled for men too, but matches reads it only from the woman.
    persons.push_back({std::atoi(row[0].c_str()),
                       std::min(dates.today(), dates.DayOf(std::atoll(row[2].c_str()))),
                       Dates::DayOfText(row[3]), row[4], row[5] == kohen,
                       status == kDivorced || row[6] == yes});
  }
  return persons;
}

std::vector<std::string> ColumnValues(Dbase& db, const std::string& sql) {
  std::vector<std::string> values;
  Query query;
  if (db.Execute(sql, &query, false) <= 0) return values;
  std::vector<std::string> row;
  while (query.Fetch(row) > 0) values.push_back(DecodeForDisplay(row[0], true));
  return values;
}

bool AddPairs(Dbase& db, const ConfigFile& config, TableWriter& out, Rng& rng, Dates& dates, int count,
              const std::vector<std::string>& rabbis, DemoCounts& counts, std::string* error) {
  // Both pools come from the whole tables, so persons from earlier runs can get proposals as well.
  std::vector<Candidate> men = UnmarriedPersons(db, config, dates, "man");
  std::vector<Candidate> women = UnmarriedPersons(db, config, dates, "woman");
  if (men.empty() || women.empty()) {
    *error = "proposals need at least one unmarried man and one unmarried woman";
    return false;
  }
  // Pairs already in the table are loaded so that no pair is proposed twice. The key puts the
  // man's id in the high 32 bits and the woman's in the low ones. Example: man 5 and woman 7 give
  // 5·2^32 + 7.
  std::unordered_set<uint64_t> existing;
  auto key = [](int man, int woman) { return (uint64_t(uint32_t(man)) << 32) | uint32_t(woman); };
  {
    Query query;
    std::vector<std::string> row;
    if (db.Execute("select ManId, WomanId from pairs", &query, false) > 0)
      while (query.Fetch(row) > 0)
        existing.insert(key(std::atoi(row[0].c_str()), std::atoi(row[1].c_str())));
  }
  // (rowid, time of the engagement) of the persons who got engaged.
  std::vector<std::pair<int, int64_t>> engagedMen, engagedWomen;
  // The staff meets once a week; meeting 1 was three years ago.
  const int64_t firstMeeting = dates.today() - 3 * 364;

  // Proposals are made in the order of their days, over the last two years, so that nobody is
  // proposed to after an engagement. A matchmaker proposes a woman up to eight years younger or
  // three years older than the man, mostly of his religious way; what cannot be matched so is
  // matched more loosely rather than not at all, but never against a kohen's marriage law.
  const int64_t firstDay = dates.today() - 2 * 365;
  // A person in either set already has a processing proposal.
  std::unordered_set<int> busyMen, busyWomen;  // meeting or being looked into
  struct Handled {
    int64_t rowid;
    int man, woman;
  };
  std::vector<Handled> handled;  // the proposals made here that are still being handled
  // Strictness 0 keeps only the kohen rule. Strictness 1 adds the age window when both birth days
  // are known. Strictness 2 also requires the same spirit. Example: a man born on day 10000 and a
  // woman born on day 7000 are 3000 days apart, more than 1095, so the pair fails at strictness 1
  // and above.
  const auto matches = [](const Candidate& man, const Candidate& woman, int strictness) {
    if (man.kohen && woman.forbiddenToKohen) return false;  // never, however loosely
    if (strictness >= 1 && man.born && woman.born &&
        (woman.born < man.born - 3 * 365 || woman.born > man.born + 8 * 365))
      return false;
    return strictness < 2 || man.spirit == woman.spirit;
  };
  // At most 3 × count tries are made, so a run stops even when few pairs fit. It also stops once
  // either pool is empty through engagements.
  for (int made = 0, tries = 0; made < count && tries < 3 * count && !men.empty() && !women.empty();
       ++tries) {
    // The made-th proposal falls at made/count of the way through the two years, plus 0 or 1 day,
    // capped at today. Example: with count = 100 and made = 50, the day is about firstDay + 365.
    const int64_t created = std::min(
        dates.today(), firstDay + static_cast<int64_t>(made) * (dates.today() - firstDay) / count +
                           rng.Range(0, 1));
    std::size_t m = 0, w = 0;
    bool found = false;
    // Up to 30 random men are tried. Only a man whose row existed by that day can be chosen.
    for (int attempt = 0; attempt < 30 && !found; ++attempt) {
      m = rng.Next() % men.size();
      found = men[m].registered <= created;
    }
    // Most searches start at strictness 2, and some start at 1.
    const int strictest = rng.Percent(85) ? 2 : 1;
    for (int attempt = 0; attempt < 150 && found; ++attempt) {
      w = rng.Next() % women.size();
      // Attempts 0 to 79 use the starting strictness, 80 to 119 use 1, and 120 to 149 use 0, so
      // the search loosens only after the stricter tries fail.
      const int strictness = attempt < 80 ? strictest : attempt < 120 ? 1 : 0;
      if (women[w].registered <= created && !existing.count(key(men[m].id, women[w].id)) &&
          matches(men[m], women[w], strictness))
        break;
      if (attempt == 149) found = false;
    }
    if (!found) continue;  // nobody fits on this day; every pair left may be taken
    // The new pair is recorded at once, so later tries in this run cannot propose it again.
    existing.insert(key(men[m].id, women[w].id));

    std::string_view status = PickWeighted(rng, kPairStatuses);
    int statusIndex = 0;
    while (kPairStatuses[statusIndex].value != status) ++statusIndex;
    // One proposal at a time is looked into or met about; the others wait.
    const bool processing = statusIndex >= kFirstProcessingStatus && statusIndex < kActiveStatuses;
    // A processing status for someone already busy is turned into the first status, so each person
    // has at most one processing proposal.
    if (processing && (busyMen.count(men[m].id) || busyWomen.count(women[w].id))) {
      statusIndex = 0;
      status = kPairStatuses[0].value;
    } else if (processing) {
      busyMen.insert(men[m].id);
      busyWomen.insert(women[w].id);
    }
    const bool engaged = status == kEngaged;
    const bool active = statusIndex < kActiveStatuses;
    out[kManId] = std::to_string(men[m].id);
    out[kWomanId] = std::to_string(women[w].id);
    out[kPairStatus] = status;
    // Active proposals get one of two markings, three to one. Inactive ones go to the archive when
    // engaged and 85% of the time otherwise, and get the other marking in the remaining cases.
    out[kImportant] = active ? (rng.Percent(75) ? "לטיפול"_he : "המתנה"_he)
                      : engaged || rng.Percent(85) ? "ארכיון"_he
                                                   : "מחוק"_he;
    out[kCreationTime] = dates.Text(created, false);
    if (statusIndex > 0 && !rabbis.empty() && rng.Percent(35)) out[kHarav] = rng.Pick(rabbis);
    out[kHandler] = rng.Pick(kHandlers);
    // The first meeting of the staff since the proposal was made, or a later one.
    const int64_t first = std::max<int64_t>(0, (created - firstMeeting + 6) / 7);
    const int64_t last = (dates.today() - firstMeeting) / 7;
    if (statusIndex > 0 && first <= last && rng.Percent(40)) {
      const int64_t meeting = first + rng.Range(0, static_cast<int>(last - first));
      out[kZevetMeeting] = std::to_string(meeting + 1);
      out[kZevetDate] = dates.Text(firstMeeting + meeting * 7, false);
    }
    if (active && rng.Percent(8))
      out[kReminder] = dates.Text(dates.today() + rng.Range(-20, 40), false);
    if (rng.Percent(20)) out[kNotes] = rng.Pick(kPairNotes);

    const int star = rng.Percent(96) ? 0 : rng.Percent(75) ? 1 : 2;
    const int64_t crtime = dates.Seconds(rng, created);
    // Active proposals change within 20 days and closed ones within 1 to 60 days, always capped at
    // now.
    const int64_t modtime = dates.NotLater(
        crtime + (active ? rng.Range(0, 86400 * 20) : rng.Range(86400, 86400 * 60)));
    if (!out.Insert(star, crtime, modtime, error)) return false;
    // Only active proposals are kept, together with their rowid, so that they can be archived
    // below if one of their persons gets engaged.
    if (active) handled.push_back({db.LastInsertRowid(), men[m].id, women[w].id});
    ++counts.pairs;
    ++made;

    if (engaged) {
      // An engagement takes both out of the pool of candidates.
      engagedMen.emplace_back(men[m].id, modtime);
      engagedWomen.emplace_back(women[w].id, modtime);
      // Swap-and-pop removes the person in constant time. It reorders the pool, which changes
      // later picks but keeps them determined by the seed.
      men[m] = men.back(), men.pop_back();
      women[w] = women.back(), women.pop_back();
      ++counts.engaged;
    }
  }

  // The engaged are married now, as the matchmaker marks them, and their other proposals that
  // were still handled go to the archive.
  const std::string archive = EncodeForStorage("ארכיון"_he);
  // Each person appears at most once in these lists, because an engagement removes them from the
  // pool.
  const std::unordered_map<int, int64_t> manEngaged(engagedMen.begin(), engagedMen.end()),
      womanEngaged(engagedWomen.begin(), engagedWomen.end());
  // Engaged proposals are not active and so are never in handled. Only a person's other open
  // proposals get archived, and their modtime is raised to the engagement time but never lowered.
  for (const Handled& h : handled) {
    const auto man = manEngaged.find(h.man), woman = womanEngaged.find(h.woman);
    if (man == manEngaged.end() && woman == womanEngaged.end()) continue;
    // The later engagement time is used when both persons of the proposal got engaged.
    const int64_t when = std::max(man == manEngaged.end() ? 0 : man->second,
                                  woman == womanEngaged.end() ? 0 : woman->second);
    if (!db.Execute(Format("update pairs set Important='%s', modtime=max(ifnull(modtime,0),%lld) "
                           "where rowid=%lld;",
                           archive.c_str(), static_cast<long long>(when),
                           static_cast<long long>(h.rowid)),
                    nullptr, false)) {
      *error = Format("archiving proposal %lld failed: %s", static_cast<long long>(h.rowid),
                      db.LastError().c_str());
      return false;
    }
  }
  // Engaged persons get the married status, so UnmarriedPersons leaves them out of later runs.
  // Their modtime moves up to the engagement time if it was earlier.
  const std::string married = EncodeForStorage(kMarried);
  for (const auto& [table, ids] :
       {std::pair{"man", &engagedMen}, std::pair{"woman", &engagedWomen}})
    for (const auto& [id, when] : *ids)
      if (!db.Execute(
              Format(
                  "update %s set Status='%s', modtime=max(ifnull(modtime,0),%lld) where rowid=%d;",
                  table, married.c_str(), static_cast<long long>(when), id),
              nullptr, false)) {
        *error = Format("marking %s %d as married failed: %s", table, id, db.LastError().c_str());
        return false;
      }
  return true;
}

}  // namespace

bool FillDemoData(Dbase& db, const ConfigFile& config, const std::string& creator,
                  const DemoOptions& options, std::string* error, DemoCounts* countsOut) {
  // error may be null; the scratch string then takes the messages, so the code below can always
  // write through error.
  std::string scratch;
  if (!error) error = &scratch;
  DemoCounts counts;
  // The counts are set to zero first, so a caller sees zeros if any early step fails.
  if (countsOut) *countsOut = counts;
  if (!db.IsOpen()) {
    *error = "the database is not open";
    return false;
  }
  TableWriter men, women, pairs, rabbis;
  // Only tables with a positive count are opened. A missing table fails the whole call before
  // anything is written.
  if ((options.men > 0 && !men.Open(db, config, "man", creator, kPersonColumns, error)) ||
      (options.women > 0 && !women.Open(db, config, "woman", creator, kPersonColumns, error)) ||
      (options.rabbis > 0 && !rabbis.Open(db, config, "rabanim", creator, kRabbiColumns, error)) ||
      (options.pairs > 0 && !pairs.Open(db, config, "pairs", creator, kPairColumns, error)))
    return false;

  Rng rng(options.seed);
  Dates dates;
  // Identity numbers go on from the persons already there, so that they stay distinct.
  const uint32_t serialBase =
      static_cast<uint32_t>((options.men > 0 ? CountRows(db, "man", "") : 0) +
                            (options.women > 0 ? CountRows(db, "woman", "") : 0));

  // The rows of this run are those above the last rowid of each table now (rowids only grow).
  struct Added {
    // Ties each writer to its table and to the count field filled at the end.
    const TableWriter& writer;
    const char* table;
    int* count;
    int lastRowid = 0;
  } added[] = {{men, "man", &counts.men},
               {women, "woman", &counts.women},
               {rabbis, "rabanim", &counts.rabbis},
               {pairs, "pairs", &counts.pairs}};
  // The highest rowid before writing marks where this run's rows begin. Tables whose writers are
  // not open are neither read nor counted.
  for (Added& a : added)
    if (a.writer.IsOpen())
      a.lastRowid = QueryFirstInt(db, Format("select ifnull(max(rowid),0) from %s", a.table));

  // All inserts and updates run in one transaction.
  if (!db.Execute("begin transaction", nullptr, false)) {
    *error = "cannot begin a transaction: " + db.LastError();
    return false;
  }
  bool ok = true;
  std::vector<std::string> rabbiNames;
  // The order of the steps fixes the order of the rng draws, and so the data a seed gives.
  if (options.rabbis > 0) ok = AddRabbis(rabbis, rng, dates, options.rabbis, rabbiNames, error);
  if (ok && options.men > 0)
    ok = AddPersons(men, rng, dates, false, options.men, serialBase, error);
  if (ok && options.women > 0) {
    ok = AddPersons(women, rng, dates, true, options.women,
                    serialBase + static_cast<uint32_t>(std::max(options.men, 0)), error);
  }
  DemoCounts written;
  if (ok && options.pairs > 0) {
    // Proposals may go to any rabbi of the table, old ones included.
    rabbiNames = ColumnValues(db, "select Name from rabanim");
    // AddPairs counts into a local value that is never read. The counts reported come from the
    // database below.
    ok = AddPairs(db, config, pairs, rng, dates, options.pairs, rabbiNames, written, error);
  }
  // What was written stays, also after a failure of one statement. But SQLite itself may have
  // rolled the whole transaction back (a full disk), and a commit that fails keeps nothing: a
  // transaction it leaves open is ended here, as closing the database would end it.
  if (!db.Execute("commit transaction", nullptr, false)) {
    if (ok) *error = "cannot commit: " + db.LastError();
    ok = false;
    // A transaction left open after a failed commit is rolled back here, so the database is not
    // left inside it.
    if (db.InTransaction()) db.Execute("rollback transaction", nullptr, false);
  }
  // So the counts are what the database kept, not what was sent to it.
  for (const Added& a : added)
    if (a.writer.IsOpen()) *a.count = CountRows(db, a.table, Format("rowid > %d", a.lastRowid));
  if (pairs.IsOpen())
    counts.engaged = CountRows(db, "pairs",
                               Format("rowid > %d and Status = '%s'", added[3].lastRowid,
                                      EncodeForStorage(kEngaged).c_str()));
  if (countsOut) *countsOut = counts;
  return ok;
}

}  // namespace qv
