// A frame that shows what the screen already shows is neither drawn nor presented; where
// the screen keeps its pixels a calm frame redraws only the boxes that changed, and where
// it does not, the still bottom of a calm frame is kept as one picture. None may change
// the look: every skipped frame, drawn after all, is the picture last presented (or, where
// a calm pulse crept on by under half a pixel, all but that), every
// frame drawn in part is that frame drawn whole, and the frames drawn with the savings are
// those drawn without. Every scene of the build list, at rest after its
// start, so the pulses, blinks and idle motions of each are put through it.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>

#include "app/autoplay.h"
#include "flow_fixture.h"
#include "stage/sdl/backend.h"

namespace {

namespace fs = std::filesystem;

std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// How far two screenshots lie apart: the largest difference of a colour channel, and how
// many pixels differ at all.
struct Apart {
    int most = 0;
    long pixels = 0;
    double mean = 0;  // the channel difference over the whole screen, on average
};

Apart Compare(const std::string& a, const std::string& b) {
    Apart apart;
    SDL_Surface* raw[2] = {IMG_Load_RW(SDL_RWFromConstMem(a.data(), int(a.size())), 1),
                           IMG_Load_RW(SDL_RWFromConstMem(b.data(), int(b.size())), 1)};
    SDL_Surface* s[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i)
        if (raw[i]) {
            s[i] = SDL_ConvertSurfaceFormat(raw[i], SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw[i]);
        }
    if (!s[0] || !s[1] || s[0]->w != s[1]->w || s[0]->h != s[1]->h) {
        apart = {255, -1};
    } else {
        for (int y = 0; y < s[0]->h; ++y)
            for (int x = 0; x < s[0]->w; ++x) {
                const auto* p = static_cast<const uint8_t*>(s[0]->pixels) + y * s[0]->pitch + x * 4;
                const auto* q = static_cast<const uint8_t*>(s[1]->pixels) + y * s[1]->pitch + x * 4;
                int most = 0;
                for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(p[c] - q[c]));
                apart.most = std::max(apart.most, most);
                apart.mean += most;
                if (most > 0) ++apart.pixels;
            }
        apart.mean /= double(s[0]->w) * s[0]->h;
    }
    for (SDL_Surface* one : s)
        if (one) SDL_FreeSurface(one);
    return apart;
}

struct Seen {
    int frames = 0, skipped = 0, differing = 0;
    int crept = 0;                       // calm frames left undrawn while what moves crept under half a pixel
    Apart creptMost;                     // the most such a frame, drawn after all, differs from the one shown
    int inPart = 0, partsDiffering = 0;  // frames drawn in part, and those unlike the whole frame
    uint64_t kept = 0;                // still bottoms drawn into a kept picture
    bool screenKeeps = false;
    std::vector<std::string> shots;  // every 20th resting frame
};

constexpr int kSettled = 180, kLast = 300;  // the scene's start is over by the first

