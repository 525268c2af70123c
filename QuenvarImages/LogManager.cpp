/*
 * Expands the log manager's definition macro for the qvImages namespace.
 */
#include <QuenvarImages/LogManager.h>

QV_DEFINE_LOG_MANAGER(qvImages);
