/*
 * Turns the command line into Options or one error message. ParseOptions walks the arguments once
 * and returns at the first bad one, using small strict helpers for numbers, locale codes and
 * "NAME@S" values. Combinations that cannot go together are judged after the walk, so the order of
 * the flags does not matter. Files and folders are only checked for a non-empty name here; opening
 * them is left to the start of the run. Usage holds the matching help text.
 */
#include "app/Options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/Json.h"
#include "engine/WallClock.h"
#include "game/LevelMoment.h"
#include "game/ScreenPreview.h"

namespace app {
namespace {

// The whole text has to be a number: "1.5s" stops at the 's' and fails, and "inf" parses but is
// not finite. `out` may be written even when the result is false ("5x" writes 5), so use it only
// after true.
bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// A number past 64 bits, such as 18446744073709551616, comes back as a range error and is refused
// instead of wrapping round.
bool ParseU64(const std::string& s, uint64_t& out) {
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// Letters and digits in parts joined by '-' or '_', as locale codes are written.
bool LooksLikeLocale(const std::string& s) {
  // Only the shape is tested: "pt-BR" passes and "-en" does not, but a well-formed code for no
  // real language passes too.
  if (s.empty() || s.size() > 16 || s.front() == '-' || s.front() == '_') return false;
  // isalnum is undefined for negative values, which the bytes of non-ASCII text can be where char
  // is signed; hence the cast.
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

// "NAME" or "NAME@S" with S seconds from 0 to 3600; `seconds` keeps its default without '@'.
bool SplitSeconds(const std::string& flag, const std::string& v, std::string& name, double& seconds,
                  std::string& error) {
  name = v.substr(0, v.find('@'));
  if (name.size() == v.size()) return true;
  std::string at = v.substr(name.size() + 1);
  char* end = nullptr;
  double s = std::strtod(at.c_str(), &end);
  // An empty text needs its own test because strtod leaves `end` at the terminator there too. The
  // range is written as a negated condition so that "nan", which strtod accepts and which fails
  // both comparisons, is refused.
  if (at.empty() || *end != '\0' || !(s >= 0 && s <= 3600)) {
    error = flag + ": the seconds after '@' must be a number from 0 to 3600, not " + engine::TextExcerpt(at);
    return false;
  }
  seconds = s;
  return true;
}

}  // namespace

// Kept in step with ParseOptions by hand: a new flag or preview name has to be added here as well.
// Run prints it for --help, and main prints it after a parse error.
std::string Usage() {
  return "usage: runway [options]\n"
         "  --headless          run without a window\n"
         "  --seconds S         stop after S seconds of run time (a paused game still ends)\n"
         "  --data-dir DIR      where the save record, settings and logs live\n"
         "                      (default $RUNWAY_DATA_DIR, else $XDG_DATA_HOME/runway)\n"
         "  --content-dir DIR   the packaged content to run with (default: the build's own content folder)\n"
         "  --seed N            seed of the random generator, for repeatable runs\n"
         "  --clock TIME        the date and time the run starts at, local (2026-12-24T10:00:00),\n"
         "                      or with Z or +HH:MM; headless, it moves with the run's time\n"
         "  --offline           behave as if the device had no network\n"
         "  --remote-config F   JSON object of remote configuration values the stand-in server serves\n"
         "  --services F        how the outside-service stand-ins behave (see the README)\n"
         "  --screenshot FILE   window mode: save the frame shown at the end as a PNG\n"
         "  --locale CODE       the language to show (en, vi, pt-BR, ...)\n"
         "  --preview P[@S]     show the panel P (message, question, fade, curtain, loading, internet,\n"
         "                      novideo, settings, language, gameplay, start, roulette, cabin, hairsalon,\n"
         "                      skinsalon, rate, end, leaderboard, achievement), the world view P\n"
         "                      (store, store-top, salon-hair, salon-skin, ceremony, stage-beach,\n"
         "                      stage-city, stage-classroom, stage-dreamworld, stage-noel) or a\n"
         "                      figure view (figure, outfit1..3,\n"
         "                      effect1..7, dance, cheer, walk, cast, shopping; -q: three quarters)\n"
         "                      once the lobby has started and end the run S seconds later (default 1),\n"
         "                      for --screenshot\n"
         "  --autoplay          a bot plays as a person would, seeded by --seed; it prints one line per\n"
         "                      finished level (level, theme, place, score, gold before->after, stars,\n"
         "                      the reward paid, the gold spent at the shelves, the board's scores)\n"
         "  --levels N          with --autoplay: stop after N finished levels\n"
         "  --shot-at M[@S]     end the run S seconds (default 0.5) after the first level played reaches\n"
         "                      the moment M: shopping (the store, rivals in sight), rate\n"
         "                      (an opponent on the runway, voted on), curtain, leaderboard, end (the\n"
         "                      podium); with --autoplay the bot stops acting there; for --screenshot\n"
         "  --dance-stage       open the dance stage preview instead of the game (Space dances,\n"
         "                      W A S D and Q E move the camera, type an item id and press Enter)\n"
         "  --version           print the version and exit\n"
         "  --help              print this help and exit\n";
}

// When `error` is set, `options` holds whatever was read up to that point and must not be used. A
// flag given twice keeps its later value.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like and moves `i` past it, so the loop does not
    // read the value as a flag. In "--seconds --headless" the second word is the value, and the
    // number check then refuses it. On failure the error is already in place and the caller just
    // returns.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--dance-stage") {
      o.danceStage = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--levels") {
      if (!value(v)) return r;
      uint64_t n;
      // `n` is compared only after a successful parse has set it. The upper bound keeps the cast
      // to int exact, and refusing 0 leaves 0 in Options to mean no limit.
      if (!ParseU64(v, n) || n == 0 || n > 1000000) {
        r.error = "--levels needs a whole number of levels from 1 to 1000000, not " + engine::TextExcerpt(v);
        return r;
      }
      o.levels = static_cast<int>(n);
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--version") {
      o.showVersion = true;
    } else if (a == "--help" || a == "-h") {
      o.showHelp = true;
    } else if (a == "--seconds") {
      if (!value(v)) return r;
      double s;
      // Zero is refused because RunLoop would stop before its first frame.
      if (!ParseDouble(v, s) || s <= 0) {
        r.error = "--seconds needs a positive number of seconds, not '" + v + "'";
        return r;
      }
      o.seconds = s;
    } else if (a == "--data-dir") {
      if (!value(v)) return r;
      // An empty value, as a quoted unset shell variable gives, would look the same as the flag
      // not being given and silently select the default.
      if (v.empty()) {
        r.error = "--data-dir needs a folder";
        return r;
      }
      o.dataDir = v;
    } else if (a == "--content-dir") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--content-dir needs a folder";
        return r;
      }
      o.contentDir = v;
    } else if (a == "--remote-config" || a == "--services") {
      // Both flags follow the same rule; `a` puts the right one in the message and picks the field
      // to fill.
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = a + " needs a file";
        return r;
      }
      (a == "--services" ? o.servicesFile : o.remoteConfigFile) = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--screenshot needs a file";
        return r;
      }
      o.screenshotFile = v;
    } else if (a == "--locale") {
      if (!value(v)) return r;
      if (!LooksLikeLocale(v)) {
        r.error = "--locale needs a locale code such as en, vi or pt-BR, not '" + v + "'";
        return r;
      }
      o.locale = v;
    } else if (a == "--preview") {
      if (!value(v)) return r;
      std::string name;
      // Starts from the default, so "--preview rate" waits 1 second and "--preview rate@3" waits
      // 3.
      double seconds = o.previewSeconds;
      // SplitSeconds writes its message straight into r.error, so returning is enough.
      if (!SplitSeconds(a, v, name, seconds, r.error)) return r;
      // The list in this message is a copy of the names in Usage; change them together.
      if (!game::IsPreviewName(name)) {
        r.error = "--preview needs message, question, fade, curtain, loading, internet, novideo, settings, "
                  "language, gameplay, start, roulette, cabin, hairsalon, skinsalon, rate, end, leaderboard, "
                  "achievement, a world view or a figure view "
                  "(see --help), not " +
                  engine::TextExcerpt(v);
        return r;
      }
      o.preview = name;
      o.previewSeconds = seconds;
    } else if (a == "--shot-at") {
      if (!value(v)) return r;
      std::string name;
      double seconds = o.shotAtSeconds;
      if (!SplitSeconds(a, v, name, seconds, r.error)) return r;
      if (!game::IsLevelMomentName(name)) {
        // The names come from the level moment code, so this message follows changes made there.
        r.error = "--shot-at needs a moment of the level (" + game::LevelMomentNames() + "), not " +
                  engine::TextExcerpt(v);
        return r;
      }
      o.shotAt = name;
      o.shotAtSeconds = seconds;
    } else if (a == "--clock") {
      if (!value(v)) return r;
      std::string why;
      // A failed parse leaves the optional empty, with the reason in `why`.
      o.clock = engine::WallClock::ParseIso(v, &why);
      if (!o.clock) {
        r.error = "--clock: " + why;
        return r;
      }
    } else if (a == "--seed") {
      if (!value(v)) return r;
      uint64_t n;
      // Unlike --levels, 0 is accepted, since the optional in Options already tells "not given"
      // apart.
      if (!ParseU64(v, n)) {
        r.error = "--seed needs a whole number from 0 to 18446744073709551615, not '" + v + "'";
        return r;
      }
      o.seed = n;
    } else {
      // Flags are compared as whole words, so "--seconds=5" and stray words without dashes end
      // here too.
      r.error = "unknown option '" + a + "'";
      return r;
    }
  }
  // A count above 0 proves that --levels was given, as the loop refuses 0. These checks also apply
  // beside --help and --version, so "--help --levels 3" is an error.
  if (o.levels > 0 && !o.autoplay) {
    r.error = "--levels goes with --autoplay";
    return r;
  }
  // The dance stage and the previews replace or interrupt the normal play that the bot needs.
  if (o.autoplay && (o.danceStage || !o.preview.empty())) {
    r.error = "--autoplay plays the game; it cannot go with --dance-stage or --preview";
    return r;
  }
  if (!o.shotAt.empty() && (o.danceStage || !o.preview.empty())) {
    r.error = "--shot-at waits for a moment of the played level; it cannot go with --dance-stage or --preview";
    return r;
  }
  if (o.headless && !o.screenshotFile.empty())
    r.error = "--screenshot needs the window; it cannot go with --headless";
  return r;
}

}  // namespace app
