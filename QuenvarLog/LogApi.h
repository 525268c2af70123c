/*
 * Marks the logging library's classes as exported while building it and imported by its Windows
 * users.
 */
#pragma once

#if defined(_WIN32)
#  if defined(QuenvarLog_EXPORTS)
#    define QV_LOG_API __declspec(dllexport)
#  else
#    define QV_LOG_API __declspec(dllimport)
#  endif
#else
#  define QV_LOG_API __attribute__((visibility("default")))
#endif
