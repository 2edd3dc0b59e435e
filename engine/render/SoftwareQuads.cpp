/*
 * Splits a batch's triangles into upright quads, which become fills or texture copies, and the
 * rest, which go to SDL_RenderGeometry in the order they came. Draw walks the indices, Classify
 * turns a triangle pair into a destination, source, tint and flips, and DrawQuad picks a fill, a
 * direct copy or a cached piece that MakePiece builds from the kept source pixels. The piece map,
 * the recency list, the byte total and each source's piece count describe the same set and must
 * change together. Created has to run for a handle before pieces can be made from it.
 */
#include "engine/render/SoftwareQuads.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::detail {
namespace {

// Further than any output: keeps corner coordinates inside int.
constexpr float FAR_PIXELS = 16777216.0f;

SDL_BlendMode ToSdl(BlendMode mode) {
    return mode == BlendMode::ADDITIVE ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

bool Near(float a, float b) { return std::fabs(a - b) <= 1e-6f; }

// Half-open on both sides: rectangles that only share an edge do not overlap, so a quad ending at
// x = 0 is outside a view starting at 0.
bool Overlaps(const SDL_Rect& a, const RectInt& b) {
    return a.x < b.xMax() && b.x < a.x + a.w && a.y < b.yMax() && b.y < a.y + a.h;
}

// One texel edge of a texture coordinate, inside the texture.
int TexelEdge(float uv, int size) {
    // Clamped as a float first, so that a huge coordinate cannot overflow the conversion to int.
    // With size 64, uv 0.26 gives 16.64 and so edge 17, while uv 1.5 is held at 65 here and ends
    // as 64.
    const float t = std::clamp(uv * static_cast<float>(size), -1.0f, static_cast<float>(size) + 1.0f);
    return std::clamp(static_cast<int>(std::lround(t)), 0, size);
}

// As SDL's blitters tint: each channel times the tint's, over 255.
Uint32 Modulate(Uint32 argb, const SDL_Color& c) {
    // Integer division rounds down: 200 tinted by 128 is 25600 / 255 = 100. A tint of 255 returns
    // the channel unchanged, which is why white can skip this step.
    const Uint32 a = ((argb >> 24) & 0xFF) * c.a / 255;
    const Uint32 r = ((argb >> 16) & 0xFF) * c.r / 255;
    const Uint32 g = ((argb >> 8) & 0xFF) * c.g / 255;
    const Uint32 b = (argb & 0xFF) * c.b / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The pitch is in bytes and may be more than width * 4, so the step is taken on a byte pointer
// before the cast to pixels.
Uint32* Row(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                     static_cast<std::ptrdiff_t>(y) * s->pitch);
}

bool IsWhite(const SDL_Color& c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

}  // namespace

std::size_t SoftwareQuads::KeyHash::operator()(const Key& k) const {
    std::size_t h = k.texture;
    // Has to cover the fields that Key's equality compares. Multiplying before each xor makes the
    // position of a value count, so swapped widths and heights do not simply cancel out.
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.dw, k.dh, static_cast<int>(k.color), static_cast<int>(k.flips)})
        h = h * 1000003u ^ static_cast<std::size_t>(static_cast<unsigned>(v));
    return h;
}

SoftwareQuads::SoftwareQuads(SDL_Renderer* r) : renderer(r) {}

SoftwareQuads::~SoftwareQuads() { ReleaseAll(); }

// Destroys textures directly instead of through Drop, since every count and list is reset here
// anyway. It must run while the renderer still exists, because SDL frees a renderer's textures
// along with it.
void SoftwareQuads::ReleaseAll() {
    for (auto& [key, piece] : pieces)
        if (piece.texture) SDL_DestroyTexture(piece.texture);
    pieces.clear();
    recent.clear();
    seen.clear();
    bytes = 0;
    for (Source& s : sources)
        if (s.pixels) SDL_FreeSurface(s.pixels);
    sources.clear();
}

// Handles count from 1, and 0 means no texture. The pointer lasts only until Created grows the
// vector.
SoftwareQuads::Source* SoftwareQuads::SourceOf(TextureHandle handle) {
    if (handle == 0 || handle > sources.size()) return nullptr;
    return &sources[handle - 1];
}

