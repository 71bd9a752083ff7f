// The packaged string tables against docs/locales.md, which lists every key a screen shows with the
// box its text must fit. A table passes when it has exactly English's keys, no empty value, no
// English copy but the listed ones, the same placeholders as English, texts that fit their boxes and
// only characters the UI font draws one code point a glyph.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Content.h"
#include "engine/Json.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {

using Table = std::map<std::string, std::string>;

// Picks the limit that TextProblems applies: Short and Title count the characters of the whole
// text, Body counts the lines it wraps to.
enum class Box { Short, Title, Body };

// All widths here count code points, not bytes, so an accented letter costs one. A text exactly at
// the limit still fits.
constexpr int kShortChars = 18;
constexpr int kTitleChars = 28;
constexpr int kBodyLineChars = 34;
constexpr int kBodyLines = 3;

// One row of the page's key tables. The English text is compared with the packaged table letter
// for letter, capitals included.
struct KeyRow {
  std::string key;
  Box box;
  std::string english;
};

// What the key list page says: its rows, the (key, locale) pairs allowed to equal English, and what
// in it could not be read.
struct KeyList {
  // A key listed twice stays here twice, besides its entry in the problems, so its text is also
  // checked twice.
  std::vector<KeyRow> rows;
  // Each pair holds for one locale only: leave for `id` to keep the English word gives `vi` none.
  std::set<std::pair<std::string, std::string>> sameAsEnglish;
  std::vector<std::string> problems;
};

// Splits a table row at its bars and trims each cell. The loop starts after the leading bar, and a
// cell is stored only when its closing bar is met, so "| `hi` | short | Hi | |" gives "`hi`",
// "short", "Hi" and an empty cell. Anything after the last bar is dropped, and a text cannot hold
// a bar itself.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '|') {
      size_t b = cell.find_first_not_of(' ');
      size_t e = cell.find_last_not_of(' ');
      // A cell of blanks only has no first character to keep; without this case, substr would be
      // called with npos and throw.
      cells.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

// Rows whose first cell is a `key`; under the heading "Same as English on purpose" they name a key
// and a locale, elsewhere a key, its box and its English text.
KeyList ParseKeyList(std::istream& in) {
  KeyList list;
  std::set<std::string> seen;
  bool sameSection = false;
  std::string line;
  while (std::getline(in, line)) {
    // Each second-level heading sets the flag anew, so the section ends at the next one. The
    // heading has to match exactly, while a "###" heading does not touch the flag.
    if (line.rfind("## ", 0) == 0) sameSection = line == "## Same as English on purpose";
    // Passes over prose, column titles and the dashed rule, which do not start with a bar, a blank
    // and a backtick.
    if (line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells = Cells(line);
    // Three characters are the least a key cell can have: two backticks around one letter. The
    // three cells are also required under the heading for allowed copies, although only two of
    // them are used there.
    if (cells.size() < 3 || cells[0].size() < 3 || cells[0].back() != '`') {
      list.problems.push_back("unreadable row: " + line.substr(0, 60));
      continue;
    }
    // Takes off both backticks: "`hi`" has four characters, so the two from index 1 remain.
    std::string key = cells[0].substr(1, cells[0].size() - 2);
    if (sameSection) {
      list.sameAsEnglish.insert({key, cells[1]});
      continue;
    }
    static const std::map<std::string, Box> boxes = {
        {"short", Box::Short}, {"title", Box::Title}, {"body", Box::Body}};
    auto box = boxes.find(cells[1]);
    if (box == boxes.end()) {
      list.problems.push_back("'" + key + "' has no box short, title or body: '" + cells[1] + "'");
      continue;
    }
    // Only reported, not skipped: the repeated row still goes into the list below.
    if (!seen.insert(key).second) list.problems.push_back("'" + key + "' is listed twice");
    list.rows.push_back({key, box->second, cells[2]});
  }
  return list;
}

// Code points of UTF-8 text; false when it is not UTF-8.
bool Decode(const std::string& text, std::vector<char32_t>& out) {
  // Each round reads one whole sequence and moves past it. On failure the code points read so far
  // stay in the output, so a caller has to ignore it when the result is false.
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The leading bits of the first byte tell how many bytes follow: 110 means one, 1110 two,
    // 11110 three. For 0xC3 the shift by five gives 6, so one follows. A continuation byte in
    // first place matches none and gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Also refuses a sequence cut off by the end of the text, before the loop below could read
    // past it: in "Ch\xC3" the last byte is at index 2 and needs index 3, but the size is 3.
    if (extra < 0 || i + extra >= text.size()) return false;
    // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes. For "à", the bytes C3 A0 give 3, then (3 << 6) | 0x20 = 0xE0.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc >> 6) != 2) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    // Well-formed bits are not enough: a value that would have fitted a shorter sequence, a
    // surrogate half and a value beyond Unicode's last code point are refused too. C0 80 would
    // decode to 0, below the 0x80 that two bytes must reach.
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += extra + 1;
  }
  return true;
}

