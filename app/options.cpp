/*
 * Turns the command line into one Options value and writes the help text that goes with it.
 * ParseArgs walks the arguments once from left to right, and the small parsers above it check each
 * value as it is read. Whatever is wrong leaves as a UsageError, which main prints above UsageText
 * before it returns 2. Rules that concern two flags wait until the walk is over, so the order of
 * the flags does not matter to them. A repeated flag replaces its earlier value, except for
 * screenshots and dumps, which pile up.
 */
#include <charconv>
#include <cmath>
#include <string_view>

#include "app/app.h"
#include "stage/adverts/house_ads.h"
#include "flow/scene_flow.h"

namespace app {

namespace {

// The whole text must be the number: "1.5" gives 1.5, while "1.5s" stops at the s and is refused.
// Zero passes here, so a flag that cannot take it needs a check of its own, as --seconds has.
double parseNumber(const std::string& flag, const std::string& text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also reads "inf" and "nan" as numbers, hence the isfinite test.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0)
        throw UsageError(flag + ": \"" + text + "\" is not a number of seconds");
    return v;
}

// "T:FILE": the file may itself hold colons, the time may not.
TimedFile parseTimed(const std::string& flag, const std::string& text) {
    size_t colon = text.find(':');
    // Both halves must hold something: ":a.png" and "3:" are refused here, before the time is
    // parsed.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        throw UsageError(flag + ": expected TIME:FILE, got \"" + text + "\"");
    // Split at the first colon: "2.5:out/a:b.png" gives 2.5 and "out/a:b.png".
    return {parseNumber(flag, text.substr(0, colon)), text.substr(colon + 1)};
}

// "WxH" in whole pixels: any screen shape from a narrow phone to a wide monitor. The
// frame is kept in memory several times over, so the biggest is an 8K screen's.
constexpr int kMaxSide = 8192;
// A second limit besides the side: 8192x8192 passes kMaxSide but has 67,108,864 pixels, over the
// 33,177,600 allowed here. At full width 8192x4050 just fits.
constexpr long kMaxPixels = 7680L * 4320;
constexpr int kMaxBenchSprites = 100'000;

// Writes straight into the options, so a bad height leaves the new width behind; that does no
// harm, as the throw drops the whole Options in ParseArgs.
void parseSize(const std::string& text, Options& o) {
    const size_t x = text.find('x');
    // Refuses leftover text as well as sizes out of range: "640x480x2" splits at the first x, and
    // "480x2" is then no whole number.
    auto whole = [&](std::string_view part, int& out) {
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        return ec == std::errc() && end == part.data() + part.size() && out >= 16 && out <= kMaxSide;
    };
    // The test for a missing x has to come first: npos + 1 wraps to 0, and the height would be
    // read from the start of the text.
    if (x == std::string::npos || !whole(std::string_view(text).substr(0, x), o.width) ||
        !whole(std::string_view(text).substr(x + 1), o.height) || long(o.width) * o.height > kMaxPixels)
        throw UsageError("--size: expected WIDTHxHEIGHT in pixels (16 to 8192 each, 7680x4320 pixels at most), got \"" +
                         text + "\"");
}

}  // namespace

// "scenes: 0 splash, 1 Scene1, ...", wrapped to the width of the flag lines.
std::string SceneList(const std::vector<std::string>& names) {
    std::string out = "scenes (--scene takes the name or the number):\n ";
    // Counts the characters on the current line, starting with the one space written after each
    // line break. Every item brings a space of its own, so lines are indented by two.
    size_t width = 1;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string item = " " + std::to_string(i) + " " + names[i] + (i + 1 < names.size() ? "," : "");
        // Breaks before an item that would pass 90 characters; its comma belongs to the item, so
        // no line starts with one.
        if (width + item.size() > 90) {
            out += "\n ";
            width = 1;
        }
        out += item;
        width += item.size();
    }
    return out + "\n";
}

