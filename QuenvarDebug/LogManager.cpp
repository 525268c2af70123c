/*
 * Supplies the definition behind the qvDebug log manager's declaration.
 */
#include <QuenvarDebug/LogManager.h>

QV_DEFINE_LOG_MANAGER(qvDebug);