// Writes the digits without padding, so the combining grave accent reads U+300, not U+0300. The
// cast is needed because C++20 streams of char do not accept a char32_t.
std::string Hex(char32_t cp) {
  std::ostringstream s;
  s << "U+" << std::uppercase << std::hex << static_cast<unsigned long>(cp);
  return s.str();
}

// Latin with its supplements and extensions (Vietnamese's letters included) and typographic
// punctuation: what the game's font covers and the UI draws without shaping.
bool Drawable(char32_t cp) {
  // Control characters fall in the gaps, and so do the combining marks from 0x300 on, so an
  // accented letter has to come as one code point.
  return (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0x24F) || (cp >= 0x1E00 && cp <= 0x1EFF) ||
         (cp >= 0x2013 && cp <= 0x2014) || (cp >= 0x2018 && cp <= 0x201D) || cp == 0x2026;
}

// The placeholders in order ("{0}", "{1}"); a brace that is neither one nor doubled is malformed.
std::multiset<std::string> Placeholders(const std::string& text, bool& malformed) {
  // A multiset lets a translation put {1} before {0}, but still notices when {0} occurs once in
  // one text and twice in the other.
  std::multiset<std::string> found;
  for (size_t i = 0; i < text.size(); ++i) {
    // Doubled braces are literal text and are skipped as a pair, which must be tried first:
    // otherwise "{{" would be taken for a broken placeholder.
    if ((text[i] == '{' || text[i] == '}') && i + 1 < text.size() && text[i + 1] == text[i]) {
      ++i;
    } else if (text[i] == '}') {
      // The flag is only ever raised here, never cleared, so the caller has to pass it in as
      // false.
      malformed = true;
    } else if (text[i] == '{') {
      size_t j = i + 1;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      // Refuses "{}" and "{!" because no digit follows the brace, and "{0" because the text ends
      // before the closing one.
      if (j == i + 1 || j >= text.size() || text[j] != '}') {
        malformed = true;
        // Scanning resumes right after the bad brace, so the placeholders in the rest of the text
        // are still collected and a stray brace does not also look like a missing placeholder.
        continue;
      }
      found.insert(text.substr(i, j - i + 1));
      i = j;
    }
  }
  return found;
}

// Greedy wrap at blanks; a word longer than a line takes as many lines as it needs.
int WrappedLines(const std::vector<char32_t>& text, int width) {
  // Starts with one word of length zero, so a text without blanks is one word and an empty text
  // still takes one line.
  std::vector<int> words{0};
  for (char32_t cp : text) {
    if (cp == ' ')
      words.push_back(0);
    else
      ++words.back();
  }
  int lines = 0;
  int used = -1;  // characters on the current line; -1 before its first word
  for (int w : words) {
    // The extra 1 is the blank between words. With a width of 34 and 30 characters used, a word of
    // 3 just fits (30 + 1 + 3), and one of 4 starts a new line.
    if (used >= 0 && used + 1 + w <= width) {
      used += 1 + w;
      continue;
    }
    // Division rounded up: a word of 70 characters at width 34 takes (70 + 33) / 34 = 3 lines.
    lines += std::max(1, (w + width - 1) / width);
    // What the word leaves on its last line: 70 characters leave 70 % 34 = 2. For 68 the remainder
    // is 0 although the line is full, so the width is stored instead; with 0, the next words would
    // be packed into a line that has no room.
    used = w % width == 0 && w > 0 ? width : w % width;
  }
  return lines;
}

