/*
 * Defines the TextureManager singleton that the header declares extern.
 */
#include <QuenvarGraphics/resources/TextureManager.h>

QV_DEFINE_SINGLETON(qvGraphics::TextureManager);
