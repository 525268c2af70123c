/*
 * Defines the qvInputs log manager that the header declares.
 */
#include <QuenvarInputs/LogManager.h>

QV_DEFINE_LOG_MANAGER(qvInputs);