std::string Excerpt(const std::string& text) {
  // Cut before the 41st code point (counted by their lead bytes), so no letter is split.
  size_t starts = 0;
  // Counts each byte that is not a continuation byte, without decoding, so it also shortens text
  // that Decode refuses. Forty code points or fewer come back whole, with no dots.
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) >> 6) != 2 && ++starts == 41) return text.substr(0, i) + "...";
  return text;
}

// Problems of one text on its own: characters, blanks, braces and fit.
std::vector<std::string> TextProblems(Box box, const std::string& text) {
  std::vector<std::string> problems;
  std::vector<char32_t> cps;
  // Every later check works on the decoded code points, so broken text gets this one problem and
  // nothing more.
  if (!Decode(text, cps)) return {"is not UTF-8"};
  // Stops at the first bad character, so a text full of them gives one line. The marks and line
  // breaks are tested before Drawable, which would refuse them too but could not say what to do
  // instead.
  for (char32_t cp : cps) {
    if (cp >= 0x300 && cp <= 0x36F) {
      problems.push_back("has a combining mark " + Hex(cp) + "; write the letter precomposed");
      break;
    }
    if (cp == '\n' || cp == '\r' || cp == '\t') {
      problems.push_back("has a line break or tab; the layout wraps");
      break;
    }
    if (!Drawable(cp)) {
      problems.push_back("has " + Hex(cp) + ", which the UI font does not draw");
      break;
    }
  }
  if (!cps.empty() && (cps.front() == ' ' || cps.back() == ' ')) problems.push_back("has a blank at an end");
  // Searching the bytes is enough, since in UTF-8 a blank is a single byte that never occurs
  // inside a longer sequence.
  if (text.find("  ") != std::string::npos) problems.push_back("has a double blank");
  bool malformed = false;
  const std::multiset<std::string> placeholders = Placeholders(text, malformed);
  if (malformed) problems.push_back("has a brace that is neither a placeholder nor doubled");

  // Measured with each placeholder as two characters and doubled braces as one.
  std::vector<char32_t> shown;
  // Builds the text as it is measured, not as it is stored: "Thắng {0} lần!" has 14 code points
  // and counts as 13.
  for (size_t i = 0; i < cps.size(); ++i) {
    if ((cps[i] == '{' || cps[i] == '}') && i + 1 < cps.size() && cps[i + 1] == cps[i]) {
      // Stores one brace and steps onto the second, which the loop's own increment then passes.
      shown.push_back(cps[i++]);
    } else if (cps[i] == '{' && !malformed) {
      while (i < cps.size() && cps[i] != '}') ++i;
      // The index now rests on the closing brace. Malformed text does not come this way: its
      // braces count as plain characters, because the search for a closing one could swallow the
      // rest of the text.
      shown.insert(shown.end(), {'0', '0'});
    } else {
      shown.push_back(cps[i]);
    }
  }
  const int length = static_cast<int>(shown.size());
  if (box == Box::Short && length > kShortChars)
    problems.push_back("is " + std::to_string(length) + " characters, a short box holds " +
                       std::to_string(kShortChars));
  if (box == Box::Title && length > kTitleChars)
    problems.push_back("is " + std::to_string(length) + " characters, a title holds " +
                       std::to_string(kTitleChars));
  if (box == Box::Body) {
    int lines = WrappedLines(shown, kBodyLineChars);
    if (lines > kBodyLines)
      problems.push_back("wraps to " + std::to_string(lines) + " lines of " + std::to_string(kBodyLineChars) +
                         ", a body holds " + std::to_string(kBodyLines));
  }
  return problems;
}

