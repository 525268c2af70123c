/*
 * Defines the log manager of the qvExport library through one macro.
 */
#include <QuenvarExport/LogManager.h>

QV_DEFINE_LOG_MANAGER(qvExport);
