/*
 * Defines the log manager of qvResources, which its header declares.
 */
#include <QuenvarResources/LogManager.h>

QV_DEFINE_LOG_MANAGER(qvResources);