// Changes only A to Z and leaves the bytes of accented letters alone, so the result does not
// depend on the machine's language settings.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// English against the key list: the same keys, the English the page shows, and each text on its own.
std::vector<std::string> CheckEnglish(const KeyList& list, const Table& english) {
  // Begins with what the parser could not read, so faults of the page surface here; CheckTable
  // does not repeat them.
  std::vector<std::string> problems = list.problems;
  std::set<std::string> listed;
  for (const KeyRow& row : list.rows) {
    // Noted before the lookup, so that the last loop can find table keys the page does not list. A
    // row refused by the parser never gets here, and its key, if English has it, is reported there
    // as well.
    listed.insert(row.key);
    auto it = english.find(row.key);
    if (it == english.end()) {
      problems.push_back("en: '" + row.key + "' is listed but not in the table");
      continue;
    }
    // Checked apart from the text's own problems, so a row can fail both ways.
    if (it->second != row.english)
      problems.push_back("en: '" + row.key + "' is '" + Excerpt(it->second) + "', the list shows '" +
                         row.english + "'");
    for (const std::string& p : TextProblems(row.box, it->second))
      problems.push_back("en: '" + row.key + "' " + p + ": '" + Excerpt(it->second) + "'");
  }
  for (const auto& [key, text] : english)
    if (!listed.count(key)) problems.push_back("en: '" + key + "' is not in the key list");
  return problems;
}

// One translated table against English and the key list.
std::vector<std::string> CheckTable(const std::string& code, const KeyList& list, const Table& english,
                                    const Table& table) {
  std::vector<std::string> problems;
  auto add = [&](const std::string& key, const std::string& what, const std::string& text) {
    problems.push_back(code + ": '" + key + "' " + what + ": '" + Excerpt(text) + "'");
  };
  // Looks for extra keys in English rather than in the key list, so a key missing from the page is
  // not blamed on each translation.
  for (const auto& [key, text] : table)
    if (!english.count(key)) add(key, "is not in English", text);
  for (const KeyRow& row : list.rows) {
    auto en = english.find(row.key);
    if (en == english.end()) continue;  // told by CheckEnglish
    auto it = table.find(row.key);
    if (it == table.end()) {
      problems.push_back(code + ": '" + row.key + "' is missing");
      continue;
    }
    const std::string& text = it->second;
    // Goes no further with an empty text, which would otherwise be reported a second time for
    // lacking English's placeholders.
    if (text.empty()) {
      add(row.key, "is empty", text);
      continue;
    }
    const bool allowed = list.sameAsEnglish.count({row.key, code}) > 0;
    // Capitals are ignored, so "HI" still counts as a copy of "Hi".
    const bool same = Lower(text) == Lower(en->second);
    if (same && !allowed) add(row.key, "is the same as English", text);
    // Keeps the page's exceptions current: once a locale translates the word, its row there has to
    // go.
    if (!same && allowed) add(row.key, "is listed as the same as English but is not", text);
    // Neither flag is read here: a malformed brace in the translation is reported by TextProblems
    // below, and one in English by CheckEnglish.
    bool enMalformed = false, malformed = false;
    if (Placeholders(text, malformed) != Placeholders(en->second, enMalformed))
      add(row.key, "has other placeholders than English '" + Excerpt(en->second) + "'", text);
    for (const std::string& p : TextProblems(row.box, text)) add(row.key, p, text);
  }
  return problems;
}

std::filesystem::path Packaged(const std::string& file) {
  return std::filesystem::path(RUNWAY_CONTENT_DIR) / "locales" / file;
}

// Finds the docs directory beside the content directory. This relies on the content path having no
// trailing slash, since parent_path would then remove only the slash.
std::filesystem::path KeyListPage() {
  return std::filesystem::path(RUNWAY_CONTENT_DIR).parent_path() / "docs" / "locales.md";
}

// A table file as key → string; values that are not strings are reported and left out.
Table ReadTable(const std::filesystem::path& path, std::vector<std::string>& problems) {
  // Stays empty when the file cannot be used, and the problem is recorded in the caller's list,
  // which the caller has to check itself.
  Table table;
  std::string error;
  auto json = ReadJsonFile(path, &error);
  if (!json || !json->is_object()) {
    problems.push_back(path.filename().string() + ": not a JSON object " + error);
    return table;
  }
  for (const auto& [key, value] : json->items()) {
    if (value.is_string())
      table[key] = value.get<std::string>();
    else
      problems.push_back(path.filename().string() + ": '" + key + "' is not a string");
  }
  return table;
}

// Each entry starts on a new line, so the list stands below the test framework's own message.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