std::string UsageText() {
    // The names come from the catalogue, so help needs no content read. Run looks a scene number
    // up in the loaded content instead, so the numbers printed here hold only while both keep the
    // same order.
    const std::vector<std::string> scenes(game::kSceneCatalogue.begin(), game::kSceneCatalogue.end());
    return "usage: sweetlab [flags]\n"
           "  --headless             no window; fixed 1/60 s steps, as fast as possible\n"
           "  --seconds S            quit after S seconds of game time\n"
           "  --size WxH             window or headless frame size in pixels (default 1280x720)\n"
           "  --scene NAME|INDEX     start in that scene (default: build index 0)\n"
           "  --replay FILE          drive the input from a replay file\n"
           "  --record FILE          write this run's input as a replay file\n"
           "  --screenshot T:FILE    save the frame at game time T as PNG (repeatable)\n"
           "  --dump T:FILE          write the state at game time T as JSON (repeatable)\n"
           "  --log FILE             also write the log to FILE\n"
           "  --log-times            start every log line with the game time: [12.350] ...\n"
           "  --data-dir DIR         where settings.db lives (default: the per-user folder)\n"
           "  --seed N               seed of the game's random numbers\n"
           "  --monkey N             random taps, drags, holds and back presses from seed N\n"
           "  --autoplay [SWEET]     the game plays itself, following the hint fingers: jelly,\n"
           "                         lollipop, chocolate or all (default); headless it ends home\n"
           "  --content DIR          another content root (fixture scenes)\n"
           "  --fixtures             register the test fixture scripts\n"
           "  --ads MODE             adverts: off, house (our own, with load times), fill (ready at\n"
           "                         once) or fail (every load fails); default: the \"ads\" setting,\n"
           "                         else house in a window and off headless\n"
           "  --network on|off       force the answer to \"is there a network\"\n"
           "  --bench sprites N      draw N moving sprites for 10 s and print frames per second\n"
           "  --bench switches       load every scene in turn, drawing each frame; print the times\n"
           "  --wall-seconds S       quit after S seconds of real time (for measuring a window)\n"
           "  --hide-after S         hide the window after S seconds of real time (the same)\n"
           "  --check                read every scene and piece, say what is wrong, run nothing\n"
           "  --compile-content FILE read and check everything like --check, then write it to FILE\n"
           "                         in the compiled form the game reads at start\n"
           "  --help                 this text, and the scenes of the game\n"
           "exit codes: 0 done, 1 content or start-up failure or a capture not written,\n"
           "            2 bad arguments or replay file, 3 a replay wait timed out or autoplay was stuck\n" +
           SceneList(scenes);
}

