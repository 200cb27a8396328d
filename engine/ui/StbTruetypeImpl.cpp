// The translation unit that compiles the single-header font rasteriser.
#define STB_TRUETYPE_IMPLEMENTATION

#include <stb_truetype.h>