// Loading finishes only while frames run, so this drives them until the tables are there. It gives
// up after 5000 rounds, at least five seconds of sleeping, and returns false rather than hanging
// the test run.
bool Initialize(Runtime& rt) {
  rt.content().SetWaitForWorkers(true);
  Localization& loc = rt.Extension<Localization>();
  loc.InitializeAsync();
  for (int i = 0; i < 5000 && !loc.IsInitialized(); ++i) {
    rt.Frame(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return loc.IsInitialized();
}

// Keys the game's code builds or names itself; the page may not drop them.
std::vector<std::string> KeysTheCodeNames() {
  std::vector<std::string> keys = {"key_theme",   "msg_reward",     "msg_no_internet",      "msg_next_up",
                                   "msg_time_up", "msg_hair_salon", "msg_camera_controller"};
  for (const char* theme : {"Modern", "School", "Universe", "Ancient", "Summer", "Sport", "Holiday", "Beach"})
    keys.push_back(std::string("key_theme_") + theme);
  for (int step : {1, 3, 4, 5, 6, 7}) keys.push_back("ct_chat_content_" + std::to_string(step));
  return keys;
}

}  // namespace

// ---- the checks on small tables, one fault each ------------------------------------------------------

TEST(LocaleTableCheck, ReportsEachFaultOnce) {
  // The smallest page with one row for each kind of box, and a single allowed copy that holds for
  // `id` but not for `vi`.
  const std::string page =
      "## Screen\n"
      "| Key | Box | English | Where |\n|---|---|---|---|\n"
      "| `hi` | short | Hi | |\n"
      "| `wins` | body | Win {0} shows! | |\n"
      "| `title` | title | Results | |\n"
      "## Same as English on purpose\n"
      "| `title` | id | the word |\n";
  const Table english = {{"hi", "Hi"}, {"wins", "Win {0} shows!"}, {"title", "Results"}};
  const Table good = {{"hi", "Chào"}, {"wins", "Thắng {0} lần!"}, {"title", "Kết quả"}};
  // Both helpers change a fresh copy of the good table, so each case carries its own fault and no
  // other.
  auto with = [&](const std::string& key, const std::string& text) {
    Table t = good;
    t[key] = text;
    return t;
  };
  auto without = [&](const std::string& key) {
    Table t = good;
    t.erase(key);
    return t;
  };
  struct Case {
    const char* name;
    std::string code;
    Table table;
    // Part of the expected message; the quoted excerpt at its end may be left out.
    std::string problem;  // empty: none
  };
  // Wraps to lines of 30, 32, 32 and 28 characters, the placeholder counting as two. It keeps {0},
  // so that the wrapping is the only fault.
  const std::string body4 =
      "Một hai ba bốn năm sáu bảy tám chín mười một hai ba bốn năm sáu bảy tám chín mười một hai ba bốn "
      "năm sáu bảy tám chín mười {0}";
  const std::vector<Case> cases = {
      {"a good table", "vi", good, ""},
      {"a key left out", "vi", without("wins"), "vi: 'wins' is missing"},
      {"a key English lacks", "vi", with("bye", "Tạm biệt"), "vi: 'bye' is not in English"},
      {"an empty text", "vi", with("hi", ""), "vi: 'hi' is empty"},
      {"an English copy", "vi", with("hi", "Hi"), "vi: 'hi' is the same as English"},
      {"an English copy in capitals", "vi", with("hi", "HI"), "vi: 'hi' is the same as English"},
      {"a listed copy", "id", with("title", "Results"), ""},
      {"a listed copy for another locale", "vi", with("title", "Results"),
       "vi: 'title' is the same as English"},
      {"a listed copy that is not one", "id", good,
       "id: 'title' is listed as the same as English but is not"},
      {"a placeholder dropped", "vi", with("wins", "Thắng lần!"),
       "'wins' has other placeholders than English"},
      {"a placeholder renumbered", "vi", with("wins", "Thắng {1} lần!"), "'wins' has other placeholders"},
      {"a stray brace", "vi", with("wins", "Thắng {0} lần {!"), "'wins' has a brace"},
      {"doubled braces are text", "vi", with("wins", "Thắng {0} lần {{!}}"), ""},
      {"a short text one over", "vi", with("hi", "Xin chào các bạn ơi!"),
       "'hi' is 20 characters, a short box holds 18"},
      {"a short text at the limit in accented letters", "vi", with("hi", "Chào mừng bạn nhé!"), ""},
      {"a title at the limit", "vi", with("title", "Kết quả cuộc thi thời trang!"), ""},
      {"a title too long", "vi", with("title", "Kết quả của cuộc thi thời trang"),
       "'title' is 31 characters, a title holds 28"},
      {"a body of four lines", "vi", with("wins", body4), "'wins' wraps to 4 lines of 34, a body holds 3"},
      {"a combining accent", "vi", with("hi", "Chao\xCC\x80"), "'hi' has a combining mark U+300"},
      {"a line break", "vi", with("hi", "Xin\nchào"), "'hi' has a line break"},
      {"a blank at the end", "vi", with("hi", "Chào "), "'hi' has a blank at an end"},
      {"a double blank", "vi", with("hi", "Xin  chào"), "'hi' has a double blank"},
      {"an emoji", "vi", with("hi", "Chào \xF0\x9F\x98\x80"),
       "'hi' has U+1F600, which the UI font does not draw"},
      {"broken UTF-8", "vi", with("hi", "Ch\xC3"), "'hi' is not UTF-8"},
  };
  std::istringstream in(page);
  const KeyList list = ParseKeyList(in);
  // Makes sure the page was really read: with no rows, CheckTable would have almost nothing to
  // compare.
  ASSERT_EQ(list.rows.size(), 3u);
  // The page and English must be faultless themselves, so that whatever the cases report comes
  // from their tables.
  ASSERT_TRUE(CheckEnglish(list, english).empty()) << Joined(CheckEnglish(list, english));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> problems = CheckTable(c.code, list, english, c.table);
    if (c.problem.empty()) {
      EXPECT_TRUE(problems.empty()) << Joined(problems);
    } else {
      // One fault must give exactly one message, so a new check that overlaps an older one fails
      // here. It also has to stop the test before the first element is read.
      ASSERT_EQ(problems.size(), 1u) << Joined(problems);
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
  }
}

TEST(LocaleTableCheck, ReportsEnglishThatDisagreesWithTheKeyList) {
  struct Case {
    const char* name;
    std::string rows;
    Table english;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"a listed key English lacks",
       "| `hi` | short | Hi | |\n| `bye` | short | Bye | |\n",
       {{"hi", "Hi"}},
       "en: 'bye' is listed but not in the table"},
      {"an English key not listed",
       "| `hi` | short | Hi | |\n",
       {{"hi", "Hi"}, {"bye", "Bye"}},
       "en: 'bye' is not in the key list"},
      {"the list showing other English",
       "| `hi` | short | Hello | |\n",
       {{"hi", "Hi"}},
       "en: 'hi' is 'Hi', the list shows 'Hello'"},
      {"English too long itself",
       "| `hi` | short | Hello there, everyone | |\n",
       {{"hi", "Hello there, everyone"}},
       "en: 'hi' is 21 characters"},
      {"a key listed twice",
       "| `hi` | short | Hi | |\n| `hi` | short | Hi | |\n",
       {{"hi", "Hi"}},
       "'hi' is listed twice"},
      {"a row without a box",
       "| `hi` | big | Hi | |\n",
       {{"hi", "Hi"}},
       "'hi' has no box short, title or body"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in("## Screen\n" + c.rows);
    const std::vector<std::string> problems = CheckEnglish(ParseKeyList(in), c.english);
    bool found = false;
    // Other messages may stand beside the expected one: a row with an unknown box is dropped, so
    // its key is also reported as absent from the list.
    for (const std::string& p : problems) found = found || p.find(c.problem) != std::string::npos;
    EXPECT_TRUE(found) << c.problem << " not in:" << Joined(problems);
  }
}

// ---- the packaged tables -----------------------------------------------------------------------------

TEST(LocaleTables, EnglishMatchesTheKeyListAndHoldsEveryKeyTheCodeNames) {
  std::ifstream in(KeyListPage());
  // Without the page the list would be empty and every English key would be reported as unlisted,
  // hiding the real cause.
  ASSERT_TRUE(in) << KeyListPage();
  const KeyList list = ParseKeyList(in);
  std::vector<std::string> problems;
  const Table english = ReadTable(Packaged("en.json"), problems);
  for (const std::string& p : CheckEnglish(list, english)) problems.push_back(p);
  EXPECT_TRUE(problems.empty()) << Joined(problems);
  // Needed besides the comparison with the page: a key removed from both the page and the table
  // would leave those two in agreement.
  for (const std::string& key : KeysTheCodeNames()) EXPECT_TRUE(english.count(key)) << key;
}

TEST(LocaleTables, EveryLocaleTranslatesEveryKeyToFitItsBox) {
  std::ifstream in(KeyListPage());
  ASSERT_TRUE(in) << KeyListPage();
  const KeyList list = ParseKeyList(in);
  // Gathers the faults of all locales and is checked at the end, so one run shows them all.
  std::vector<std::string> problems;
  const Table english = ReadTable(Packaged("en.json"), problems);
  auto index = ReadJsonFile(Packaged("locales.json"));
  ASSERT_TRUE(index && index->contains("locales"));
  std::set<std::string> checked;
  for (const auto& locale : (*index)["locales"]) {
    const std::string code = locale.value("code", "");
    // The language screen's buttons show each language's own name.
    for (const std::string& p : TextProblems(Box::Short, locale.value("name", "")))
      problems.push_back("locales.json: the name of '" + code + "' " + p);
    // Comes after the name check, so English's own name is measured too. Compared with itself, its
    // table would be reported as a copy on nearly every key.
    if (code == "en") continue;
    const Table table = ReadTable(Packaged(code + ".json"), problems);
    for (const std::string& p : CheckTable(code, list, english, table)) problems.push_back(p);
    checked.insert(code);
  }
  // Guards against a loop that passes because the index lost a locale. A locale added to the index
  // has to be added here as well.
  EXPECT_EQ(checked, (std::set<std::string>{"fil", "id", "pt-BR", "vi"}));
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(LocaleTables, EveryLocaleLoadsWithoutWarningsAndAnswersEveryKey) {
  std::vector<std::string> problems;
  const Table english = ReadTable(Packaged("en.json"), problems);
  ASSERT_TRUE(problems.empty()) << Joined(problems);
  Runtime rt(1);
  Localization& loc = rt.Extension<Localization>();
  ASSERT_TRUE(Initialize(rt));
  // Made after the start-up, so the count at the end covers the switches between locales and the
  // lookups.
  TestLogSink log;
  // The four translations and English.
  ASSERT_EQ(loc.AvailableLocales().size(), 5u);
  for (const Locale& l : loc.AvailableLocales()) {
    SCOPED_TRACE(l.code);
    loc.SetSelectedLocale(l.code);
    // If the switch did not take effect, the loop below would test the previous locale again and
    // pass for the wrong one.
    ASSERT_EQ(loc.SelectedLocale().code, l.code);
    // An answer equal to the key itself counts as no answer, so no English key may have its own
    // name as its text.
    for (const auto& [key, text] : english) EXPECT_NE(loc.GetString(key), key) << key;
  }
  EXPECT_EQ(log.Count(LogLevel::Warning, "Localization"), 0);
}

TEST(LocaleTables, EveryStyleButTheTitlesHasANameAndEveryNameAStyle) {
  std::vector<std::string> problems;
  const Table english = ReadTable(Packaged("en.json"), problems);
  auto styles = ReadJsonFile(std::filesystem::path(RUNWAY_CONTENT_DIR) / "styles" / "styles.json");
  ASSERT_TRUE(styles && styles->contains("styleList"));
  const std::string prefix = "key_style_name_";
  std::set<std::string> named;
  for (const auto& style : (*styles)["styleList"]) {
    // Leaves the key out of the named set too, so a name that only a title style would use fails
    // in the second loop.
    if (style.value("type", "") == "Title") continue;
    const std::string key = prefix + style.value("name", "");
    named.insert(key);
    EXPECT_TRUE(english.count(key)) << "style " << style.value("styleId", -1) << " has no '" << key << "'";
  }
  // The way back: a name in English whose style was removed or renamed is found here.
  for (const auto& [key, text] : english) {
    if (key.rfind(prefix, 0) == 0) {
      EXPECT_TRUE(named.count(key)) << "'" << key << "' names no style";
    }
  }
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}
