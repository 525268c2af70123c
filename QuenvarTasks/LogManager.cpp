/*
 * Defines, through the shared macro, the log manager declared in the header.
 */
#include <QuenvarTasks/LogManager.h>

QV_DEFINE_LOG_MANAGER(qvTasks);
