/*
 * Provides the single definition of the LogManager singleton that LogManager.h declares.
 */
#include <QuenvarMemory/LogManager.h>

QV_DEFINE_LOG_MANAGER(qvMemory);
