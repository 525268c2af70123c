// The peer glTF reader, compiled once (its image codecs are left out by the target's definitions: images are
// not part of the benchmark).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
