/*
 * Holds the out-of-line definition of the strategy interface's virtual destructor.
 */
#include <QuenvarGraphics/scene/RenderStrategy.h>

namespace qvGraphics
{
    RenderStrategy::~RenderStrategy() = default;
}
