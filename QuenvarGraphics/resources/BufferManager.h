#pragma once

#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/core/FactoryManager.h>

namespace qvGraphics
{
    class BufferManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::BufferManager);

namespace qvGraphics
{
    // Buffers by name, deleted without an unload: the back-end destructor releases the GPU objects.
    class QV_GRAPHICS_API BufferManager : public FactoryManager<BufferManager, Buffer, &DataAllocator::createBuffer>
    {
        friend class qvCommon::SingletonClass<BufferManager>;

    private:
        BufferManager() : FactoryManager("BufferManager") {}
    };
}
