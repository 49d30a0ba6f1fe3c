// Which renderer draws the game: the cheapest one that is really there.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include <SDL.h>

#include "kit/render/render_internal.h"
#include "kit/render/screen.h"

namespace kit {

bool IsSoftwareRasteriser(const std::string& openGlRenderer) {
  std::string name = openGlRenderer;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

std::string RendererName() {
  SDL_RendererInfo info{};
  if (!internal::Renderer() || SDL_GetRendererInfo(internal::Renderer(), &info) != 0) return "";
  return info.name ? info.name : "";
}

namespace internal {
namespace {

// Without a GPU device node the only OpenGL there can be is a software one,
// and starting it (it loads a compiler) would cost more than it saves.
bool GpuDevicePresent() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("card") || name.starts_with("renderD")) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", error) || std::filesystem::exists("/dev/dxg", error);
}

// GL_RENDERER of the renderer's own context, just made current by SDL.
std::string CurrentOpenGlRenderer() {
  using GetString = const unsigned char*(SDLCALL*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString || !SDL_GL_GetCurrentContext()) return "";
  const unsigned char* name = getString(kGlRenderer);
  return name ? reinterpret_cast<const char*>(name) : "";
}

// The software renderer draws into the game's picture, which reaches the
// window surface, and the surface is presented directly rather than through
// an OpenGL texture (SDL's default on X11). The player's own
// SDL_FRAMEBUFFER_ACCELERATION, if set, wins: SDL lets the environment
// override this hint.
SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return CreatePictureRenderer(window);
}

}  // namespace

SDL_Renderer* CreateRenderer(SDL_Window* window, bool waitForVsync) {
  const Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (waitForVsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  // A renderer the player names in SDL_RENDER_DRIVER is the one used.
  if (const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER); forced && *forced) {
    if (SDL_strcasecmp(forced, "software") == 0) return CreateSoftwareRenderer(window);
    if (SDL_Renderer* chosen = SDL_CreateRenderer(window, -1, flags)) return chosen;
    return CreateSoftwareRenderer(window);
  }
  if (GpuDevicePresent()) {
    if (SDL_Renderer* accelerated =
            SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED)) {
      SDL_RendererInfo info{};
      SDL_GetRendererInfo(accelerated, &info);
      const bool openGl = info.name && SDL_strncmp(info.name, "opengl", 6) == 0;
      if (!openGl || !IsSoftwareRasteriser(CurrentOpenGlRenderer())) return accelerated;
      SDL_DestroyRenderer(accelerated);  // OpenGL, but drawn by the processor
    }
  }
  return CreateSoftwareRenderer(window);
}

}  // namespace internal
}  // namespace kit
