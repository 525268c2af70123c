/*
 * Defines Logger's virtual destructor once, inside the library, rather than in every including
 * file.
 */
#include <QuenvarLog/Logger.h>

namespace qvLog
{
    Logger::~Logger() = default;
}
