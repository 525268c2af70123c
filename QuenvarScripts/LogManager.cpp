/*
 * Supplies the definitions behind the log manager that LogManager.h declares for qvScripts.
 */
#include <QuenvarScripts/LogManager.h>

QV_DEFINE_LOG_MANAGER(qvScripts);
