// Reading PNG files into pixels, on the caller's thread or ahead of time on a
// thread of its own. Decoding needs no window, so at start-up the game's
// pictures are decoded while SDL and the X server make the window; only
// their textures are made afterwards, on the main thread.
#include <algorithm>
#include <cstdio>
#include <string>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <new>
#include <system_error>

#include <SDL.h>
#include <SDL_image.h>

#include "kit/platform/file_search.h"
#include "kit/render/image_internal.h"
#include "kit/platform/kit_internal.h"
#include "kit/render/render_room.h"
#include "kit/platform/worker.h"
#include "kit/platform/regular_file.h"

namespace kit {
namespace {

// Rejects PNGs whose header announces a picture too large to be one of ours,
// before the decoder allocates for it. Leaves the stream at its start.
bool PngHeaderAcceptable(SDL_RWops* stream) {
  unsigned char header[24] = {};
  const std::size_t got = SDL_RWread(stream, header, 1, sizeof header);
  if (SDL_RWseek(stream, 0, RW_SEEK_SET) != 0) return false;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got < sizeof header || !std::equal(kSignature, kSignature + 8, header)) return false;
  auto be32 = [&](int at) {
    return (static_cast<std::uint32_t>(header[at]) << 24) |
           (static_cast<std::uint32_t>(header[at + 1]) << 16) |
           (static_cast<std::uint32_t>(header[at + 2]) << 8) | header[at + 3];
  };
  const std::uint32_t width = be32(16), height = be32(20);
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// SDL_image keeps its set-up in globals that every load reads and writes.
std::mutex decoderLock;

// libpng, inside SDL_image, writes its warnings and errors ("libpng error:
// IDAT: CRC error") to standard error itself, whether or not our log is on:
// SDL_image gives it no handler of ours to call. The platform keeps its lines
// for the kit's log while a picture decodes (internal::LibraryMessages).
constexpr const char* kDecoderPrefix = "libpng";

// The files being decoded ahead, in the order the thread takes them. Only
// the thread writes an item, and only until it marks it done; the main thread
// takes an item once it is done.
struct Ahead {
  std::string path;
  bool done = false;
  internal::DecodedImage image;
};
std::mutex aheadLock;
std::condition_variable aheadDone;
std::list<Ahead> ahead;
bool listing = false;  // the thread has yet to list its files
// Declared last, so that at exit it is joined before what it writes is gone.
internal::Worker aheadThread;

// A fork (SDL_Init's D-Bus starts its helper so, without a session bus) copies
// only the forking thread: a lock this thread held inside the allocator then
// stays locked in the child, which hangs before it can exec (as it does under
// AddressSanitizer). So a fork waits for the piece of work this thread is in,
// and the thread works only in pieces that hold forkGate.
std::mutex forkGate;

void HoldOffForks() {
  internal::HoldForksAround([] { forkGate.lock(); }, [] { forkGate.unlock(); });
}

void DecodeAhead(std::vector<std::string> folders, internal::WorkerStop stop) {
  std::vector<Ahead*> items;
  {
    std::lock_guard<std::mutex> noFork(forkGate);
    std::lock_guard<std::mutex> hold(aheadLock);
    for (const std::string& folder : folders) {
      FileList list;
      const int count = list.Scan(folder, "*.png");
      for (int i = 0; i < count; ++i) {
        Ahead& item = ahead.emplace_back();
        item.path = list.Next();
        items.push_back(&item);
      }
    }
    listing = false;
  }
  aheadDone.notify_all();
  for (Ahead* item : items) {
    {
      std::lock_guard<std::mutex> noFork(forkGate);
      internal::DecodedImage image;
      if (!stop.stop_requested()) image = internal::DecodeImageFile(item->path);
      std::lock_guard<std::mutex> hold(aheadLock);
      item->image = std::move(image);
      item->done = true;
    }
    aheadDone.notify_all();
  }
  // SDL keeps a failed decode's error text for this thread; SDL's own threads
  // free theirs as they end, this one has to ask.
  std::lock_guard<std::mutex> noFork(forkGate);
  SDL_TLSCleanup();
}

}  // namespace

namespace internal {

void StartImageDecoder() {
  std::lock_guard<std::mutex> hold(decoderLock);
  IMG_Init(IMG_INIT_PNG);
}

void StopDecodingAhead() {
  if (aheadThread.joinable()) {
    aheadThread.request_stop();
    aheadThread.join();
  }
  std::lock_guard<std::mutex> hold(aheadLock);
  ahead.clear();
  listing = false;
}

void StopImageDecoder() {
  StopDecodingAhead();
  std::lock_guard<std::mutex> hold(decoderLock);
  IMG_Quit();
}

static DecodedImage DecodeOrThrow(const std::string& path) {
  DecodedImage decoded;
  // Plain files only: a pipe or a device in res/ must not hold up the game.
  SDL_RWops* stream = OpenRegularFileStream(path);
  if (!stream) {
    decoded.failed = "loading " + path;
    decoded.reason = "missing, unreadable or not a plain file";
    return decoded;
  }
  if (!PngHeaderAcceptable(stream)) {
    SDL_RWclose(stream);
    decoded.failed = "loading " + path;
    decoded.reason = "unreadable, not a PNG, or over " + std::to_string(kMaxImageSide) + " pixels a side";
    return decoded;
  }
  {
    std::lock_guard<std::mutex> hold(decoderLock);
    const LibraryMessages messages(decoded.libraryMessages, kDecoderPrefix);
    decoded.picture.reset(IMG_LoadTyped_RW(stream, 1, "PNG"));
    if (!decoded.picture) {
      decoded.failed = "decoding " + path;
      decoded.reason = IMG_GetError();
      return decoded;
    }
  }
  if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded.picture.get(), SDL_PIXELFORMAT_ARGB8888, 0)) {
    if (!SDL_MUSTLOCK(argb)) {
      decoded.rows = MeasureRows(argb);
      decoded.pixels.reset(argb, SDL_FreeSurface);
    } else {
      SDL_FreeSurface(argb);
    }
  }
  return decoded;
}

