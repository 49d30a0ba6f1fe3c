/*
 * Keeps the table that turns integer handles into images, loads PNG files into textures and cuts
 * sub-images out of existing ones. A load takes a decoded picture, makes a texture that the new
 * entry owns, and keeps the pixels for direct drawing when the decoder supplied them. Derived
 * entries share the parent's texture under a different source rectangle. StartImages and
 * StopImages both reset the table to its one empty slot.
 */
#include "kit/render/image.h"

#include <algorithm>
#include <vector>

#include <SDL.h>

#include "kit/render/direct_draw.h"
#include "kit/render/image_internal.h"
#include "kit/render/render_internal.h"
#include "kit/platform/log.h"

namespace kit {

namespace internal {
namespace {
// Index = handle; slot 0 stays empty so that 0 is never a valid handle.
std::vector<ImageEntry> images(1);
}  // namespace

const ImageEntry* FindImage(int handle) {
  if (handle <= 0 || handle >= static_cast<int>(images.size())) return nullptr;
  const ImageEntry& entry = images[static_cast<std::size_t>(handle)];
  return entry.texture || entry.target ? &entry : nullptr;
}

// Slots are only appended, so the first image gets handle 1. Growth may move the table, which
// makes pointers from FindImage unusable after this call.
int AddImage(ImageEntry entry) {
  images.push_back(std::move(entry));
  return static_cast<int>(images.size()) - 1;
}
}  // namespace internal

using internal::FindImage;
using internal::ImageEntry;

namespace internal {

bool StartImages() {
  images.assign(1, ImageEntry{});
  SelectTarget(nullptr);
  ResetDrawState();
  StartImageDecoder();
  ProbePremultipliedBlend();
  return true;
}

void StopImages() {
  for (ImageEntry& entry : images) {
    // Derived entries copy the texture pointer without owning it, so the owner check keeps a
    // shared texture from being destroyed twice.
    if (entry.owner && entry.texture) internal::DestroyTexture(entry.texture);
  }
  SelectTarget(nullptr);
  ForgetImageCopies();
  images.assign(1, ImageEntry{});  // the targets go with their entries
  DestroyRetiredTextures();
  StopImageDecoder();
}

}  // namespace internal

int LoadImageFile(const std::string& path) {
  SDL_Renderer* renderer = internal::Renderer();
  if (!renderer) return -1;
  internal::DecodedImage decoded = internal::TakeDecodedImage(path);
  for (const std::string& said : decoded.libraryMessages) AddLogLine("kit: " + path + ": " + said + "\n");
  if (!decoded.picture) { LogFailure(decoded.failed, decoded.reason.c_str()); return -1; }
  ImageEntry entry;
  entry.texture = SDL_CreateTextureFromSurface(renderer, decoded.picture.get());
  entry.source = SDL_Rect{0, 0, decoded.picture->w, decoded.picture->h};
  entry.owner = true;
  if (decoded.pixels) {
    entry.rows = decoded.rows;
    entry.rowsKnown = true;
    entry.pixels = std::move(decoded.pixels);
  }
  // The decoded picture is done with once its texture holds it.
  decoded.picture.reset();
  if (!entry.texture) { LogFailure("making a texture of " + path, SDL_GetError()); return -1; }
  SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  internal::KeepPixelsForDirectDraw(entry.texture, entry.pixels);
  return internal::AddImage(std::move(entry));
}

int DeriveImage(int x, int y, int width, int height, int parent) {
  const ImageEntry* base = FindImage(parent);
  if (!base || width <= 0 || height <= 0 || x < 0 || y < 0) return -1;
  // Subtracting on the parent's side avoids overflow in x + width. In a parent 64 wide, a width of
  // 16 allows x up to 48; a width of 80 gives -16, so even x = 0 is refused.
  if (x > base->source.w - width || y > base->source.h - height) return -1;
  ImageEntry child = *base;
  child.source = SDL_Rect{base->source.x + x, base->source.y + y, width, height};
  child.owner = false;
  // The copied rows describe the whole parent, not this rectangle.
  child.rowsKnown = false;
  return internal::AddImage(std::move(child));
}

int GetImageSize(int image, int& width, int& height) {
  const ImageEntry* entry = FindImage(image);
  if (!entry) return -1;
  width = entry->source.w;
  height = entry->source.h;
  return 0;
}

namespace internal {
int LiveImageCount() {
  return static_cast<int>(std::count_if(
      internal::images.begin(), internal::images.end(),
      [](const ImageEntry& e) { return e.texture != nullptr || e.target != nullptr; }));
}
}  // namespace internal

}  // namespace kit
