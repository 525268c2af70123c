#include <QuenvarGraphics/SamplerManager.h>

QV_DEFINE_SINGLETON(qvGraphics::SamplerManager);