DecodedImage DecodeImageFile(const std::string& path) {
  // Short of memory, the picture is left out like any other that fails.
  try {
    return DecodeOrThrow(path);
  } catch (const std::bad_alloc&) {
    DecodedImage decoded;
    decoded.failed = "decoding " + path;
    decoded.reason = "out of memory";
    return decoded;
  }
}

DecodedImage TakeDecodedImage(const std::string& path) {
  std::unique_lock<std::mutex> hold(aheadLock);
  aheadDone.wait(hold, [] { return !listing; });
  auto item = std::find_if(ahead.begin(), ahead.end(), [&](const Ahead& a) { return a.path == path; });
  if (item == ahead.end()) {
    hold.unlock();
    return DecodeImageFile(path);
  }
  aheadDone.wait(hold, [&] { return item->done; });
  DecodedImage image = std::move(item->image);
  ahead.erase(item);
  // Stopped before it got to this file: read it here.
  if (!image.picture && image.failed.empty()) {
    hold.unlock();
    return DecodeImageFile(path);
  }
  return image;
}

}  // namespace internal

void BeginDecodingImages(const std::vector<std::string>& folders) {
  internal::StopDecodingAhead();
  {
    std::lock_guard<std::mutex> hold(aheadLock);
    listing = true;
  }
  HoldOffForks();
  internal::EndForkedChildrenAtExit();
  try {
    aheadThread = internal::Worker(
        [folders](internal::WorkerStop stop) { DecodeAhead(folders, std::move(stop)); });
  } catch (const std::system_error&) {
    // No thread to be had: each picture is decoded as it is loaded.
    std::lock_guard<std::mutex> hold(aheadLock);
    listing = false;
  }
}

}  // namespace kit
