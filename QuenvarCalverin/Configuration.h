#pragma once

#include <QuenvarGraphics/core/Configuration.h>

namespace qvCalverin
{
    // The engine reads nothing of its start-up settings: they are the renderer's, handed on unchanged.
    using Configuration = qvGraphics::Configuration;
}
