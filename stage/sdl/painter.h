// Draws a stage frame with an SDL renderer: sprites, interface images, text labels and
// particles, sorted by layer, order and tree order, through the stage's camera.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "stage/draw/damage.h"
#include "stage/draw/draw_list.h"
#include "stage/draw/mask.h"
#include "stage/sdl/backend.h"
#include "stage/sdl/texture_cache.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FPoint;
struct SDL_Rect;
struct _TTF_Font;

namespace stage::sdl {

class Painter {
public:
    Painter(SDL_Renderer* renderer, const AssetCatalog& assets, Logger& log, std::filesystem::path cacheDir,
            std::string fontPath, TextureLimits limits = {});
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Draws the frame; false when it shows what the last one did, so there is nothing to
    // present. `force` draws it anyway (a screenshot reads it back).
    bool draw(const Stage& stage, bool force = false);
    void redrawNext() { screen_.invalidate(); }  // the window's pixels were lost
    void keepUnchanged(bool on) { keepUnchanged_ = on; }
    void cutHidden(bool on) { cutHidden_ = on; }
    void dropTextures();            // after the renderer lost them (resize on some drivers)
    const BackendStats& stats() const { return stats_; }
    TextureFigures textures() const { return textures_.figures(); }
    TextureCache& pictureCache() { return textures_; }
    // A painter made before its renderer (so that the first pictures can be fetched while
    // the window starts) gets it here, before the first frame.
    void attach(SDL_Renderer* renderer) {
        renderer_ = renderer;
        software_ = IsSoftware(renderer);
        textures_.attach(renderer);
    }

    // The cost of a bite: the cut-out groups' pictures made again since the start.
    uint64_t groupsComposed() const { return groupsComposed_; }

private:
    struct Item {
        enum class Kind { Sprite, Image, Particles, Text } kind;  // also the order within one object
        ObjectId id;
        int rank = 0, order = 0, tree = 0;
        int group = -1;     // the cut-out group it is drawn in, by its place in groups_; -1 none
        bool hole = false;  // cuts into its group instead of being drawn
        friend bool operator==(const Item&, const Item&) = default;
    };
    // One texture copy as the renderer gets it; a cut-out group keeps a fingerprint of these.
    struct Blit {
        SDL_Texture* texture = nullptr;
        uint8_t mod[4]{255, 255, 255, 255};  // colour and alpha
        struct {
            float x, y, w, h;
        } dst;
        float angle = 0;
        struct {
            float x, y;
        } centre;  // of the turn, from dst's corner
        int flip = 0;
        bool opaque = false;  // a picture that covers its box: no blending at full opacity
        const CachedTexture* picture = nullptr;  // a cached picture, whose see-through margin the screen skips
    };
    struct Grouping {
        int group = -1;
        ObjectId holes;
        bool hole = false;
    };
    // A cut-out group's picture, kept while what it draws stays the same.
    struct GroupCache {
        ObjectId id;
        uint64_t fingerprint = 0;
        uint64_t seen = 0;              // still groups: last frame's; the picture is made once it holds
        SDL_Texture* target = nullptr;  // the group drawn, holes cut (premultiplied)
        SDL_Texture* holes = nullptr;   // software road: the holes alone
        SDL_Texture* shown = nullptr;   // software road: the cut picture, uploaded
        int w = 0, h = 0;               // of the targets
        struct {
            int x = 0, y = 0, w = 0, h = 0;
        } box;  // on the screen: what of the picture is copied
    };
    using Sprite = CachedTexture;
    struct Text {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastUse = 0;
    };
    using TextKey = std::tuple<std::string, int, uint32_t>;

    // One picture's texture entry, kept per object slot so a frame looks nothing up by
    // name: good while the slot's generation and the asset stay the same.
    struct Picked {
        uint32_t generation = 0;
        std::string asset;
        Vec2 size;  // world units, from the catalogue
        TextureCache::Entry* entry = nullptr;
    };