void SoftwareQuads::Created(TextureHandle handle, int width, int height, const std::uint8_t* argb, int pitch,
                            FilterMode filter) {
    if (handle == 0) return;
    if (sources.size() < handle) sources.resize(handle);
    // Must come before the piece count is zeroed below: DropWhere returns at once when the count
    // is 0, and old pieces under a reused handle would stay.
    DropWhere(handle, nullptr);
    Source& s = sources[handle - 1];
    if (s.pixels) SDL_FreeSurface(s.pixels);
    // If this fails the source keeps null pixels, MakePiece then refuses, and the texture's quads
    // are still drawn by the direct copy.
    s.pixels = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    s.filter = filter;
    s.pieces = 0;
    if (s.pixels) Updated(handle, RectInt{0, 0, width, height}, argb, pitch);
}

void SoftwareQuads::Updated(TextureHandle handle, const RectInt& area, const std::uint8_t* argb, int pitch) {
    Source* s = SourceOf(handle);
    if (!s || !s->pixels || !argb) return;
    // Clipped to the surface, while the input pointer still belongs to the unclipped area. For an
    // area starting at x = -2, the copy goes to column 0 and reads from 2 pixels, or 8 bytes, into
    // each input row.
    const RectInt r = RectInt::Intersect(area, RectInt{0, 0, s->pixels->w, s->pixels->h});
    for (int y = 0; y < r.height; ++y)
        std::memcpy(Row(s->pixels, r.y + y) + r.x,
                    argb + static_cast<std::ptrdiff_t>(y + r.y - area.y) * pitch +
                        static_cast<std::ptrdiff_t>(r.x - area.x) * 4,
                    static_cast<std::size_t>(r.width) * 4);
    DropWhere(handle, &area);
}

void SoftwareQuads::FilterChanged(TextureHandle handle, FilterMode filter) {
    Source* s = SourceOf(handle);
    if (!s) return;
    s->filter = filter;
    // Existing pieces have the old filter's stretch baked in, so none can be reused.
    DropWhere(handle, nullptr);
}

void SoftwareQuads::Destroyed(TextureHandle handle) {
    Source* s = SourceOf(handle);
    if (!s) return;
    // Runs before the source is reset, as it needs the piece count to know that there is work.
    DropWhere(handle, nullptr);
    if (s->pixels) SDL_FreeSurface(s->pixels);
    *s = Source{};
}

void SoftwareQuads::Drop(std::unordered_map<Key, Piece, KeyHash>::iterator it) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    bytes -= it->second.bytes;
    // Uses the list iterator stored in the piece, so the map entry has to be erased last. The key
    // stays in `seen`, so the next draw of this piece can rebuild it at once.
    recent.erase(it->second.use);
    if (Source* s = SourceOf(it->first.texture)) --s->pieces;
    pieces.erase(it);
}

// A null area drops every piece of the handle. Otherwise the piece's source is widened by one
// texel on each side: texels 10 to 13 are tested as 9 to 14.
void SoftwareQuads::DropWhere(TextureHandle handle, const RectInt* area) {
    Source* s = SourceOf(handle);
    if (!s || s->pieces == 0) return;
    for (auto it = pieces.begin(); it != pieces.end();) {
        const Key& k = it->first;
        // A stretch reads the texels around its area too.
        const bool touched =
            k.texture == handle &&
            (!area || !RectInt::Intersect(*area, RectInt{k.sx - 1, k.sy - 1, k.sw + 2, k.sh + 2}).empty());
        // The iterator steps on before the erase, which invalidates only the erased entry of an
        // unordered_map.
        if (touched)
            Drop(it++);
        else
            ++it;
    }
}

