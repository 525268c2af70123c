/*
 * Supplies the definition of the singleton that SamplerManager.h declares.
 */
#include <QuenvarGraphics/resources/SamplerManager.h>

QV_DEFINE_SINGLETON(qvGraphics::SamplerManager);