Options ParseArgs(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Moves the loop's own index on, so the value is not read again as a flag. Call it once
        // for each value: a second call takes the next argument, as --bench sprites does for its
        // count.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(flag + " needs a value");
            return args[++i];
        };
        if (flag == "--headless") o.headless = true;
        else if (flag == "--fixtures") o.fixtures = true;
        else if (flag == "--log-times") o.logTimes = true;
        else if (flag == "--help" || flag == "-h") o.help = true;
        else if (flag == "--check") o.check = true;
        else if (flag == "--compile-content") {
            // Writing the compiled form needs every scene read, which Run does only for a check;
            // it also makes Run stop before a stage is made.
            o.compileContent = value();
            o.check = true;
        } else if (flag == "--seconds")
            o.seconds = parseNumber(flag, value());
        else if (flag == "--scene") {
            // Run takes an empty scene to mean that no flag was given. Whether the scene exists is
            // settled there, once the content is open.
            o.scene = value();
            if (o.scene.empty()) throw UsageError("--scene: give a scene's name or number, not \"\"");
        }
        else if (flag == "--size") parseSize(value(), o);
        else if (flag == "--replay") o.replay = value();
        else if (flag == "--record") o.record = value();
        else if (flag == "--screenshot") o.screenshots.push_back(parseTimed(flag, value()));
        else if (flag == "--dump") o.dumps.push_back(parseTimed(flag, value()));
        else if (flag == "--log") o.logFile = value();
        else if (flag == "--data-dir") {
            o.dataDir = value();
            // An empty name would quietly become the per-user folder, or the current one.
            if (o.dataDir.empty()) throw UsageError("--data-dir: give a folder, not \"\"");
        }
        else if (flag == "--content") o.contentDir = value();
        else if (flag == "--wall-seconds") o.wallSeconds = parseNumber(flag, value());
        else if (flag == "--hide-after") o.hideAfter = parseNumber(flag, value());
        else if (flag == "--ads") {
            // Kept as text: Run takes an empty one as no flag and asks the setting instead.
            o.ads = value();
            if (!stage::ParseAdsMode(o.ads))
                throw UsageError("--ads: \"" + o.ads + "\" is not off, house, fill or fail");
        } else if (flag == "--network") {
            // Run compares only with "on", so without this check a misspelt word would count as
            // off.
            o.network = value();
            if (o.network != "on" && o.network != "off")
                throw UsageError("--network: \"" + o.network + "\" is not on or off");
        } else if (flag == "--seed") {
            const std::string& text = value();
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), o.seed);
            if (ec != std::errc() || end != text.data() + text.size())
                throw UsageError("--seed: \"" + text + "\" is not a whole number");
        } else if (flag == "--monkey") {
            const std::string& text = value();
            uint64_t seed = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
            if (ec != std::errc() || end != text.data() + text.size())
                throw UsageError("--monkey: \"" + text + "\" is not a whole number");
            // Set only after a good parse. What counts later is that a seed is present, not its
            // value, so --monkey 0 still turns the monkey on.
            o.monkey = seed;
        } else if (flag == "--autoplay") {
            // The sweet is optional: alone, the flag makes all three.
            o.autoplay = "all";
            // Takes the next argument unless it starts with two dashes: in "--autoplay --seed 3"
            // the sweet stays "all" and --seed is read as usual, but "--autoplay -h" takes "-h"
            // for a sweet and is refused.
            if (i + 1 < args.size() && !args[i + 1].starts_with("--")) o.autoplay = args[++i];
            if (o.autoplay != "all" && o.autoplay != "jelly" && o.autoplay != "lollipop" && o.autoplay != "chocolate")
                throw UsageError("--autoplay: \"" + o.autoplay + "\" is not jelly, lollipop, chocolate or all");
        } else if (flag == "--bench") {
            const std::string& what = value();
            if (what == "switches") {
                o.benchSwitches = true;
                // This bench has no count; going on would reach the sprites check below and throw.
                continue;
            }
            if (what != "sprites") throw UsageError("--bench: unknown bench \"" + what + "\" (try: sprites, switches)");
            const std::string& count = value();
            auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), o.benchSprites);
            // Zero must not pass: main starts the sprite bench only for a count above 0 and would
            // run the game instead.
            if (ec != std::errc() || end != count.data() + count.size() || o.benchSprites <= 0)
                throw UsageError("--bench sprites: \"" + count + "\" is not a positive count");
            if (o.benchSprites > kMaxBenchSprites)
                throw UsageError("--bench sprites: \"" + count + "\" is more than " + std::to_string(kMaxBenchSprites) +
                                 " sprites");
        } else {
            // Bare words end up here too, since no argument is taken by position.
            throw UsageError("unknown argument \"" + flag + "\"");
        }
    }
    if (o.seconds && *o.seconds <= 0) throw UsageError("--seconds must be more than 0");
    // Run lets each driver overwrite the input of the one before it, so with two given, one would
    // play unheard.
    if (o.monkey && !o.replay.empty()) throw UsageError("--monkey and --replay both drive the input; give one");
    if (!o.autoplay.empty() && (o.monkey || !o.replay.empty()))
        throw UsageError("--autoplay plays by itself; give it without --monkey or --replay");
    return o;
}

}  // namespace app