// Returns false when the four corners are not an upright, evenly coloured rectangle, and the
// caller then leaves them to SDL as triangles. True with `nothing` set means the quad is dealt
// with and draws nothing.
bool SoftwareQuads::Classify(const RenderVertex* v, const int (&corner)[4], bool textured, int texW, int texH,
                             const RectInt& visible, Quad& q) const {
    const RenderVertex& first = v[corner[0]];
    float x0 = first.x, x1 = first.x, y0 = first.y, y1 = first.y;
    for (int k : corner) {
        x0 = std::min(x0, v[k].x);
        x1 = std::max(x1, v[k].x);
        y0 = std::min(y0, v[k].y);
        y1 = std::max(y1, v[k].y);
    }
    if (x0 == x1 || y0 == y1) {  // no area at all
        q.nothing = true;
        return true;
    }
    int corners = 0;
    float u[2] = {0.0f, 0.0f}, t[2] = {0.0f, 0.0f};
    bool haveU[2] = {false, false}, haveT[2] = {false, false};
    for (int k : corner) {
        const RenderVertex& p = v[k];
        // Each corner must lie exactly on the bounding box's corners; a rotated or skewed quad has
        // a point between the extremes and is refused.
        const int cx = p.x == x0 ? 0 : (p.x == x1 ? 1 : -1);
        const int cy = p.y == y0 ? 0 : (p.y == y1 ? 1 : -1);
        if (cx < 0 || cy < 0) return false;
        // One bit per box corner: left-top is 1, right-top 2, left-bottom 4, right-bottom 8. Only
        // four different corners add up to 0xF, so a repeated corner is refused.
        corners |= 1 << (cy * 2 + cx);
        if (p.r != first.r || p.g != first.g || p.b != first.b || p.a != first.a) return false;
        if (!textured) continue;
        // An upright copy needs u to follow x and v to follow y alone.
        if (haveU[cx] && !Near(u[cx], p.u)) return false;
        if (haveT[cy] && !Near(t[cy], p.v)) return false;
        u[cx] = p.u;
        t[cy] = p.v;
        haveU[cx] = haveT[cy] = true;
    }
    if (corners != 0xF) return false;

    auto pixel = [](float f) { return static_cast<int>(std::clamp(f, -FAR_PIXELS, FAR_PIXELS)); };
    // Sizes are differences of the converted edges, so quads that share an edge coordinate meet
    // without gap or overlap.
    q.dst = SDL_Rect{pixel(x0), pixel(y0), pixel(x1) - pixel(x0), pixel(y1) - pixel(y0)};
    q.color = SDL_Color{first.r, first.g, first.b, first.a};
    q.nothing = first.a == 0 || q.dst.w <= 0 || q.dst.h <= 0 || !Overlaps(q.dst, visible);
    if (!textured || q.nothing) return true;
    q.flips = 0;
    // A left edge with the larger u means mirrored. The source rectangle below is built from min
    // and max, so its size stays positive and the mirroring lives in the flags alone.
    if (u[0] > u[1]) q.flips |= SDL_FLIP_HORIZONTAL;
    if (t[0] > t[1]) q.flips |= SDL_FLIP_VERTICAL;
    const int s0 = TexelEdge(std::min(u[0], u[1]), texW), s1 = TexelEdge(std::max(u[0], u[1]), texW);
    const int r0 = TexelEdge(std::min(t[0], t[1]), texH), r1 = TexelEdge(std::max(t[0], t[1]), texH);
    // An empty texture range shows no texel: nothing to draw.
    q.nothing = s1 <= s0 || r1 <= r0;
    q.src = SDL_Rect{s0, r0, s1 - s0, r1 - r0};
    return true;
}

void SoftwareQuads::Draw(TextureHandle handle, SDL_Texture* texture, const RenderVertex* v, int vertexCount,
                         const int* indices, int indexCount, BlendMode blend, const RectInt& visible) {
    int texW = 0, texH = 0;
    if (texture && SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH) != 0) return;
    const int count = indices ? indexCount : vertexCount;
    auto at = [&](int i) { return indices ? indices[i] : i; };
    pending.clear();
    int i = 0;
    while (i + 2 < count) {
        // The batch's quads come as (a, b, c), (a, c, d).
        if (i + 5 < count && at(i + 3) == at(i) && at(i + 4) == at(i + 2)) {
            // The six indices are a, b, c, a, c, d, so the fourth corner is the last of them, at i
            // + 5.
            const int corner[4] = {at(i), at(i + 1), at(i + 2), at(i + 5)};
            Quad q;
            if (Classify(v, corner, texture != nullptr, texW, texH, visible, q)) {
                // Triangles collected so far come earlier in the batch and must reach the renderer
                // before this quad, or blending and overlap would change.
                FlushTriangles(texture, v, vertexCount, blend);
                DrawQuad(handle, texture, q, blend);
                i += 6;
                continue;
            }
        }
        // Only one triangle is set aside, even when a pair was refused; the second is looked at
        // again on the next pass.
        for (int k = 0; k < 3; ++k) pending.push_back(at(i + k));
        i += 3;
    }
    FlushTriangles(texture, v, vertexCount, blend);
}

