#pragma once

// Which sanitizer instruments the code being compiled. gcc names them with macros, clang with
// __has_feature; code that serves memory of its own or shortens its work under a sanitizer must see both,
// or a build with the other compiler loses the checks without a word.

#if defined(__SANITIZE_ADDRESS__)
#  define QV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define QV_ADDRESS_SANITIZER 1
#  endif
#endif

#if defined(__SANITIZE_THREAD__)
#  define QV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#  if __has_feature(thread_sanitizer)
#    define QV_THREAD_SANITIZER 1
#  endif
#endif