// Plays one scene of the build list, drawing every frame as a window would.
Seen Watch(int index, bool savings, std::string& scene) {
    flow_test::GameRun run;
    scene = run.runner().content().scene(index)->name;
    stage::sdl::BackendOptions options;
    options.headless = true;
    options.width = 320;  // small: the test draws many frames twice
    options.height = 180;
    options.keepUnchanged = savings;
    auto backend = stage::sdl::Backend::create(options, run.runner().assets(), run.runner().log());
    EXPECT_TRUE(backend);
    Seen seen;
    if (!backend) return seen;
    const fs::path dir = fs::temp_directory_path() / ("sweetlab_unchanged_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shown = dir / "shown.png", now = dir / "now.png";
    run.enter(scene);
    for (int i = 0; i < kLast && run.scene() == scene; ++i) {
        run.runner().step();
        const stage::sdl::BackendStats before = backend->stats();
        backend->render(run.stage());
        if (i < kSettled) continue;
        ++seen.frames;
        const bool skipped = backend->stats().framesSkipped != before.framesSkipped;
        const bool inPart = backend->stats().framesInPart != before.framesInPart;
        const bool crept = backend->stats().framesCrept != before.framesCrept;
        if (inPart) {
            // What the screen holds after the frame drawn in part, then the frame drawn whole.
            ++seen.inPart;
            backend->capture(now);
            backend->screenshot(run.stage(), shown);
            if (bytes(now) != bytes(shown)) ++seen.partsDiffering;
            if (i % 20 == 0) seen.shots.push_back(bytes(shown));
            continue;
        }
        // A screenshot presents what it draws: from the first, the screen is known.
        if (i == kSettled || !skipped) {
            backend->screenshot(run.stage(), shown);  // what was presented
            if (i % 20 == 0) seen.shots.push_back(bytes(shown));
            continue;
        }
        ++seen.skipped;
        backend->screenshot(run.stage(), now);  // drawn after all
        if (crept) {
            ++seen.crept;
            const Apart apart = Compare(bytes(now), bytes(shown));
            seen.creptMost.most = std::max(seen.creptMost.most, apart.most);
            seen.creptMost.pixels = std::max(seen.creptMost.pixels, apart.pixels);
            seen.creptMost.mean = std::max(seen.creptMost.mean, apart.mean);
        } else if (bytes(now) != bytes(shown)) {
            ++seen.differing;
        }
        if (i % 20 == 0) seen.shots.push_back(bytes(now));
    }
    seen.kept = backend->stats().keptPictures;
    seen.screenKeeps = backend->stats().screenKeeps;
    std::error_code ec;
    fs::remove_all(dir, ec);
    return seen;
}

TEST(UnchangedFrames, SavedFramesLookAsFramesDrawnInFullInEveryScene) {
    flow_test::GameRun probe;
    const int sceneCount = probe.runner().content().sceneCount();
    int skippedAnywhere = 0, inPartAnywhere = 0;
    uint64_t keptAnywhere = 0;
    bool screenKeeps = false;
    for (int index = 0; index < sceneCount; ++index) {
        std::string scene;
        const Seen saved = Watch(index, true, scene);
        const Seen plain = Watch(index, false, scene);
        EXPECT_EQ(saved.differing, 0) << scene << ": " << saved.differing << " of " << saved.skipped
                                      << " skipped frames would have shown something else";
        EXPECT_EQ(saved.partsDiffering, 0) << scene << ": " << saved.partsDiffering << " of " << saved.inPart
                                           << " frames drawn in part look unlike the same frames drawn whole";
        // Left undrawn while a pulse crept on by under half a pixel, a frame is the one shown
        // but at the crisp edges of what moved and in the resampling of a picture that grew a
        // little: a few levels in 255 over the screen, on average, and a small share of its
        // pixels (at this small size half a pixel is a good part of a sweet's outline).
        EXPECT_TRUE(saved.creptMost.mean <= 6 && saved.creptMost.pixels <= 320 * 180 / 10)
            << scene << ": " << saved.crept << " frames left undrawn while their pulses crept differ by up to "
            << saved.creptMost.mean << " on average, in up to " << saved.creptMost.pixels << " pixels";
        EXPECT_EQ(plain.skipped + plain.inPart, 0) << scene;
        ASSERT_EQ(saved.shots.size(), plain.shots.size()) << scene;
        for (size_t i = 0; i < saved.shots.size(); ++i) {
            if (saved.shots[i] == plain.shots[i]) continue;
            // A picture drawn into the kept one may round its edge pixels a little apart
            // from the screen (a turned or part-pixel edge): no more than that.
            const Apart apart = Compare(saved.shots[i], plain.shots[i]);
            EXPECT_TRUE(apart.pixels >= 0 && apart.most <= 16 && apart.pixels <= 320 * 180 / 200)
                << scene << ": frame " << kSettled + 20 * i << " drawn with the savings differs from the frame "
                << "without in " << apart.pixels << " pixels, by up to " << apart.most;
        }
        skippedAnywhere += saved.skipped;
        inPartAnywhere += saved.inPart;
        keptAnywhere += saved.kept;
        screenKeeps = screenKeeps || saved.screenKeeps;
    }
    // Scenes at rest do skip frames and draw in part (or keep their still layers where the
    // screen does not keep its pixels), or the savings are not there.
    EXPECT_GT(skippedAnywhere, 0);
    if (screenKeeps) EXPECT_GT(inPartAnywhere, 0);
    else EXPECT_GT(keptAnywhere, 0u);
    std::cout << "frames skipped " << skippedAnywhere << ", drawn in part " << inPartAnywhere
              << ", kept bottoms " << keptAnywhere << (screenKeeps ? " (the screen keeps its pixels)\n" : "\n");
}

// While a child plays (drags, pours, taps at full rate), every frame drawn in part is the
// frame drawn whole: the first minute of the jelly, from the menu, played as autoplay plays it.
TEST(UnchangedFrames, FramesDrawnInPartDuringPlayLookAsFramesDrawnWhole) {
    flow_test::GameRun run;
    stage::sdl::BackendOptions options;
    options.headless = true;
    options.width = 320;
    options.height = 180;
    auto backend = stage::sdl::Backend::create(options, run.runner().assets(), run.runner().log());
    ASSERT_TRUE(backend);
    const fs::path dir = fs::temp_directory_path() / ("sweetlab_in_part_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path part = dir / "part.png", whole = dir / "whole.png";
    app::Autoplay autoplay(app::Autoplay::Chains("jelly"), 1, false);
    run.enter("Scene1");
    std::set<std::string> scenes;
    int inPart = 0, differing = 0;
    for (int i = 0; i < 60 * 60 && !autoplay.finished(); ++i) {
        run.stage().setInput(autoplay.next(run.stage()));
        run.stage().step(1.0 / 60);
        const uint64_t before = backend->stats().framesInPart;
        backend->render(run.stage());
        if (backend->stats().framesInPart == before) continue;
        ++inPart;
        scenes.insert(run.scene());
        backend->capture(part);
        backend->screenshot(run.stage(), whole);
        if (bytes(part) != bytes(whole)) {
            ++differing;
            ADD_FAILURE() << run.scene() << ", frame " << i << ": drawn in part unlike drawn whole";
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!backend->stats().screenKeeps) GTEST_SKIP() << "this screen does not keep its pixels: nothing is drawn in part";
    EXPECT_GT(inPart, 0);
    EXPECT_GE(scenes.size(), 3u) << "the menu, the selection and the jelly's scenes";
    EXPECT_EQ(differing, 0);
    std::cout << inPart << " frames drawn in part in " << scenes.size() << " scenes\n";
}

}  // namespace