    void collectTree(const Stage& stage, ObjectId id, int& tree, Grouping in);
    void collect(const Object& o, const Stage& stage, int tree, Grouping in);
    void drawItem(const Stage& stage, const Item& item);
    void blit(const Blit& b);
    void setClip(const SDL_Rect* r);
    bool show(const Color& background, bool force);  // the frame's draw list, to the renderer; false: nothing to present
    // `parts`: each copy cut to what shows of it (stage/draw/cover.h).
    void replay(size_t from, size_t to, const DamageBox* within = nullptr,
                const std::vector<DamageBox>* parts = nullptr);
    static bool IsSoftware(SDL_Renderer* renderer);
    // Redrawing only what changed, where the screen keeps its pixels (painter_partial.cpp).
    bool showChanges();  // the boxes of damage_ only
    void checkScreenKeeps();
    void markScreen();
    void keepStill();  // kept layers (painter_kept.cpp)
    void dropKept();
    uint64_t madeSoFar() const;
    // Cut-out groups (painter_mask.cpp).
    void drawGroup(const Stage& stage, int group);
    void drawGroupMembers(const Stage& stage, int group, bool holes);
    bool composeOnGpu(const Stage& stage, int group, GroupCache& cache);
    bool composeOnCpu(const Stage& stage, int group, GroupCache& cache);
    bool makeTargets(GroupCache& cache, bool software);
    void measureBox(GroupCache& cache) const;
    void dropGroupTextures();
    void sortDrawList();
    bool clipTo(const Stage& stage, const Item& item, std::optional<SDL_Rect>& current);
    bool clipOf(const Stage& stage, const Item& item, std::optional<SDL_Rect>& want) const;
    bool holdsMask(const Stage& stage, ObjectId id) const;
    void drawPicture(const Stage& stage, const Item& item, float pixelsPerUnit);
    void drawText(const Stage& stage, const Item& item, float pixelsPerUnit);
    void drawParticles(const Stage& stage, const Item& item, float pixelsPerUnit);
    const Sprite* sprite(const std::string& asset, float pixelsWanted);
    bool noteScene(const Stage& stage);  // true when the scene changed
    void prefetch(const Stage& stage);
    SDL_Texture* softDot();
    _TTF_Font* font(int pixels);
    void reportOnce(const std::string& line);
    SDL_FPoint toScreen(const Stage& stage, Vec3 p) const;

    SDL_Renderer* renderer_;
    bool software_ = false;  // SDL's own renderer, which cuts a scaled copy a little apart
    const AssetCatalog& assets_;
    Logger& log_;
    std::string fontPath_;
    BackendStats stats_;
    TextureCache textures_;
    const SceneDef* scene_ = nullptr;  // the scene the textures were last sorted for
    std::map<TextKey, Text> texts_;
    _TTF_Font* font_ = nullptr;
    SDL_Texture* dot_ = nullptr;
    uint64_t frame_ = 0;
    bool stageCamera_ = false;
    Vec2 output_;
    float pixelsPerUnit_ = 72;
    std::set<std::string, std::less<>> reported_;
    // The draw list, reused frame to frame; sorted again only when what was collected changed.
    std::vector<Item> collected_, lastCollected_, drawList_;
    std::vector<Picked> picked_[2];  // [0] sprites, [1] interface images; by object slot
    bool fontFailed_ = false;
    // Cut-out groups of this frame, and how the blits of a group are being taken.
    std::vector<ObjectId> groups_;
    std::vector<bool> groupDrawn_;
    // Still groups: scroll areas kept as one picture while what they draw stays the same.
    // Plain: drawn member by member, as if there were no group.
    std::vector<bool> stillGroup_, groupPlain_;
    struct GroupSpan {
        int first = -1, last = -1, count = 0;  // in the draw list
    };
    std::vector<GroupSpan> groupSpans_;
    struct {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool on = false;
    } measureClip_;  // of the member being measured
    std::vector<GroupCache> groupCaches_;
    enum class BlitMode { Draw, Cut, Shade, Measure } blitMode_ = BlitMode::Draw;
    CutMask shading_;  // the shade of the group being made
    uint64_t fingerprint_ = 0;
    struct {
        float x0, y0, x1, y1;
    } measured_{};
    int cutOnGpu_ = -1;  // -1 not yet tried; the software renderer refuses the cut blend
    uint64_t groupsComposed_ = 0;
    std::vector<uint32_t> readBack_;  // software road: the group and its holes, read back
    // What goes to the screen, gathered first: a frame equal to the one shown is skipped.
    DrawList screen_;
    bool composing_ = false;  // drawing into a group's picture, not the screen
    bool keepUnchanged_ = true;
    // A whole frame leaves unfilled what opaque pictures hide (off: to compare the two).
    bool cutHidden_ = true;
    std::vector<DamageBox> shown_;  // of each copy of the frame drawn whole
    // The still bottom of a calm frame, drawn once into a picture of the screen's size and
    // copied in one go while it stays the same.
    struct {
        SDL_Texture* picture = nullptr;
        size_t count = 0;      // ops it holds; 0: none
        size_t candidate = 0;  // the still prefix of the frames before
        int calmFrames = 0;    // frames it has held
        int w = 0, h = 0;
    } kept_;
    bool madeThisFrame_ = false;
    // Whether the screen still holds the last frame when the next is drawn: learnt from a
    // marked pixel over the first frames; only then are frames drawn in part.
    enum class Known { Not, Yes, No };
    struct {
        Known keeps = Known::Not;
        int hits = 0;
        bool pending = false;  // a mark is on the screen, to be read back before the next frame
        uint32_t mark = 0;
        bool wholeNext = false;
    } screenKeeps_;
    std::vector<DamageBox> damage_;
};

}  // namespace stage::sdl
