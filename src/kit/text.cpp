// Placeholder until the text module lands.
#include "kit/text.h"
#include "kit/internal.h"

namespace kit {
namespace internal {
bool StartText() { return true; }
void StopText() {}
}  // namespace internal
int CreateFontFromFile(const std::string&, int) { return -1; }
int TextWidth(const std::string&, int) { return 0; }
int TextHeightVertical(const std::string&, int) { return 0; }
int DrawText(int, int, double, double, const std::string&, int, int) { return -1; }
long TextRasterisations() { return 0; }
void SetTextCacheEnabled(bool) {}
}  // namespace kit