void SoftwareQuads::FlushTriangles(SDL_Texture* texture, const RenderVertex* vertices, int vertexCount,
                                   BlendMode blend) {
    if (pending.empty()) return;
    if (texture) {
        // A direct copy leaves its quad's tint on the texture. It is set back to white so that it
        // cannot carry over to these triangles, whose vertices bring their own colours.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, ToSdl(blend));
    } else {
        SDL_SetRenderDrawBlendMode(renderer, ToSdl(blend));
    }
    // The cast needs RenderVertex to have SDL_Vertex's memory layout. The whole vertex array is
    // passed because the pending indices refer to it.
    SDL_RenderGeometry(renderer, texture, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount,
                       pending.data(), static_cast<int>(pending.size()));
    pending.clear();
}

void SoftwareQuads::DrawQuad(TextureHandle handle, SDL_Texture* texture, const Quad& q, BlendMode blend) {
    if (q.nothing) return;
    auto fill = [&](const SDL_Color& c) {
        if (c.a == 0) return;  // adds nothing in either blend mode
        // Opaque over is a plain fill.
        SDL_SetRenderDrawBlendMode(
            renderer, blend == BlendMode::ALPHA && c.a == 255 ? SDL_BLENDMODE_NONE : ToSdl(blend));
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer, &q.dst);
    };
    if (!texture) {
        fill(q.color);
        return;
    }
    // Lets SDL stretch, flip and tint for this draw; the fallback whenever there is no piece.
    auto direct = [&] {
        SDL_SetTextureColorMod(texture, q.color.r, q.color.g, q.color.b);
        SDL_SetTextureAlphaMod(texture, q.color.a);
        SDL_SetTextureBlendMode(texture, ToSdl(blend));
        if (q.flips)
            SDL_RenderCopyEx(renderer, texture, &q.src, &q.dst, 0.0, nullptr,
                             static_cast<SDL_RendererFlip>(q.flips));
        else
            SDL_RenderCopy(renderer, texture, &q.src, &q.dst);
    };
    if (IsWhite(q.color) && !q.flips && q.src.w == q.dst.w && q.src.h == q.dst.h) {
        direct();  // already one to one
        return;
    }
    // Position and blend mode are left out of the key, so one piece serves the same image anywhere
    // on the output and in either mode.
    Key key;
    key.texture = handle;
    key.sx = q.src.x;
    key.sy = q.src.y;
    key.sw = q.src.w;
    key.sh = q.src.h;
    key.dw = q.dst.w;
    key.dh = q.dst.h;
    key.color = (Uint32{q.color.r} << 24) | (Uint32{q.color.g} << 16) | (Uint32{q.color.b} << 8) | q.color.a;
    key.flips = q.flips;
    const Piece* piece = nullptr;
    if (auto it = pieces.find(key); it != pieces.end()) {
        // Splicing moves the node without invalidating iterators, so the piece's stored `use`
        // stays right.
        recent.splice(recent.begin(), recent, it->second.use);
        piece = &it->second;
    } else if (!seen.insert(key).second) {
        piece = MakePiece(key, q);
    } else if (seen.size() > static_cast<std::size_t>(4 * MAX_PIECES)) {
        seen.clear();  // a long run of one-off pieces: start counting again
    }
    if (!piece) {
        direct();
        return;
    }
    if (!piece->texture) {
        fill(piece->flat);
        return;
    }
    // No colour or alpha mod is set, as the tint is already in the piece's pixels. An opaque piece
    // can skip blending only in ALPHA mode; additive must still add.
    SDL_SetTextureBlendMode(piece->texture,
                            blend == BlendMode::ALPHA && piece->opaque ? SDL_BLENDMODE_NONE : ToSdl(blend));
    SDL_RenderCopy(renderer, piece->texture, nullptr, &q.dst);
}

