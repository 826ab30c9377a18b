// The glTF library itself, built from its header for the fuzz build (so the fuzzer sees inside
// it); other builds link Debian's copy. Images are never decoded or written.
// (TINYGLTF_NO_STB_IMAGE and TINYGLTF_NO_STB_IMAGE_WRITE come from the target.)
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
