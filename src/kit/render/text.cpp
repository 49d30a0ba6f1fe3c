#include "kit/render/text.h"

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "kit/render/direct_draw.h"
#include "kit/render/image_internal.h"
#include "kit/platform/kit_internal.h"
#include "kit/render/render_internal.h"
#include "kit/platform/log.h"
#include "kit/platform/regular_file.h"
#include "kit/platform/resets.h"

namespace kit {
namespace {

// Index = handle; slot 0 stays empty so that 0 never names a font.
std::vector<TTF_Font*> fonts(1, nullptr);
// The files of the open fonts, read whole: FreeType reads a font in many small
// pieces as it shapes and renders, and from the file each piece costs a seek
// and a read. Released after the fonts that read them.
std::vector<std::vector<std::uint8_t>> fontFiles;
// Larger font files are read from the file as they are needed.
constexpr std::uintmax_t kMaxFontFileInMemory = 64u << 20;

struct CachedText {
  SDL_Texture* texture = nullptr;  // white: coloured by the renderer as it is drawn
  std::shared_ptr<SDL_Surface> raster;  // the same pixels, to make coloured copies from
  int width = 0;
  int height = 0;
  std::list<std::string>::iterator age;
};

// Most recently used at the front.
std::list<std::string> usage;
std::unordered_map<std::string, CachedText> cache;

// Coloured and faded copies of cached texts, for drawing unscaled: tinting
// and fading as it draws takes SDL's software renderer seven times as long
// as laying down a copy that already has its colour and opacity.
struct Tinted {
  SDL_Texture* texture = nullptr;
  std::list<std::string>::iterator age;
};
constexpr std::size_t kMaxTinted = 256;
std::list<std::string> tintedUsage;
std::unordered_map<std::string, Tinted> tinted;
bool cacheEnabled = true;
std::unordered_map<std::string, int> widths;
constexpr std::size_t kMaxKeptWidths = 4096;
long rasterisations = 0;

TTF_Font* Find(int handle) {
  if (handle <= 0 || handle >= static_cast<int>(fonts.size())) return nullptr;
  return fonts[static_cast<std::size_t>(handle)];
}

// A text may still wait in a target's list to be drawn; its texture goes
// once nothing holds it.
void Forget(CachedText& entry) {
  internal::RetireTexture(entry.texture);
  entry.raster.reset();
}

void ClearCache() {
  for (auto& [key, entry] : cache) Forget(entry);
  cache.clear();
  usage.clear();
  for (auto& [key, entry] : tinted) internal::RetireTexture(entry.texture);
  tinted.clear();
  tintedUsage.clear();
}

// A text that fails to draw has often failed for want of memory: its line is
// put together on the stack, with the text cut to fit.
void LogTextFailure(const char* doing, const std::string& text, const char* why) {
  char what[256];
  std::snprintf(what, sizeof what, "%s \"%.200s\"", doing, text.c_str());
  LogFailure(what, why);
}

// Rasterised in white: the colour is applied when it is drawn.
bool Rasterise(TTF_Font* font, const std::string& text, CachedText& out, bool keepRaster) {
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) { LogTextFailure("rendering the text", text, TTF_GetError()); return false; }
  ++rasterisations;
  out.texture = SDL_CreateTextureFromSurface(internal::Renderer(), surface);
  out.width = surface->w;
  out.height = surface->h;
  std::shared_ptr<SDL_Surface> pixels(surface, SDL_FreeSurface);
  internal::KeepPixelsForDirectDraw(out.texture, pixels);
  if (keepRaster && surface->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface)) {
    out.raster = std::move(pixels);
  }
  if (!out.texture) LogTextFailure("making a texture of the text", text, SDL_GetError());
  return out.texture != nullptr;
}

// A text's key in the caches, written into key: the texts drawn every frame
// are looked up through strings kept for it, so a lookup allocates nothing.
const std::string& WriteTextKey(std::string& key, int font, const std::string& text) {
  key.clear();  // keeps its room
  key += std::to_string(font);
  key += '\n';
  key += text;
  return key;
}

