// Debian's stb is headers alone; the desktop links its libstb, the page compiles it here.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
