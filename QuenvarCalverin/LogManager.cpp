/*
 * Provides the definitions for the log manager declared in the header.
 */
#include <QuenvarCalverin/LogManager.h>

QV_DEFINE_LOG_MANAGER(qvCalverin);
