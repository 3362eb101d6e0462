// Clang thread-safety annotations; empty under other compilers.
#pragma once

#if defined(__clang__)
#define SV_THREAD_ANNOTATION(x) __attribute__((x))
#else
// GCC and MSVC lack these attributes, so the argument is dropped and annotated declarations still
// compile there, just without the checks.
#define SV_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) SV_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY SV_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) SV_THREAD_ANNOTATION(guarded_by(x))
// Covers the data a pointer refers to, while GUARDED_BY on the same member would cover the pointer
// itself.
#define PT_GUARDED_BY(x) SV_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_AFTER(...) SV_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define ACQUIRED_BEFORE(...) SV_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define REQUIRES(...) SV_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) SV_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) SV_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// The caller must not hold the lock on entry, the reverse of REQUIRES.
#define EXCLUDES(...) SV_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) SV_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS SV_THREAD_ANNOTATION(no_thread_safety_analysis)
