#include <QuenvarGraphics/RenderStrategy.h>

namespace qvGraphics
{
    RenderStrategy::~RenderStrategy() = default;
}
