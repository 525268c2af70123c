/*
 * Defines the qvGraphics log manager that the matching header declares.
 */
#include <QuenvarGraphics/LogManager.h>

QV_DEFINE_LOG_MANAGER(qvGraphics);
