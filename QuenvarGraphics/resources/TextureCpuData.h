#pragma once

#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>

#include <vector>

namespace qvGraphics
{
    // One subresource's CPU data: owned bytes or a borrowed view, and where the subresource lies in them.
    struct TextureCpuDataSlice
    {
        qvMemory::Buffer _ownedData;
        qvMemory::BufferView<unsigned char> _view;
        // 0 on a slice sharing its predecessor's data: directly after the previous slice.
        unsigned int _byteOffset = 0;
        // 0: computed at preparation.
        unsigned int _rowByteSize = 0;
        unsigned int _sliceByteSize = 0;
        bool _isView = false;
        bool _sharesPreviousData = false;
        // Added by a preparation to fill a missing subresource; removed again by the next one.
        bool _isPlaceholder = false;
        // Placeholder of a mip level the GPU generates; it carries no data.
        bool _mipToGenerate = false;

        qvMemory::BufferView<unsigned char> getData() const
        {
            return _isView ? _view : qvMemory::BufferView<unsigned char>(_ownedData.getData(), _ownedData.getSize());
        }
    };

    // The slices in array-entry-major order: every mip of entry 0 (mip 0 first), then entry 1, and so on.
    struct TextureCpuDataDescriptor
    {
        std::vector<TextureCpuDataSlice> _slices;
    };
}