// The text's copy in the colour and opacity of modulation, made once.
SDL_Texture* TintedCopy(const std::string& textKey, const CachedText& entry, SDL_Color m) {
  if (!entry.raster) return nullptr;
  static std::string key;
  key.assign(textKey);
  for (Uint8 c : {m.r, m.g, m.b, m.a}) key += static_cast<char>(c);
  if (auto found = tinted.find(key); found != tinted.end()) {
    tintedUsage.splice(tintedUsage.begin(), tintedUsage, found->second.age);
    return found->second.texture;
  }
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(entry.raster.get(), SDL_PIXELFORMAT_ARGB8888, 0);
  if (!copy) return nullptr;
  // As the renderer tints white and fades: the colour itself, the alpha
  // scaled by the opacity and rounded down.
  const Uint32 colour = (static_cast<Uint32>(m.r) << 16) | (static_cast<Uint32>(m.g) << 8) | m.b;
  for (int y = 0; y < copy->h; ++y) {
    Uint32* line = internal::SurfaceRow(copy, y);
    for (int x = 0; x < copy->w; ++x) {
      line[x] = (((line[x] >> 24) * m.a / 255) << 24) | colour;
    }
  }
  std::shared_ptr<SDL_Surface> pixels(copy, SDL_FreeSurface);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(internal::Renderer(), copy);
  if (!texture) return nullptr;
  internal::KeepPixelsForDirectDraw(texture, std::move(pixels));
  if (tinted.size() >= kMaxTinted) {
    auto oldest = tinted.find(tintedUsage.back());
    internal::RetireTexture(oldest->second.texture);
    tinted.erase(oldest);
    tintedUsage.pop_back();
  }
  tintedUsage.push_front(key);
  try {
    tinted.emplace(key, Tinted{texture, tintedUsage.begin()});
  } catch (const std::bad_alloc&) {
    tintedUsage.pop_front();
    internal::RetireTexture(texture);
    return nullptr;  // drawn tinted as it draws, then
  }
  return texture;
}

const CachedText* Lookup(const std::string& key, TTF_Font* ttf, const std::string& text) {
  if (auto found = cache.find(key); found != cache.end()) {
    usage.splice(usage.begin(), usage, found->second.age);
    return &found->second;
  }
  CachedText entry;
  // Out of memory half-way, the cache stays as it was and the text is not drawn.
  try {
    if (!Rasterise(ttf, text, entry, true)) {
      Forget(entry);
      return nullptr;
    }
    if (static_cast<int>(cache.size()) >= kTextCacheCapacity) {
      auto oldest = cache.find(usage.back());
      Forget(oldest->second);
      cache.erase(oldest);
      usage.pop_back();
    }
    usage.push_front(key);
  } catch (const std::bad_alloc&) {
    Forget(entry);
    return nullptr;
  }
  entry.age = usage.begin();
  try {
    return &cache.emplace(key, entry).first->second;
  } catch (const std::bad_alloc&) {
    usage.pop_front();
    Forget(entry);
    return nullptr;
  }
}

void Draw(const CachedText& entry, int x, int y, double scaleX, double scaleY, int colour,
          const std::string& textKey = "") {
  internal::TextureDraw draw = internal::StraightDraw(entry.texture, true, colour);
  const SDL_Color m = draw.modulation;
  if (scaleX == 1.0 && scaleY == 1.0 && (m.r & m.g & m.b & m.a) != 255) {
    if (SDL_Texture* copy = TintedCopy(textKey, entry, m)) {
      draw.texture = copy;
      draw.modulation = SDL_Color{255, 255, 255, 255};
      draw.blend = SDL_BLENDMODE_BLEND;
    }
  }
  draw.source = SDL_Rect{0, 0, entry.width, entry.height};
  draw.dest = SDL_FRect{static_cast<float>(x), static_cast<float>(y),
                        static_cast<float>(entry.width * scaleX),
                        static_cast<float>(entry.height * scaleY)};
  internal::Draw(draw);
}

int DrawTextCachedOrOnce(int x, int y, double scaleX, double scaleY, const std::string& text, int colour,
                         int font, TTF_Font* ttf) {
  if (cacheEnabled) {
    static std::string key;
    const CachedText* entry = Lookup(WriteTextKey(key, font, text), ttf, text);
    if (!entry) return -1;
    Draw(*entry, x, y, scaleX, scaleY, colour, key);
    return 0;
  }
  CachedText once;
  if (!Rasterise(ttf, text, once, false)) {
    Forget(once);
    return -1;
  }
  Draw(once, x, y, scaleX, scaleY, colour);
  internal::RetireTexture(once.texture);
  return 0;
}

}  // namespace

