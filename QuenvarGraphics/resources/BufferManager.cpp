/*
 * Defines the single shared instance that the header declares.
 */
#include <QuenvarGraphics/resources/BufferManager.h>

QV_DEFINE_SINGLETON(qvGraphics::BufferManager);
