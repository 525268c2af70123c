#include <QuenvarGraphics/BufferManager.h>

QV_DEFINE_SINGLETON(qvGraphics::BufferManager);