namespace internal {

bool StartText() {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    LogFailure("starting SDL_ttf", TTF_GetError());
    return false;
  }
  fonts.assign(1, nullptr);
  widths.clear();
  rasterisations = 0;
  cacheEnabled = true;
  return true;
}

void StopText() {
  ClearCache();
  widths.clear();
  for (TTF_Font* font : fonts) {
    if (font) TTF_CloseFont(font);
  }
  fonts.assign(1, nullptr);
  fontFiles.clear();
  if (TTF_WasInit()) TTF_Quit();
}

}  // namespace internal

namespace {
// The font in the next handle; throws when memory runs out.
int OpenFont(const std::string& path, int pixelSize) {
  // Plain files only: a pipe or a device in res/ must not hold up the game.
  std::optional<std::vector<std::uint8_t>> bytes = ReadRegularFile(path, kMaxFontFileInMemory);
  SDL_RWops* stream = nullptr;
  if (bytes && !bytes->empty()) {
    stream = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
  }
  if (!stream) {
    bytes.reset();  // read from the file itself, which then says what is wrong, as it always has
    stream = internal::OpenRegularFileStream(path);
  }
  if (!stream) { LogFailure("opening the font " + path, "missing, unreadable or not a plain file"); return -1; }
  TTF_Font* font = TTF_OpenFontRW(stream, 1, pixelSize);
  if (!font) { LogFailure("opening the font " + path, TTF_GetError()); return -1; }
  if (bytes) fontFiles.push_back(std::move(*bytes));  // the buffer moves, its bytes stay put
  fonts.push_back(font);
  return static_cast<int>(fonts.size()) - 1;
}
}  // namespace

int CreateFontFromFile(const std::string& path, int pixelSize) {
  if (!TTF_WasInit() || pixelSize <= 0) return -1;
  try {
    return OpenFont(path, pixelSize);
  } catch (const std::bad_alloc&) {
    LogFailure("opening a font", "out of memory");
    return -1;
  }
}

int TextWidth(const std::string& text, int font) {
  TTF_Font* ttf = Find(font);
  if (!ttf || text.empty()) return 0;
  // Aligned text is measured on every draw, and shaping a text costs more
  // than drawing it: widths are kept, a few thousand at most.
  static std::string key;
  if (auto found = widths.find(WriteTextKey(key, font, text)); found != widths.end()) return found->second;
  int width = 0, height = 0;
  if (TTF_SizeUTF8(ttf, text.c_str(), &width, &height) != 0) width = 0;
  if (widths.size() >= kMaxKeptWidths) widths.clear();
  widths.emplace(key, width);
  return width;
}

int TextHeightVertical(const std::string& text, int font) {
  TTF_Font* ttf = Find(font);
  if (!ttf) return 0;
  int characters = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++characters;  // continuation bytes belong to the character before
  }
  return characters * TTF_FontLineSkip(ttf);
}

int DrawText(int x, int y, double scaleX, double scaleY, const std::string& text, int colour,
             int font) {
  TTF_Font* ttf = Find(font);
  if (!ttf || !internal::Renderer()) return -1;
  if (text.empty()) return 0;
  try {
    return DrawTextCachedOrOnce(x, y, scaleX, scaleY, text, colour, font, ttf);
  } catch (const std::bad_alloc&) {
    return -1;  // no memory for this text this frame; the game goes on
  }
}


bool FontHasGlyphs(int font, const std::string& text) {
  TTF_Font* ttf = Find(font);
  if (!ttf) return false;
  // Decode UTF-8 by hand: SDL_ttf asks for code points one at a time.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > text.size()) return false;
    Uint32 code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (!TTF_GlyphIsProvided32(ttf, code)) return false;
    i += length;
  }
  return true;
}

long TextRasterisations() { return rasterisations; }

void SetTextCacheEnabled(bool enabled) {
  cacheEnabled = enabled;
  if (!enabled) ClearCache();
}

namespace internal {
int CachedTextCount() { return static_cast<int>(cache.size()); }
}  // namespace internal

namespace {
// Back as the process found it with every other program-wide state (kit::ResetProgramState).
const ResetWith textCacheReset{ResetStep::kSettings, [] {
  SetTextCacheEnabled(true);
}};
}  // namespace

}  // namespace kit
