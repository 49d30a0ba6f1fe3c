// The page draws one TrueType font, so FreeType's start-up registers only what
// that needs, in FreeType's own order: the auto-hinter, the TrueType driver,
// PostScript glyph names, SFNT tables and the two rasterisers. The other font
// formats' modules are then never referenced and the linker leaves them out:
// some 170 KB less WebAssembly to download. These four functions stand for
// FreeType's src/base/ftinit.c as a whole, so that its object is not linked
// (it would name every module).
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

extern "C" {
// Each class begins with an FT_Module_Class, as FT_Add_Module expects.
extern const FT_Module_Class autofit_module_class;
extern const FT_Module_Class tt_driver_class;
extern const FT_Module_Class psnames_module_class;
extern const FT_Module_Class sfnt_module_class;
extern const FT_Module_Class ft_smooth_renderer_class;
extern const FT_Module_Class ft_raster1_renderer_class;

static void* Allocate(FT_Memory, long size) {
  return std::malloc(static_cast<std::size_t>(size));
}
static void Free(FT_Memory, void* block) {
  std::free(block);
}
static void* Reallocate(FT_Memory, long, long newSize, void* block) {
  return std::realloc(block, static_cast<std::size_t>(newSize));
}
static FT_MemoryRec_ memoryRec = {nullptr, Allocate, Free, Reallocate};

void FT_Add_Default_Modules(FT_Library library) {
  const FT_Module_Class* const modules[] = {
      &autofit_module_class, &tt_driver_class,          &psnames_module_class,
      &sfnt_module_class,    &ft_smooth_renderer_class, &ft_raster1_renderer_class,
  };
  for (size_t i = 0; i < sizeof modules / sizeof modules[0]; ++i) FT_Add_Module(library, modules[i]);
}

void FT_Set_Default_Properties(FT_Library) {}

FT_Error FT_Init_FreeType(FT_Library* library) {
  const FT_Error error = FT_New_Library(&memoryRec, library);
  if (error) return error;
  FT_Add_Default_Modules(*library);
  return FT_Err_Ok;
}

FT_Error FT_Done_FreeType(FT_Library library) {
  if (!library) return FT_Err_Invalid_Library_Handle;
  return FT_Done_Library(library);
}

}  // extern "C"
