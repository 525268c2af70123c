#pragma once

#include <QuenvarGraphics/meshes/MeshCompositeEncoder.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    // A mesh file named relative to the working folder: where it lies, its bytes, and decode options that look
    // for the files it refers to (glTF buffers, MTL libraries) beside it rather than in the process's folder.
    class MeshModelFile
    {
    public:
        explicit MeshModelFile(const qvMemory::StringView& path);

        const qvMemory::String& absolutePath() const { return m_absolutePath; }
        bool exists() const;
        // Empty when the file cannot be read.
        qvMemory::Buffer read() const;
        CompositeDecodeOptions decodeOptions(const ObjDecodeOptions& objOptions) const;

    private:
        qvMemory::String m_absolutePath;
    };
}
