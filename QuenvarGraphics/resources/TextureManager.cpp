#include <QuenvarGraphics/TextureManager.h>

QV_DEFINE_SINGLETON(qvGraphics::TextureManager);
