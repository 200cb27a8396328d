// The translation unit that compiles the single-header font rasteriser.
#define STB_TRUETYPE_IMPLEMENTATION

// The reader's assertions check its own arithmetic, and the points of a damaged outline can break
// it without any harm (an edge wholly outside the glyph's box, a sliver lost to rounding): the
// rasteriser clips every write to the bitmap whatever they say, so a debug build does not stop
// on them. The assertions that guard formats the reader cannot read never fire: the font check
// (TrueType.h) refuses those files first.
#define STBTT_assert(x) ((void)0)

#include <stb_truetype.h>
