// The translation unit that compiles the single-header Vorbis decoder, under the engine's own
// names for its functions (StbVorbisNames.h, which must come first).
// clang-format off
#include "engine/audio/StbVorbisNames.h"
#include <stb_vorbis.h>
// clang-format on
