#pragma once

#include <QuenvarGraphics/meshes/DecodedData.h>
#include <QuenvarGraphics/meshes/MtlLibrary.h>

#include <vector>

namespace qvGraphics::ObjReaderInternals
{
    // Makes DecodedData::_materials, a DecodedMaterialData per used MTL material, and appends one
    // DecodedTextureData per distinct texture path. Returns, per MTL material, its index in
    // DecodedData::_materials (-1 for unused ones).
    std::vector<int32_t> convertMaterials(const MtlMaterials& materials,
                                          const std::vector<unsigned char>& used, const qvMemory::String& folder,
                                          bool loadTextures, DecodedData& result);
}
