// Hand-offs that ThreadSanitizer cannot see: Qt's mutexes, wait conditions and queued
// events wait on futexes the tool does not watch. The side that hands data over calls
// TOLVAN_TSAN_RELEASE(p) just before, the side that takes it TOLVAN_TSAN_ACQUIRE(p) just
// after, both with the same address. Empty in every other build.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define TOLVAN_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TOLVAN_TSAN 1
#endif
#endif

#ifdef TOLVAN_TSAN
#include <sanitizer/tsan_interface.h>
#define TOLVAN_TSAN_RELEASE(p) __tsan_release(const_cast<void*>(static_cast<const void*>(p)))
#define TOLVAN_TSAN_ACQUIRE(p) __tsan_acquire(const_cast<void*>(static_cast<const void*>(p)))
#else
#define TOLVAN_TSAN_RELEASE(p) static_cast<void>(p)
#define TOLVAN_TSAN_ACQUIRE(p) static_cast<void>(p)
#endif
