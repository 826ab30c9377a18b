// The glTF library itself, built from its header for the fuzz build (so the fuzzer sees inside
// it); other builds link Debian's copy. Images are never decoded or written.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>
