// What the stand-in host offers the tests beyond the host interface: making
// arrays of every kind, the log of host calls, the captured messages, and
// the counters of the stand-in BLAS.
#ifndef CONTROLS_H
#define CONTROLS_H

#include "../common/mex_api.h"
#include "../common/blas.h"

#ifdef _WIN32
#ifdef SXBLAS_BUILD
#define SXBLAS_API __declspec(dllexport)
#else
#define SXBLAS_API __declspec(dllimport)
#endif
#else
#define SXBLAS_API __attribute__((visibility("default")))
#endif

enum sx_class {
    sx_double, sx_single, sx_int32, sx_uint8, sx_logical, sx_char, sx_cell,
    sx_struct
};

extern "C" {
// libmx: an array of class cls with nd extents; data zero-filled.
HOST_API mxArray* sx_array(int cls, bool complex, bool sparse, mwSize nd,
                           const mwSize* dims);
// A double array that reports the given extents but has no storage behind
// them: its data pointer points at one double. For calls whose outcome
// never reaches the data (refusals, allocation failures).
HOST_API mxArray* sx_fake(mwSize nd, const mwSize* dims);
// Arrays created and not yet destroyed, on this thread.
HOST_API long sx_live(void);
// New output matrices are filled with NaN (on by default); benchmarks turn
// it off so that a call costs what it would in the host.
HOST_API void sx_output_fill(bool on);
// The host calls made on this thread since the last clear.
HOST_API void sx_log_clear(void);
HOST_API int sx_log_count(void);
HOST_API const char* sx_log_name(int i);
HOST_API const mxArray* sx_log_arg(int i);
HOST_API void sx_log_add(const char* name, const mxArray* a);

// libmex: what mexPrintf printed on this thread since the last clear.
HOST_API const char* sx_printed(void);
HOST_API int sx_print_count(void);
HOST_API void sx_print_clear(void);
HOST_API void sx_print_echo(bool on);

// libmwblas: calls per routine ("dcopy", "dgemm", "daxpy", "dgemv",
// "dgesv") on this thread, calls refused for an illegal argument, and the
// integer arguments of the last call. In dry mode calls are counted and
// checked but not carried out.
SXBLAS_API long sx_blas_count(const char* routine);
SXBLAS_API long sx_blas_bad(void);
SXBLAS_API void sx_blas_reset(void);
SXBLAS_API void sx_blas_dry(bool on);
SXBLAS_API blasint sx_blas_last(int k);
SXBLAS_API const char* sx_blas_backend(void);
// For the stand-in LAPACK: counts a call; true when it is to be carried out.
SXBLAS_API bool sx_blas_note(int routine, bool bad, int nint, const blasint* ints);
}

enum { sx_dcopy, sx_dgemm, sx_daxpy, sx_dgemv, sx_dgesv, sx_routines };

#endif