// Returns null when the source is missing, the piece is too large or an SDL call fails; DrawQuad
// then draws directly. Nothing is recorded in those cases, so a later draw tries again.
const SoftwareQuads::Piece* SoftwareQuads::MakePiece(const Key& key, const Quad& q) {
    Source* s = SourceOf(key.texture);
    if (!s || !s->pixels) return nullptr;
    // Multiplied as size_t, since the product can exceed int. A 2048 by 1024 piece is exactly 8
    // MiB and still allowed.
    const std::size_t size = static_cast<std::size_t>(q.dst.w) * static_cast<std::size_t>(q.dst.h) * 4;
    if (size > LARGEST_PIECE_BYTES) return nullptr;

    Piece piece;
    // Classify has already ruled out an empty source area, so a first texel exists. The area was
    // measured on the SDL texture, so the kept surface must have the same size.
    const Uint32 firstTexel = Row(s->pixels, q.src.y)[q.src.x];
    bool flat = true;
    for (int y = 0; y < q.src.h && flat; ++y) {
        const Uint32* row = Row(s->pixels, q.src.y + y) + q.src.x;
        for (int x = 0; x < q.src.w; ++x)
            if (row[x] != firstTexel) {
                flat = false;
                break;
            }
    }
    const Uint32 shade = Modulate(firstTexel, q.color);
    if (flat) {
        // Stretching one colour gives that colour: a fill draws it, with no copy to keep.
        piece.flat = SDL_Color{static_cast<Uint8>(shade >> 16), static_cast<Uint8>(shade >> 8),
                               static_cast<Uint8>(shade), static_cast<Uint8>(shade >> 24)};
    } else {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, q.dst.w, q.dst.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!out) return nullptr;
        SDL_Rect src = q.src;
        int rc = 0;
        if (src.w == out->w && src.h == out->h) {
            for (int y = 0; y < out->h; ++y)
                std::memcpy(Row(out, y), Row(s->pixels, src.y + y) + src.x,
                            static_cast<std::size_t>(src.w) * 4);
        } else if (s->filter == FilterMode::POINT) {
            rc = SDL_SoftStretch(s->pixels, &src, out, nullptr);
        } else {
            rc = SDL_SoftStretchLinear(s->pixels, &src, out, nullptr);
        }
        if (rc != 0) {
            SDL_FreeSurface(out);
            return nullptr;
        }
        // Flipping comes after the stretch, so it works on the final size. Below, only half the
        // rows are walked: with 3 rows, 0 and 2 swap and 1 stays.
        if (q.flips & SDL_FLIP_HORIZONTAL)
            for (int y = 0; y < out->h; ++y) std::reverse(Row(out, y), Row(out, y) + out->w);
        if (q.flips & SDL_FLIP_VERTICAL)
            for (int y = 0; y < out->h / 2; ++y)
                std::swap_ranges(Row(out, y), Row(out, y) + out->w, Row(out, out->h - 1 - y));
        bool opaque = true;
        const bool tinted = !IsWhite(q.color);
        for (int y = 0; y < out->h; ++y) {
            Uint32* row = Row(out, y);
            for (int x = 0; x < out->w; ++x) {
                if (tinted) row[x] = Modulate(row[x], q.color);
                // Tested after tinting, because a tint with alpha below 255 makes even a solid
                // image translucent.
                opaque = opaque && (row[x] >> 24) == 0xFF;
            }
        }
        SDL_Texture* t =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, out->w, out->h);
        if (t && SDL_UpdateTexture(t, nullptr, out->pixels, out->pitch) != 0) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
        SDL_FreeSurface(out);
        if (!t) return nullptr;
        piece.texture = t;
        piece.opaque = opaque;
        piece.bytes = size;
    }

    // Makes room before the new key enters the list, so the new piece cannot evict itself. Flat
    // pieces add no bytes but still count towards MAX_PIECES.
    while (!recent.empty() &&
           (pieces.size() >= static_cast<std::size_t>(MAX_PIECES) || bytes + piece.bytes > MAX_BYTES))
        Drop(pieces.find(recent.back()));
    recent.push_front(key);
    piece.use = recent.begin();
    bytes += piece.bytes;
    ++s->pieces;
    // Pointers to unordered_map elements survive rehashing, so the result holds until this piece
    // is dropped.
    return &pieces.emplace(key, piece).first->second;
}

}  // namespace engine::detail
